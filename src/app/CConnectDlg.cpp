/*
 * Settings dialog for the operator. It builds fixed-position, touch-sized controls, fills them
 * from the settings fields and asks the server for the panel names. Two timers drive it: one polls
 * a hook for names that have arrived and refills the panel list, and the other asks once more
 * after a delay and then stops. Button presses come back as posted WM_COMMAND messages through
 * customEvent. OK reads the controls into an input and lets ReadBackOnOk check it; it then either
 * marks the IP field with the reason or stores the accepted fields, writes the language file and
 * closes.
 */
#include "app/CConnectDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyle>

#include "app/Logging.h"
#include "controls/ControlContainer.h"
#include "net/CommandChannel.h"
#include "net/CommandNumbers.h"
#include "net/CommandText.h"
#include "net/WireTexts.h"
#include "resources/ResourcePaths.h"
#include "winmsg/PostedMessage.h"
#include "winmsg/TimerTable.h"

namespace velmora {
namespace {

// Set as the palette's window colour and also filled over the whole dialog in paintEvent.
const QColor kBackground(89, 89, 89);
constexpr int kWidth = 820;
constexpr int kHeight = 750;
constexpr int kRow = 56;  // every touch target: about 9 mm on a 15-inch full-HD screen

// The operator's colours, never the desktop theme's: the dialog looks the same on every desktop.
const char* const kStyle = R"(
QLabel, QCheckBox { color: white; font-family: Verdana, "DejaVu Sans", sans-serif; font-size: 24px; }
QLabel#ipProblem { color: rgb(255, 150, 150); font-size: 24px; }
QCheckBox { spacing: 14px; }
QCheckBox::indicator { width: 40px; height: 40px; }
QCheckBox::indicator:unchecked { background: rgb(60, 60, 60); border: 2px solid rgb(160, 160, 160); }
QCheckBox::indicator:checked { background: rgb(46, 111, 176); border: 2px solid rgb(220, 220, 220); }
QLineEdit, QComboBox { background: rgb(60, 60, 60); color: white; border: 1px solid rgb(127, 127, 127);
    font-family: Verdana, "DejaVu Sans", sans-serif; font-size: 24px; padding: 4px 10px; }
QLineEdit[bad="true"] { border: 3px solid rgb(230, 70, 70); }
QComboBox::drop-down { width: 48px; border-left: 1px solid rgb(127, 127, 127); }
QComboBox::down-arrow { width: 0px; height: 0px; border-left: 11px solid rgb(60, 60, 60);
    border-right: 11px solid rgb(60, 60, 60); border-top: 13px solid white; }
QComboBox QAbstractItemView { background: rgb(60, 60, 60); color: white;
    selection-background-color: rgb(46, 111, 176); font-size: 24px; }
QComboBox QAbstractItemView::item { min-height: 56px; }
)";

QComboBox* MakeCombo(QWidget* parent, const QRect& rect) {
    auto* combo = new QComboBox(parent);
    // A list view of its own, so that the rows take the style's touch height.
    combo->setView(new QListView(combo));
    combo->setGeometry(rect);
    return combo;
}

QCheckBox* MakeCheck(QWidget* parent, const char* caption, const QRect& rect, bool checked) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setGeometry(rect);
    box->setChecked(checked);
    return box;
}

QLabel* MakeLabel(QWidget* parent, const char* caption, const QRect& rect) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setGeometry(rect);
    return label;
}

}  // namespace

CConnectDlg::CConnectDlg(net::CommandChannel& channel, const SettingsDialogFields& fields,
                         ConnectDlgHooks hooks, QWidget* parent)
    : QDialog(parent), m_Channel(channel), m_Fields(fields), m_Hooks(std::move(hooks)) {
    // The table calls OnTimer with the id that was given to SetTimer. Both timers are started at
    // the end of the constructor.
    m_Timers = new winmsg::TimerTable(this, [this](int id) { OnTimer(id); });
    setWindowTitle(QStringLiteral("Settings"));
    setWindowIcon(QIcon(QString::fromLatin1(resources::kAppIcon)));
    setFixedSize(kWidth, kHeight);
    setStyleSheet(QString::fromLatin1(kStyle));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);
    // The controls must exist before FillControls sets them and connects their signals, and before
    // the Connect button is looked up.
    BuildControls();
    FillControls();
    AskForPanelNames();
    // While the channel is already connected, Connect is hidden from the start. Otherwise the
    // ask-again timer hides it on its first tick.
    if (Connected()) {
        if (controls::CPngBtnCtrl* connect = Button(kConnect)) {
            connect->hide();
        }
    }
    // The panel-list timer runs for the dialog's whole life, while the ask-again timer kills
    // itself on its first tick.
    m_Timers->SetTimer(kPanelListTimer, kPanelListPeriodMs);
    m_Timers->SetTimer(kAskAgainTimer, kAskAgainPeriodMs);
}

