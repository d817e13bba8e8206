/*
 * Drives the settings dialog CConnectDlg, the main window CQuilloDlg around it and the keyboard
 * popup CKeyBoardEditDlg as real widgets. The ConnectDlgTest fixture builds each dialog over a
 * RecordingChannel with hooks that read and record fixture fields, so a test feeds a server reply
 * by setting reply and reads sent commands from channel.sent. Timers are fired by hand through the
 * dialog's timer table rather than waited for. SettingsFromMainWindow writes a settings file under
 * a temporary drive root, opens the dialog from the window and compares the window's settings and
 * the file's bytes with what each answer should leave.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/CConnectDlg.h"
#include "app/CKeyBoardEditDlg.h"
#include "app/CQuilloDlg.h"
#include "app/WindowFrame.h"
#include "controls/CPngBtnCtrl.h"
#include "net/CommandText.h"
#include "panel/CPlexaCtrl.h"
#include "panel/PanelWriter.h"
#include "platform/PathMap.h"
#include "support/PanelItems.h"
#include "support/RecordingChannel.h"
#include "support/TempDir.h"
#include "winmsg/PostedMessage.h"
#include "winmsg/TimerTable.h"

namespace velmora {
namespace {

// Taps a widget in its middle with real mouse input through its window.
void Tap(QWidget* widget) {
    // ASSERT in a void helper returns from it at once, so a missing widget stops the helper before
    // it is used.
    ASSERT_NE(widget, nullptr);
    // The click goes to the top-level window handle, so the widget's centre is mapped into window
    // coordinates; a button 100 wide at x 30 in the window is hit at x 80.
    const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, at);
    // Events queued while the click is handled are delivered here, so the caller's checks see
    // their effect.
    QCoreApplication::sendPostedEvents();
}

// Fields gives the stored values a dialog opens with; Open builds a shown dialog whose hooks talk
// only to this fixture's members, so reply, panelName, chosen, copies and channel.sent show the
// test what the dialog did.
class ConnectDlgTest : public ::testing::Test {
protected:
    SettingsDialogFields Fields() const {
        SettingsDialogFields f;
        f.serverIp = "10.0.0.1";
        f.farName = "Booth";
        f.stationIndex = 4;
        f.language = "Hebrew";
        f.showTopBar = true;
        return f;
    }

    std::unique_ptr<CConnectDlg> Open() { return Open(Fields()); }
    std::unique_ptr<CConnectDlg> Open(const SettingsDialogFields& fields) {
        ConnectDlgHooks hooks;
        // std::exchange hands the dialog the pending reply and leaves reply empty, so each reply
        // is taken once and a later tick with nothing new finds an empty string.
        hooks.takePanelNames = [this] { return std::exchange(reply, std::string()); };
        hooks.panelName = [this] { return panelName; };
        hooks.choosePanel = [this](const std::string& name) {
            panelName = name;
            chosen.push_back(name);
        };
        hooks.saveCopy = [this] { ++copies; };
        // Pointing the language file into the temporary directory lets tests check whether OK
        // wrote it and Cancel did not.
        hooks.languageFilePath = (dir / "SpeechToTextLan.txt").string();
        auto dlg = std::make_unique<CConnectDlg>(channel, fields, std::move(hooks));
        dlg->show();
        return dlg;
    }

    test::TempDir dir;
    test::RecordingChannel channel;
    std::string reply;
    std::string panelName = "Lobby03";
    std::vector<std::string> chosen;
    int copies = 0;
};

// The request for the panel list; a connected dialog sends it once on opening and again from
// kAskAgainTimer.
const std::string kAskForNames = net::ComposeCommand(128, "Get panels name");

TEST_F(ConnectDlgTest, OpensFilledAndAsksForThePanelList) {
    auto dlg = Open();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(dlg->ServerIpEdit()->text(), QStringLiteral("10.0.0.1"));
    // Ten stations shown with two digits: stationIndex 4 selects "04".
    EXPECT_EQ(dlg->StationList()->count(), 10);
    EXPECT_EQ(dlg->StationList()->currentText(), QStringLiteral("04"));
    EXPECT_EQ(dlg->LanguageList()->currentText(), QStringLiteral("Hebrew"));
    EXPECT_TRUE(dlg->CheckBox(CConnectDlg::kShowTopBar)->isChecked());
    EXPECT_TRUE(dlg->CheckBox(CConnectDlg::kLaunchDrawTool)->isHidden());
    EXPECT_EQ(channel.sent, std::vector<std::string>{kAskForNames});
    // Connected already: no "Connect" button.
    EXPECT_TRUE(dlg->Button(CConnectDlg::kConnect)->isHidden());
    // Both timers are set up on opening: the list timer runs, and the ask-again timer has a period
    // of 1000.
    EXPECT_TRUE(dlg->Timers().IsRunning(CConnectDlg::kPanelListTimer));
    EXPECT_EQ(dlg->Timers().Period(CConnectDlg::kAskAgainTimer), 1000);
}

// The template's spare controls are there, as the template has them, and never shown; the
// start-up choice they stand for passes through OK untouched in either direction.
TEST_F(ConnectDlgTest, KeepsTheTemplatesSpareControlsHiddenAndCarriesStartupThrough) {
    struct Case {
        int id;
        const char* kind;
        QString caption;
    } const cases[] = {
        {CConnectDlg::kSaveWinPos, "QCheckBox", QStringLiteral("Save Win pos")},
        {CConnectDlg::kLaunchAtStartup, "QCheckBox", QStringLiteral("Launch at PC startup")},
        {CConnectDlg::kColourGroup, "QGroupBox",
         QStringLiteral(" BK(098,098,098) FR(127,127,127)")},
        {CConnectDlg::kSpareEdit, "QLineEdit", QString()},
    };
    // Runs once with each stored value and flips the hidden box the other way, so OK is shown to
    // keep the stored choice in both directions.
    for (const bool atStartup : {true, false}) {
        SettingsDialogFields fields = Fields();
        fields.launchAtStartup = atStartup;
        auto dlg = Open(fields);
        for (const Case& c : cases) {
            QWidget* w = dlg->HiddenControl(c.id);
            ASSERT_NE(w, nullptr) << c.id;
            EXPECT_EQ(w->parentWidget(), dlg.get()) << c.id;
            EXPECT_STREQ(w->metaObject()->className(), c.kind) << c.id;
            // isVisibleTo the dialog judges the control by its own hidden state relative to the
            // shown dialog.
            EXPECT_FALSE(w->isVisibleTo(dlg.get())) << c.id;
            if (auto* box = qobject_cast<QCheckBox*>(w)) {
                EXPECT_EQ(box->text(), c.caption);
            } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
                EXPECT_EQ(group->title(), c.caption);
            }
        }
        // kShowTopBar is a shown checkbox, so HiddenControl does not hand it out.
        EXPECT_EQ(dlg->HiddenControl(CConnectDlg::kShowTopBar), nullptr);
        // Whatever the hidden box says, OK keeps the stored choice.
        qobject_cast<QCheckBox*>(dlg->HiddenControl(CConnectDlg::kLaunchAtStartup))
            ->setChecked(!atStartup);
        dlg->OnOk();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(dlg->Fields(), fields) << "launch at startup " << atStartup;
    }
}

TEST_F(ConnectDlgTest, EveryTargetIsFingerSized) {
    auto dlg = Open();
    int checked = 0;
    for (QWidget* w : dlg->findChildren<QWidget*>()) {
        const bool target = qobject_cast<controls::CPngBtnCtrl*>(w) ||
                            qobject_cast<QCheckBox*>(w) || qobject_cast<QComboBox*>(w) ||
                            qobject_cast<QLineEdit*>(w);
        // Only shown, direct children count, so widgets nested inside other widgets are left out.
        if (!target || w->isHidden() || w->parentWidget() != dlg.get()) {
            continue;
        }
        ++checked;
        // Each target must be at least 50 pixels tall and, unless it is an image button, use a
        // font of at least 24 pixels.
        EXPECT_GE(w->height(), 50) << w->metaObject()->className();
        if (!qobject_cast<controls::CPngBtnCtrl*>(w)) {
            EXPECT_GE(w->font().pixelSize(), 24) << w->metaObject()->className();
        }
    }
    // A floor on the count keeps the test from passing when the filter matches almost nothing.
    EXPECT_GE(checked, 12);
}

TEST_F(ConnectDlgTest, TheListFillsFromTheReplyAndOnlyAChoiceRequestsAPanel) {
    auto dlg = Open();
    channel.sent.clear();
    // Called directly with no reply waiting, the list stays empty.
    dlg->OnTimer(CConnectDlg::kPanelListTimer);  // nothing came yet
    EXPECT_EQ(dlg->PanelList()->count(), 0);

    reply = "Cmd:128:[|Stage A[x]07|][|Lobby03|] *E-EB";
    dlg->Timers().Fire(CConnectDlg::kPanelListTimer);
    ASSERT_EQ(dlg->PanelList()->count(), 2);
    EXPECT_EQ(dlg->PanelList()->itemText(0), QStringLiteral("Stage A"));
    EXPECT_EQ(dlg->PanelList()->itemData(0).toInt(), 7);
    EXPECT_EQ(dlg->PanelList()->itemData(1).toInt(), 3);
    // Index 1 is selected because the panelName hook returns "Lobby03", the second entry.
    EXPECT_EQ(dlg->PanelList()->currentIndex(), 1);  // the station's panel
    // The tick took the reply through takePanelNames, which emptied it.
    EXPECT_TRUE(reply.empty());

    // Refilling is the program's doing: no request.
    reply = "Cmd:128:[|Stage A[x]07|][|Lobby03|] *E-EB";
    dlg->Timers().Fire(CConnectDlg::kPanelListTimer);
    // sent was cleared after opening, so empty here means refilling the list sent no panel
    // request.
    EXPECT_TRUE(channel.sent.empty());

    // The operator's choice, also of the panel already chosen, asks for it at once.
    emit dlg->PanelList()->activated(0);
    emit dlg->PanelList()->activated(0);
    EXPECT_EQ(chosen, (std::vector<std::string>{"Stage A", "Stage A"}));
    EXPECT_EQ(channel.sent, (std::vector<std::string>{net::ComposeCommand(127, "[Stage A]"),
                                                      net::ComposeCommand(127, "[Stage A]")}));
}

TEST_F(ConnectDlgTest, TimerTwoAsksOnceMoreOnlyWhenConnected) {
    // With the channel closed the dialog sends nothing on opening and shows its Connect button.
    channel.state = net::LinkState::Closed;
    auto dlg = Open();
    EXPECT_TRUE(channel.sent.empty());
    EXPECT_FALSE(dlg->Button(CConnectDlg::kConnect)->isHidden());
    // Firing the ask-again timer while closed still sends nothing, hides Connect and stops that
    // timer.
    dlg->Timers().Fire(CConnectDlg::kAskAgainTimer);
    EXPECT_TRUE(channel.sent.empty());
    EXPECT_TRUE(dlg->Button(CConnectDlg::kConnect)->isHidden());
    EXPECT_FALSE(dlg->Timers().IsRunning(CConnectDlg::kAskAgainTimer));

    // Connected, one request goes out on opening and one from the timer; the first dialog sent
    // none, so sent holds exactly two.
    channel.state = net::LinkState::Connected;
    auto again = Open();
    again->Timers().Fire(CConnectDlg::kAskAgainTimer);
    EXPECT_EQ(channel.sent, (std::vector<std::string>{kAskForNames, kAskForNames}));
}

TEST_F(ConnectDlgTest, OkRefusesAnAddressThatIsNoIpv4AndWritesNothing) {
    auto dlg = Open();
    dlg->ServerIpEdit()->setText(QStringLiteral("stage-server"));
    // A real tap on OK with a host name leaves the dialog open and unaccepted, marks the edit with
    // the "bad" property, shows a problem text naming the input, writes no language file and
    // leaves Fields as opened.
    Tap(dlg->Button(CConnectDlg::kOk));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(dlg->ServerIpEdit()->property("bad").toBool());
    EXPECT_TRUE(dlg->IpProblem()->isVisibleTo(dlg.get()));
    EXPECT_TRUE(dlg->IpProblem()->text().contains(QStringLiteral("stage-server")));
    EXPECT_FALSE(std::filesystem::exists(dir / "SpeechToTextLan.txt"));
    EXPECT_EQ(dlg->Fields(), Fields());

    // Corrected, it goes through.
    QTest::keyClicks(dlg->ServerIpEdit(), QString());
    dlg->ServerIpEdit()->setText(QStringLiteral("192.168.5.9"));
    // With a valid address OnOk accepts and the new address reaches Fields.
    dlg->OnOk();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->Fields().serverIp, "192.168.5.9");
}

TEST_F(ConnectDlgTest, OkReadsTheControlsBackAndWritesTheLanguageFile) {
    auto dlg = Open();
    dlg->CheckBox(CConnectDlg::kVoiceFilter)->setChecked(true);
    dlg->CheckBox(CConnectDlg::kShowTopBar)->setChecked(false);
    dlg->LanguageList()->setCurrentIndex(0);
    // With no station selected, the expected fields keep station 4 from Fields.
    dlg->StationList()->setCurrentIndex(-1);  // nothing selected keeps the station
    Tap(dlg->Button(CConnectDlg::kOk));
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    SettingsDialogFields expected = Fields();
    expected.voiceFilter = true;
    expected.showTopBar = false;
    expected.language = "English";
    EXPECT_EQ(dlg->Fields(), expected);
    // The language file holds the chosen name padded with zeros to 20 bytes: 7 for "English" plus
    // 13.
    EXPECT_EQ(test::ReadFileBytes(dir / "SpeechToTextLan.txt"),
              std::string("English") + std::string(13, '\0'));
}

TEST_F(ConnectDlgTest, ButtonsCancelAndSaveACopy) {
    auto dlg = Open();
    // Saving a copy runs the hook and leaves the dialog open; Cancel then rejects, hides it and
    // writes no language file.
    Tap(dlg->Button(CConnectDlg::kSaveCopy));
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(dlg->isVisible());
    Tap(dlg->Button(CConnectDlg::kCancel));
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(std::filesystem::exists(dir / "SpeechToTextLan.txt"));
}

// The dialog as an operator sees it, with the server's list in. With VELMORA_SETTINGS_SHOT set
// to a file name, the picture is written there (the README's picture is made this way).
TEST_F(ConnectDlgTest, LooksLikeATouchDialog) {
    // Three entries wait in the reply and one tick of the list timer fills them in before the
    // picture is taken.
    reply = "Cmd:128:[|Stage A[x]07|][|Lobby03|][|Foyer 12|] *E-EB";
    auto dlg = Open();
    dlg->Timers().Fire(CConnectDlg::kPanelListTimer);
    dlg->CheckBox(CConnectDlg::kAlwaysOnTop)->setChecked(true);
    const QImage shot = dlg->grab().toImage();
    // The grab matches the dialog's size, so dialog coordinates address the image directly.
    ASSERT_EQ(shot.size(), dlg->size());
    // Two pixels in from the bottom-left corner lies the dialog's own grey background.
    EXPECT_EQ(shot.pixelColor(2, shot.height() - 2), QColor(89, 89, 89));
    // The OK button's face, not the dialog's grey, fills its middle.
    controls::CPngBtnCtrl* ok = dlg->Button(CConnectDlg::kOk);
    // The point is 12 pixels in from the OK button's left edge, halfway down; geometry is relative
    // to the dialog, which the grab shares.
    const QPoint inOk = ok->geometry().topLeft() + QPoint(12, ok->height() / 2);
    EXPECT_NE(shot.pixelColor(inOk), QColor(89, 89, 89));
    // The picture is saved only when the variable names a file.
    if (const char* out = std::getenv("VELMORA_SETTINGS_SHOT")) {
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(out)));
    }
}

// The main window around the dialog: what each answer does to the settings and their file.
class SettingsFromMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Drive letters map under the temporary directory, so the window's "C:\Orvantis\Panel.vlx"
        // is the file below.
        platform::PathMap::SetDriveRoot(drives.path().string());
        std::filesystem::create_directories(drives / "C" / "Orvantis");
        stored.m_PanelName = "Lobby03";
        // Loopback only: the window connects to the stored address.
        stored.m_ServerIp = "127.0.0.1";
        stored.m_WindowRect = {40, 50, 640, 450};
        stored.m_AlwaysOnTop = false;
        stored.m_StationIndex = 2;
        ASSERT_TRUE(SaveSettingsFile(file.string(), stored));
        // The stored bytes let Cancel be checked as leaving the file untouched to the byte.
        storedBytes = test::ReadFileBytes(file);
    }

    // Runs the settings dialog from the window menu's entry; `act` plays the operator.
    void RunDialog(CQuilloDlg& dlg, const std::function<void(CConnectDlg&)>& act) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* settings = qobject_cast<CConnectDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(settings, nullptr);
            ran = true;
            act(*settings);
        });
        dlg.OpenSettings();
        EXPECT_TRUE(ran);
    }

    test::TempDir drives;
    std::filesystem::path file = drives / "C" / "Orvantis" / "Panel.vlx";
    PanelSettings stored;
    std::string storedBytes;
};

TEST_F(SettingsFromMainWindow, CancelChangesNothingButThePanelChosen) {
    CQuilloDlg dlg(DialogConfig{"C:\\Orvantis\\Panel.vlx", 1200});
    dlg.show();
    test::RecordingChannel server;
    // The panel-list reply reaches the window's command handler before the dialog opens, so the
    // dialog finds it waiting.
    dlg.Commands().OnReceived(server, 4107, "Cmd:128:[|Stage A[x]07|][|Lobby03|] *E-EB");
    RunDialog(dlg, [](CConnectDlg& settings) {
        settings.CheckBox(CConnectDlg::kHideTaskBar)->setChecked(true);
        settings.ServerIpEdit()->setText(QStringLiteral("127.0.0.9"));
        settings.Timers().Fire(CConnectDlg::kPanelListTimer);
        emit settings.PanelList()->activated(0);
        Tap(settings.Button(CConnectDlg::kCancel));
    });
    // Cancel discards the address and checkbox changes, but the panel chosen in the list still
    // becomes the window's panel, while the file keeps its old bytes.
    PanelSettings expected = stored;
    expected.m_PanelName = "Stage A";
    EXPECT_EQ(dlg.Settings(), expected);
    EXPECT_EQ(test::ReadFileBytes(file), storedBytes);
    EXPECT_FALSE(std::filesystem::exists(drives / "C" / "Orvantis" / "SpeechToTextLan.txt"));
    // The list was taken: a second dialog waits for a new reply.
    EXPECT_EQ(dlg.Commands().PanelNames(), "");
}

TEST_F(SettingsFromMainWindow, OkWritesTheSettingsFileInUseByteExact) {
    CQuilloDlg dlg(DialogConfig{"C:\\Orvantis\\Panel.vlx", 1200});
    dlg.show();
    RunDialog(dlg, [](CConnectDlg& settings) {
        settings.ServerIpEdit()->setText(QStringLiteral("127.0.0.20"));
        settings.StationList()->setCurrentIndex(7);
        settings.CheckBox(CConnectDlg::kAlwaysOnTop)->setChecked(true);
        settings.LanguageList()->setCurrentIndex(0);
        Tap(settings.Button(CConnectDlg::kOk));
    });
    PanelSettings expected = stored;
    expected.m_ServerIp = "127.0.0.20";
    expected.m_StationIndex = 7;
    expected.m_AlwaysOnTop = true;
    expected.m_Language = "English";
    // The saved rectangle is the window's current frame, so OK also records where the window
    // stands.
    expected.m_WindowRect = FrameRectOf(dlg);
    EXPECT_EQ(dlg.Settings(), expected);
    EXPECT_EQ(dlg.CurrentRect(), expected.m_WindowRect);
    // The file on disk must equal the encoding of the expected settings, byte for byte.
    EXPECT_EQ(test::ReadFileBytes(file), EncodeSettings(expected));
    EXPECT_EQ(test::ReadFileBytes(drives / "C" / "Orvantis" / "SpeechToTextLan.txt"),
              std::string("English") + std::string(13, '\0'));
    // Always on top takes effect on the window's flags at once.
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(SettingsFromMainWindow, AKeyboardItemOpensThePopupAPanelPressHidesItCancelEndsIt) {
    CQuilloDlg dlg(DialogConfig{"C:\\Orvantis\\Panel.vlx", 1200});
    dlg.resize(800, 600);
    dlg.show();
    panel::PanelModel model;
    model.pages.push_back(
        test::MakePage(1, {test::MakeItem(5, 11, 0.1f, 0.1f, 0.4f, 0.2f, "Notes")}));
    test::RecordingChannel server;
    // The panel arrives as a binary command through the window's command handler and its widgets
    // are built afterwards, so the test waits up to 5000 ms for the widget of id 5.
    dlg.Commands().OnReceived(
        server, 4107,
        net::ComposeBinaryCommand(160, "[packs:1][pack:1]", panel::WritePanel(model)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.PanelCtrl().WidgetOf(5) != nullptr; }, 5000));
    EXPECT_EQ(dlg.KeyboardPopup(), nullptr);

    const controls::CPngSliderCtrl* entry = dlg.PanelCtrl().WidgetOf(5);
    // A press on that item, posted as a panel event carrying its packed widget key, opens the
    // keyboard popup for item "Notes" with control id 5.
    winmsg::PostMessageTo(&dlg, panel::WM_PANELEVENT, panel::kPanelPress,
                          controls::PackWidgetKey(entry->Key()));
    // Posting only queues the event; delivering it here lets the checks see the popup.
    QCoreApplication::sendPostedEvents(&dlg);
    ASSERT_NE(dlg.KeyboardPopup(), nullptr);
    EXPECT_TRUE(dlg.KeyboardPopup()->isVisible());
    EXPECT_EQ(dlg.KeyboardPopup()->ItemName(), "Notes");
    EXPECT_EQ(dlg.KeyboardPopup()->ControlId(), 5);

    // A press elsewhere on the panel hides the popup but keeps it.
    winmsg::PostMessageTo(&dlg, panel::WM_PANELEVENT, panel::kPanelLeftPress, 0);
    QCoreApplication::sendPostedEvents(&dlg);
    ASSERT_NE(dlg.KeyboardPopup(), nullptr);
    EXPECT_FALSE(dlg.KeyboardPopup()->isVisible());

    // OnCancel destroys the popup, leaving none.
    dlg.OnCancel();
    EXPECT_EQ(dlg.KeyboardPopup(), nullptr);
}

TEST(KeyboardPopup, TypesWithItsOwnKeysAndSendsOnReturn) {
    test::RecordingChannel channel;
    QWidget owner;
    CKeyBoardEditDlg keyboard(channel, &owner);
    // Open shows the popup at the given rectangle for control 42 named "Notes".
    keyboard.Open(QRect(100, 100, 200, 60), 42, "Notes");
    EXPECT_TRUE(keyboard.isVisible());
    EXPECT_EQ(keyboard.ControlId(), 42);

    // Keys by their ids, and "J" by a tap on its key.
    const int h = CKeyBoardEditDlg::kFirstKey + 10 + 15;  // digits, QWERTYUIOP, then ASDFGH
    keyboard.PressKey(h);
    keyboard.PressKey(CKeyBoardEditDlg::kFirstKey + 10 + 7);  // I
    keyboard.PressKey(CKeyBoardEditDlg::kSpace);
    keyboard.PressKey(CKeyBoardEditDlg::kShift);
    keyboard.PressKey(CKeyBoardEditDlg::kFirstKey + 1);           // 2
    Tap(keyboard.Button(CKeyBoardEditDlg::kFirstKey + 10 + 16));  // J, shifted
    // Shift leaves the digit 2 as it is and makes J capital; Backspace removes that J, so the text
    // ends as "hi 2".
    keyboard.PressKey(CKeyBoardEditDlg::kBackspace);
    EXPECT_EQ(keyboard.Edit()->toPlainText(), QStringLiteral("hi 2"));

    // Return sends command 147 carrying the item name and the text, then empties the edit.
    keyboard.PressKey(CKeyBoardEditDlg::kReturn);
    EXPECT_EQ(channel.sent,
              std::vector<std::string>{net::ComposeCommand(147, "[[Spider_Out:Notes,KBT:hi 2]]")});
    EXPECT_TRUE(keyboard.Edit()->toPlainText().isEmpty());

    // A typed Return sends too; "X" hides the popup.
    QTest::keyClicks(keyboard.Edit(), QStringLiteral("go"));
    QTest::keyClick(keyboard.Edit(), Qt::Key_Return);
    EXPECT_EQ(channel.sent.back(), net::ComposeCommand(147, "[[Spider_Out:Notes,KBT:go]]"));
    keyboard.PressKey(CKeyBoardEditDlg::kHide);
    EXPECT_FALSE(keyboard.isVisible());
}

TEST(KeyboardPopup, KeepsTheTextWhenItCannotBeSent) {
    test::RecordingChannel channel;
    channel.state = net::LinkState::Closed;
    QWidget owner;
    CKeyBoardEditDlg keyboard(channel, &owner);
    keyboard.Open(QRect(0, 0, 100, 40), 3, "Notes");
    keyboard.Edit()->setPlainText(QStringLiteral("cue 5"));
    // With the channel closed SendText reports failure, sends nothing and leaves the text for
    // another try.
    EXPECT_FALSE(keyboard.SendText());
    EXPECT_EQ(keyboard.Edit()->toPlainText(), QStringLiteral("cue 5"));
    EXPECT_TRUE(channel.sent.empty());
}

}  // namespace
}  // namespace velmora