CConnectDlg::~CConnectDlg() = default;

void CConnectDlg::BuildControls() {
    constexpr int left = 30;
    constexpr int field = 270;
    // Fields run from x 270 to 30 px short of the right edge: 820 - 270 - 30 = 520 px wide.
    constexpr int fieldWidth = kWidth - field - 30;

    MakeLabel(this, "Velmora IP", QRect(left, 30, 230, kRow));
    m_ServerIp = new QLineEdit(this);
    m_ServerIp->setGeometry(field, 30, 300, kRow);
    m_ServerIp->setObjectName(QStringLiteral("serverIp"));
    m_IpProblem = new QLabel(this);
    m_IpProblem->setObjectName(QStringLiteral("ipProblem"));
    // Sits in the gap between the IP row (y 30..86) and the panel row at y 134. It is visible only
    // while MarkIp flags the address.
    m_IpProblem->setGeometry(left, 92, kWidth - 2 * left, 36);
    m_IpProblem->hide();

    MakeLabel(this, "Select Panel", QRect(left, 134, 230, kRow));
    m_PanelList = MakeCombo(this, QRect(field, 134, fieldWidth, kRow));
    MakeLabel(this, "Station", QRect(left, 206, 230, kRow));
    m_Station = MakeCombo(this, QRect(field, 206, 180, kRow));
    MakeLabel(this, "Language", QRect(left, 278, 230, kRow));
    m_Language = MakeCombo(this, QRect(field, 278, 240, kRow));

    // The far name stays in the dialog, hidden, so that OK carries it through.
    m_FarName = new QLineEdit(this);
    m_FarName->hide();

    // Two check boxes per row, each (820 - 2 * 30) / 2 = 380 px wide.
    const int half = (kWidth - 2 * left) / 2;
    m_ShowTopBar = MakeCheck(this, "Show Top Bar", QRect(left, 350, half, kRow), false);
    m_AlwaysOnTop =
        MakeCheck(this, "Panel always On top", QRect(left + half, 350, half, kRow), false);
    m_HideTaskBar = MakeCheck(this, "Hide Task bar", QRect(left, 422, half, kRow), false);
    m_StartFullScreen =
        MakeCheck(this, "Start panel in full screen", QRect(left + half, 422, half, kRow), false);
    m_VoiceFilter =
        MakeCheck(this, "Voice recognition filter  ", QRect(left, 494, half, kRow), false);
    m_LaunchDrawTool =
        MakeCheck(this, "Launch DrawTool", QRect(left + half, 494, half, kRow), false);
    // It is created and set from the fields but never shown, and OnOk does not read it back.
    m_LaunchDrawTool->hide();

    // Controls of the template that the dialog never shows. "Launch at PC startup" is not read
    // back at OK: the setting is carried through as the settings file has it.
    m_SaveWinPos = MakeCheck(this, "Save Win pos", QRect(), false);
    m_SaveWinPos->hide();
    m_LaunchAtStartup = MakeCheck(this, "Launch at PC startup", QRect(), false);
    m_LaunchAtStartup->hide();
    m_ColourGroup = new QGroupBox(QStringLiteral(" BK(098,098,098) FR(127,127,127)"), this);
    m_ColourGroup->hide();
    m_SpareEdit = new QLineEdit(this);
    m_SpareEdit->hide();

    // customEvent matches these ids against the low 16 bits of a posted WM_COMMAND's wParam.
    m_Buttons = std::make_unique<controls::ControlContainer>(this);
    const auto style = [](controls::CPngBtnCtrl* b) {
        b->SetStateColors(0xFF4A4A4A, 0xFF2E6FB0, 0xFF5C5C5C);
        b->SetBorderColor(0xFF9A9A9A);
        return b;
    };
    // fieldWidth - 320 = 200 px, so Connect spans x 590 to 790 and keeps the 30 px right margin.
    style(m_Buttons->Add(kConnect, "Connect", QRect(590, 30, fieldWidth - 320, kRow)));
    style(m_Buttons->Add(kSaveCopy, "Save a Copy ", QRect(left, 584, 260, 64)));
    style(m_Buttons->Add(kCancel, "Cancel", QRect(kWidth - left - 260, 584, 260, 64)));
    style(m_Buttons->Add(kOk, "Save Settings and Panel Position",
                         QRect(left, 664, kWidth - 2 * left, 64)));
}

void CConnectDlg::FillControls() {
    m_ServerIp->setText(QString::fromStdString(m_Fields.serverIp));
    m_FarName->setText(QString::fromStdString(m_Fields.farName));
    m_ShowTopBar->setChecked(m_Fields.showTopBar);
    m_AlwaysOnTop->setChecked(m_Fields.alwaysOnTop);
    m_HideTaskBar->setChecked(m_Fields.hideTaskBar);
    m_StartFullScreen->setChecked(m_Fields.startFullScreen);
    m_VoiceFilter->setChecked(m_Fields.voiceFilter);
    m_LaunchDrawTool->setChecked(m_Fields.launchDrawTool);

    // Stations 00 to 09 carry the number itself as item data. A stationIndex outside 0..9 makes
    // findData return -1, which leaves no station selected.
    for (int i = 0; i <= 9; ++i) {
        m_Station->addItem(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), i);
    }
    m_Station->setCurrentIndex(m_Station->findData(m_Fields.stationIndex));
    m_Language->addItem(QStringLiteral("English"), 0);
    m_Language->addItem(QStringLiteral("Hebrew"), 1);
    // The language is matched by its text, so any name other than English or Hebrew leaves none
    // selected, and OnOk then does not set the input's language.
    m_Language->setCurrentIndex(m_Language->findText(QString::fromStdString(m_Fields.language)));

    // Only the operator's choice sends a request: the list is refilled by the program.
    connect(m_PanelList, &QComboBox::activated, this, &CConnectDlg::OnPanelChosen);
    // Any edit by the operator clears the red border and the problem text left by a failed OK.
    connect(m_ServerIp, &QLineEdit::textEdited, this, [this] { MarkIp(false, QString()); });
}

bool CConnectDlg::Connected() const {
    return m_Channel.State() == net::LinkState::Connected;
}

void CConnectDlg::AskForPanelNames() {
    // Refused, and so not sent, while there is no connection.
    net::SendCommand(m_Channel, net::cmd::kGetPanelNames, net::wire::kPanelNamesRequest);
}

// Maps a control id to its visible-row check box. Button ids and the hidden template controls give
// null.
QCheckBox* CConnectDlg::CheckBox(int id) const {
    switch (id) {
        case kShowTopBar:
            return m_ShowTopBar;
        case kHideTaskBar:
            return m_HideTaskBar;
        case kStartFullScreen:
            return m_StartFullScreen;
        case kAlwaysOnTop:
            return m_AlwaysOnTop;
        case kLaunchDrawTool:
            return m_LaunchDrawTool;
        case kVoiceFilter:
            return m_VoiceFilter;
        default:
            return nullptr;
    }
}

QWidget* CConnectDlg::HiddenControl(int id) const {
    switch (id) {
        case kSaveWinPos:
            return m_SaveWinPos;
        case kLaunchAtStartup:
            return m_LaunchAtStartup;
        case kColourGroup:
            return m_ColourGroup;
        case kSpareEdit:
            return m_SpareEdit;
        default:
            return nullptr;
    }
}

// Gives null before BuildControls has made the container, and for an id the container does not
// hold.
controls::CPngBtnCtrl* CConnectDlg::Button(int id) const {
    return m_Buttons ? m_Buttons->Find(id) : nullptr;
}

void CConnectDlg::OnTimer(int id) {
    if (id == kPanelListTimer) {
        // The hook hands over the names received since the last tick. An empty result leaves the
        // list alone, so the operator's selection survives the ticks in between.
        const std::string names = m_Hooks.takePanelNames ? m_Hooks.takePanelNames() : std::string();
        if (names.empty()) {
            return;
        }
        const std::string current = m_Hooks.panelName ? m_Hooks.panelName() : std::string();
        // The list is refilled from scratch. The entry whose display name equals the current
        // panel's name is selected, and the last such entry wins if names repeat.
        m_PanelList->clear();
        for (const PanelListEntry& entry : ParsePanelEntries(names)) {
            m_PanelList->addItem(QString::fromStdString(entry.displayName), entry.number);
            if (entry.displayName == current) {
                m_PanelList->setCurrentIndex(m_PanelList->count() - 1);
            }
        }
    } else if (id == kAskAgainTimer) {
        // One repeat request is sent in case the first went out before the link was up. The timer
        // then stops for good, and Connect is hidden either way.
        if (Connected()) {
            AskForPanelNames();
        }
        m_Timers->KillTimer(kAskAgainTimer);
        if (controls::CPngBtnCtrl* connect = Button(kConnect)) {
            connect->hide();
        }
    }
}

void CConnectDlg::OnPanelChosen(int index) {
    // An empty name, such as the text of an index with no item, sends nothing and does not call
    // the hook.
    const std::string name = m_PanelList->itemText(index).toStdString();
    if (name.empty()) {
        return;
    }
    // The hook learns of the choice before the request goes out on the channel.
    if (m_Hooks.choosePanel) {
        m_Hooks.choosePanel(name);
    }
    net::SendCommand(m_Channel, net::cmd::kRequestPanel, net::wire::PanelRequestText(name));
}

void CConnectDlg::MarkIp(bool bad, const QString& why) {
    // Unpolish and polish make the style sheet's bad="true" rule apply, because changing a dynamic
    // property alone does not restyle the widget.
    m_ServerIp->setProperty("bad", bad);
    m_ServerIp->style()->unpolish(m_ServerIp);
    m_ServerIp->style()->polish(m_ServerIp);
    m_IpProblem->setText(why);
    m_IpProblem->setVisible(bad);
}

void CConnectDlg::OnOk() {
    SettingsDialogInput input;
    // Only the IP is trimmed. The far name goes back exactly as the hidden field holds it.
    input.ipText = m_ServerIp->text().trimmed().toStdString();
    input.farName = m_FarName->text().toStdString();
    input.showTopBar = m_ShowTopBar->isChecked();
    input.alwaysOnTop = m_AlwaysOnTop->isChecked();
    input.hideTaskBar = m_HideTaskBar->isChecked();
    input.startFullScreen = m_StartFullScreen->isChecked();
    input.voiceFilter = m_VoiceFilter->isChecked();
    // With no station selected (index -1) the input's station is left as it was constructed.
    if (m_Station->currentIndex() >= 0) {
        input.stationIndex = m_Station->currentData().toInt();
    }
    if (m_Language->currentIndex() >= 0) {
        input.language = m_Language->currentText().toStdString();
    }
    std::string why;
    // On failure nothing comes back and the reason is in why. It is shown under the IP field, and
    // the dialog stays open with focus on the address.
    const std::optional<SettingsDialogFields> accepted = ReadBackOnOk(m_Fields, input, &why);
    if (!accepted) {
        qCWarning(lcApp).noquote() << "settings not taken:" << QString::fromStdString(why);
        MarkIp(true, QString::fromStdString(why));
        m_ServerIp->setFocus();
        return;
    }
    // The fields are stored first, so the language file gets the accepted language rather than the
    // raw input.
    m_Fields = *accepted;
    // The recogniser reads the file; a failure is logged there and does not hold the dialog.
    if (!m_Hooks.languageFilePath.empty()) {
        WriteLanguageFile(m_Hooks.languageFilePath, m_Fields.language);
    }
    accept();
}

void CConnectDlg::customEvent(QEvent* event) {
    const winmsg::PostedMessage* message = winmsg::AsPostedMessage(event);
    if (message == nullptr) {
        QDialog::customEvent(event);
        return;
    }
    // Posted messages other than WM_COMMAND are dropped here and never reach the base class.
    if (message->id() != controls::pngbtn::WM_COMMAND) {
        return;
    }
    // The low 16 bits carry the button id that was given to the container in BuildControls.
    switch (static_cast<int>(message->wParam() & 0xFFFF)) {
        case kOk:
            OnOk();
            break;
        case kCancel:
            reject();
            break;
        case kSaveCopy:
            if (m_Hooks.saveCopy) {
                m_Hooks.saveCopy();
            }
            break;
        default:  // "Connect" does nothing: the connection comes up by itself
            break;
    }
}

// Every paint fills the whole dialog with kBackground, whatever the desktop style would draw.
void CConnectDlg::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
}

}  // namespace velmora
