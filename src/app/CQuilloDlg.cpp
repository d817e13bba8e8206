#include "app/CQuilloDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QThread>
#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "app/Autostart.h"
#include "app/CConnectDlg.h"
#include "app/CKeyBoardEditDlg.h"
#include "app/ConnectionLink.h"
#include "app/FixedPaths.h"
#include "app/Kiosk.h"
#include "app/Logging.h"
#include "app/PopupMenu.h"
#include "app/StartupOptions.h"
#include "app/TaskBar.h"
#include "app/WindowAppearance.h"
#include "app/WindowFrame.h"
#include "app/WindowMenu.h"
#include "app/WindowModes.h"
#include "app/WindowTimers.h"
#include "audio/CPipe.h"
#include "audio/QtCaptureDevice.h"
#include "audio/RecordingPath.h"
#include "audio/SoundPlayer.h"
#include "audio/SpeechMemFile.h"
#include "controls/ImageCache.h"
#include "net/CNetConnection.h"
#include "net/CommandNumbers.h"
#include "net/CommandText.h"
#include "net/LocalAddressList.h"
#include "net/WireTexts.h"
#include "panel/CPlexaCtrl.h"
#include "panel/PanelGeometry.h"
#include "platform/PathMap.h"
#include "resources/ResourcePaths.h"
#include "winmsg/PostedMessage.h"
#include "winmsg/TimerTable.h"

namespace velmora {
namespace {

const QColor kBackground(89, 89, 89);

std::string DefaultSettingsPath() {
    return ChooseSettingsPath({});
}

}  // namespace

CQuilloDlg::CQuilloDlg(DialogConfig config, QWidget* parent)
    : QDialog(parent), m_Config(std::move(config)), m_SettingsPath(m_Config.settingsPath) {
    m_Timers = new winmsg::TimerTable(this, [this](int id) { OnTimer(id); });
    ServerCommandHost& commandHost = *this;
    HandshakeHost& handshakeHost = *this;
    m_Commands =
        std::make_unique<ServerCommands>(commandHost, m_PanelModel, m_Config.discoveryPort);
    if (m_Config.panelFileDelayMs) {
        m_Commands->SetPanelFileDelayMs(*m_Config.panelFileDelayMs);
    }
    m_Connection = std::make_unique<net::CNetConnection>();
    if (m_Config.netTimings) {
        m_Connection->SetTimings(*m_Config.netTimings);
    }
    m_Connection->SetEventSink(
        [this](int code, net::CNetConnection& connection) { OnNetEvent(code, connection); });
    m_Link = std::make_unique<ConnectionLink>(
        *m_Connection, m_Config.discoveryPort,
        [this](std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
            winmsg::PostMessageTo(this, message, wParam, lParam);
        });
    m_Handshake = std::make_unique<Handshake>(*m_Link, handshakeHost, m_Config.discoveryPort);
    m_Pipe = std::make_unique<audio::CPipe>(std::make_unique<audio::QtCaptureDevice>(),
                                            [] { return audio::SpeechMemFile::Create(); });
    OnInitDialog();
}

CQuilloDlg::~CQuilloDlg() {
    // Whatever the settings said, the task bar is back once the program ends.
    TaskBar::Show(true);
    m_PanelRefresher.Stop();
    // Refuses every later sound too, so the worker's join below returns promptly.
    if (m_SoundPlayer) {
        m_SoundPlayer->Shutdown();
    }
    m_SoundWorker.Stop();
    // A recording in progress is finished, and a reply still owed is sent, while the
    // connection is there; later recording orders do nothing.
    m_Pipe->Shutdown();
    // The connection goes before what its threads call into.
    m_Connection.reset();
    m_Commands->SetPanelView(nullptr);
}

void CQuilloDlg::OnInitDialog() {
    std::error_code ignored;
    std::filesystem::create_directories(platform::PathMap::ToNative(paths::kPanelImageDir),
                                        ignored);

    LoadSettings(m_SettingsPath);
    m_PanelModel.stationName = m_Settings.m_FarName;

    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowIcon(QIcon(QString::fromLatin1(resources::kAppIcon)));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);
    setAutoFillBackground(true);
    // An alpha channel from the start, so that a later appearance request can let the panel's
    // background show the desktop through (an alpha visual cannot be added to a live window).
    setAttribute(Qt::WA_TranslucentBackground);

    ApplyWindowFrame();
    TaskBar::Show(!m_Settings.m_HideTaskBar);
    ApplyWindowRect();
    if (IsKiosk(m_Settings)) {
        // Kiosk: the whole screen, over the desktop's own bars, with no pointer left after a
        // touch and no screen saver.
        setWindowState(windowState() | Qt::WindowFullScreen);
        m_Kiosk = std::make_unique<KioskMode>(qApp);
    } else if (m_Settings.m_StartFullScreen) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    m_CurrentRect = m_Settings.m_WindowRect;

    WindowModeHooks hooks;
    hooks.layoutPanel = [this] { LayoutPanel(); };
    hooks.saveSettings = [this] { SaveSettings(m_SettingsPath); };
    hooks.closeWindow = [this] {
        m_Closing = true;
        done(QDialog::Rejected);
    };
    hooks.openSettings = [this] { OpenSettings(); };
    hooks.taskBar = {&TaskBar::Available, &TaskBar::Visible, &TaskBar::Show};
    m_WindowModes =
        std::make_unique<WindowModes>(*this, m_Settings, m_CurrentRect, std::move(hooks));
    m_Appearance = std::make_unique<WindowAppearance>(*this, m_Settings);

    // Enter and Escape never reach the window or anything in it.
    qApp->installEventFilter(this);

    m_SpeechRelay =
        std::make_unique<SpeechRelay>(platform::PathMap::ToNative(paths::kSpeechToText));
    m_SoundPlayer = std::make_unique<audio::SoundPlayer>();

    CreatePanelControl();
    StartTimers();
    CreateVideoDialog();
}

void CQuilloDlg::ApplyWindowFrame() {
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    if (!m_Settings.m_ShowTopBar) {
        flags = Qt::Window | Qt::FramelessWindowHint;
    }
    if (m_Settings.m_AlwaysOnTop) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    setWindowFlags(flags);
}

void CQuilloDlg::ApplyWindowRect() {
    m_Settings.m_WindowRect =
        StartWindowRect(m_Settings.m_WindowRect, PrimaryDesktopRect(), ScreenAreas());
    // The saved rectangle is the outer one, as "Save Window size" stores it; the window is not
    // framed yet, so PlaceFrame corrects the placement once the window manager has framed it.
    PlaceFrame(*this, OuterPlacement(m_Settings.m_WindowRect));
}

bool CQuilloDlg::LoadSettings(const std::string& path) {
    {
        std::lock_guard lock(m_SettingsMutex);
        if (!LoadSettingsFile(platform::PathMap::ToNative(path), m_Settings)) {
            return false;
        }
    }
    OpenConnection(m_Config.discoveryPort, Handshake::kDiscoveryKeepAliveMs);
    return true;
}

bool CQuilloDlg::SaveSettings(const std::string& path) const {
    const std::string nativePath = platform::PathMap::ToNative(path);
    bool saved = false;
    {
        std::lock_guard lock(m_SettingsMutex);
        saved = SaveSettingsFile(nativePath, m_Settings);
    }
    if (!saved) {
        qCWarning(lcApp).noquote()
            << "settings file" << QString::fromStdString(nativePath) << "could not be written";
    }
    return saved;
}

void CQuilloDlg::OnOk() {
    done(QDialog::Accepted);
    SaveSettings(DefaultSettingsPath());
}

void CQuilloDlg::OnCancel() {
    delete m_Keyboard;
    m_Keyboard = nullptr;
    CloseConnection();
    QThread::msleep(100);
    m_Closing = true;
    done(QDialog::Rejected);
}

void CQuilloDlg::OnSave() {
    SaveSettings(m_SettingsPath);
}

void CQuilloDlg::OnSaveAs() {
    const QString chosen = QFileDialog::getSaveFileName(
        this, QString(), QString::fromStdString(platform::PathMap::ToNative(m_SettingsPath)),
        QStringLiteral("Panel settings (*.vlx);;All files (*)"));
    if (chosen.isEmpty()) {
        return;
    }
    std::string path = chosen.toStdString();
    if (!std::filesystem::path(path).has_extension()) {
        path += ".vlx";
    }
    m_SettingsPath = path;
    SaveSettings(m_SettingsPath);
}

bool CQuilloDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool swallowed = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                               key->key() == Qt::Key_Escape;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (swallowed && widget != nullptr && widget->window() == this) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CQuilloDlg::closeEvent(QCloseEvent* event) {
    // The window's close button is the Cancel command.
    if (!m_Closing) {
        event->ignore();
        OnCancel();
        return;
    }
    QDialog::closeEvent(event);
}

void CQuilloDlg::customEvent(QEvent* event) {
    if (const winmsg::PostedMessage* message = winmsg::AsPostedMessage(event)) {
        if (message->id() == panel::WM_PANELEVENT && m_PanelEvents) {
            m_PanelEvents->OnPanelEvent(static_cast<int>(message->wParam()), message->lParam());
        } else if (message->id() == net::WM_NETEVENT) {
            const auto* tag = reinterpret_cast<const net::NetEventTag*>(message->lParam());
            if (tag != nullptr && tag->connection != nullptr) {
                OnNetEvent(static_cast<int>(message->wParam()), *tag->connection);
            }
        }
        return;
    }
    QDialog::customEvent(event);
}

int CQuilloDlg::OnNetEvent(int code, net::CNetConnection& connection) {
    // The posted copies of the connect and disconnect events arrive on the window thread after
    // the direct calls have done the work; the panel list is asked for once per connection.
    if (QThread::currentThread() == thread()) {
        return 0;
    }
    switch (code) {
        case net::NET_CONNECTED:
            m_Commands->OnConnected(connection, connection.Port());
            break;
        case net::NET_RECEIVED:
            // Read where it lies: the message is only valid during this call.
            m_Commands->OnReceived(connection, connection.Port(), connection.ReceivedMessage());
            break;
        default:  // NET_DISCONNECTED: reconnecting is the watchdog's
            break;
    }
    return 0;
}

void CQuilloDlg::OnTimer(int id) {
    switch (id) {
        case timers::kReapply:
            if (!m_Handshake->OnReapplyTick()) {
                PlayVideo();
            }
            break;
        case timers::kPortSwitch:
            m_Handshake->OnPortSwitchTick(m_Commands->TakePendingPort());
            break;
        case timers::kWatchdog:
            m_Handshake->OnWatchdogTick();
            break;
        case timers::kPanelRequest:
            m_Handshake->OnPanelRequestTick();
            break;
        case timers::kStartWorkers:
            if (m_StartTicks++ == 2) {
                m_Timers->KillTimer(id);
                StartWorkers();
                LayoutPanel();
                m_PanelCtrl->update();
            }
            break;
        case timers::kReleasedValue:
            m_PanelEvents->OnReleasedValueTimer();
            break;
        case timers::kSpeechAndVideo: {
            bool filter = false;
            std::string farName;
            {
                std::lock_guard lock(m_SettingsMutex);
                filter = m_Settings.m_VoiceFilter;
                farName = m_Settings.m_FarName;
            }
            PlaceVideo();
            m_SpeechRelay->Poll(*m_Connection, filter, farName);
            break;
        }
        case timers::kAppearance: {
            m_Timers->KillTimer(id);
            const AppearanceRequest request = m_Commands->Appearance();
            m_Appearance->Apply(request.showCmd, request.alpha, request.rect);
            break;
        }
        case timers::kScheduler:
            m_Timers->KillTimer(id);
            ShowScheduler();
            break;
        case timers::kDrawingTool:
            m_Timers->KillTimer(id);
            ShowDrawingTool();
            break;
        default:
            break;
    }
}

void CQuilloDlg::OpenConnection(int port, int keepAlivePeriodMs) {
    std::string host;
    {
        std::lock_guard lock(m_SettingsMutex);
        host = m_Settings.m_ServerIp;
    }
    m_Link->Open(host, port, keepAlivePeriodMs);
}

void CQuilloDlg::CloseConnection() {
    m_Connection->Close();
}
void CQuilloDlg::CreatePanelControl() {
    m_PanelCtrl = new panel::CPlexaCtrl(this, this, rect());
    m_PanelEvents = std::make_unique<PanelEvents>(static_cast<PanelEventsHost&>(*this),
                                                  *m_PanelCtrl, m_PanelModel);
    m_Commands->SetPanelView(m_PanelCtrl);
    m_Appearance->SetTransparencyHandler(
        [this](bool transparent) { m_PanelCtrl->SetTransparentBackground(transparent); });
    LayoutPanel();
}

void CQuilloDlg::LayoutPanel() {
    if (m_PanelCtrl == nullptr) {
        return;
    }
    m_PanelCtrl->setGeometry(rect());
    m_PanelEvents->SetVideoState(1);
}

void CQuilloDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayoutPanel();
}

void CQuilloDlg::StartWorkers() {
    constexpr int kWorkerPeriodMs = 500;
    if (m_PanelRefresher.State() != net::CMyThread::kRunning) {
        m_PanelRefresher.SetPeriodMs(kWorkerPeriodMs);
        m_PanelRefresher.Start([this](net::CMyThread&) { RefreshPass(); }, this);
    }
    if (m_SoundWorker.State() != net::CMyThread::kRunning) {
        m_SoundWorker.SetPeriodMs(kWorkerPeriodMs);
        m_SoundWorker.Start([this](net::CMyThread&) { SoundPass(); }, this);
    }
}

void CQuilloDlg::SoundPass() {
    const std::string path = m_Commands->SoundPath();
    if (path.empty()) {
        return;
    }
    // A sound that cannot be played is dropped like one that played: never retried. It is only
    // logged: a window per failure would pile up and hold the touch panel.
    std::string failure;
    const bool played = m_SoundPlayer->PlayFileSync(platform::PathMap::ToNative(path), &failure);
    // The request is over before anything says so: a request that follows the report is taken,
    // not dropped as one arriving while this sound still plays.
    m_Commands->TakeSoundPath();
    if (!played && !failure.empty()) {
        qCWarning(lcAudio).noquote() << "sound" << QString::fromStdString(path)
                                     << "not played:" << QString::fromStdString(failure);
    }
}

void CQuilloDlg::RefreshPass() {
    if (const auto record = m_PanelEvents->TakeValueRecord()) {
        m_PanelEvents->SendValueRecord(*record);
    }
    // Clocks and other time-driven widgets move on with this repaint; it is posted, so the
    // window thread paints.
    m_PanelCtrl->Invalidate();
}

void CQuilloDlg::StartTimers() {
    m_Timers->SetTimer(timers::kStartWorkers, 1000);
    m_Timers->SetTimer(timers::kReapply, 500);
    m_Timers->SetTimer(timers::kSpeechAndVideo, 500);
    m_Timers->SetTimer(timers::kWatchdog, 4000);
}

void CQuilloDlg::RunOnWindowThread(std::function<void()> task) {
    // Posted events to one object are delivered in the order they were posted, also inside a
    // menu's or a dialog's nested event loop.
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void CQuilloDlg::PauseReceiving(int ms) {
    m_Connection->PauseReceiving(ms);
}

void CQuilloDlg::StartTimer(int id, int periodMs) {
    m_Timers->SetTimer(id, periodMs);
}
void CQuilloDlg::KillTimer(int id) {
    m_Timers->KillTimer(id);
}
void CQuilloDlg::WakeSoundWorker() {
    m_SoundWorker.Wake();
}
void CQuilloDlg::OnWindowMenu() {
    // The window modes' entries and the layer editor's, which the panel control turns on and off.
    const bool editing = m_PanelCtrl != nullptr && m_PanelCtrl->EditMode();
    const int chosen =
        TrackPopupMenuAtCursor(WithLayoutEntry(m_WindowModes->MenuEntries(), editing), this);
    if (chosen == window_menu::kEditLayout || chosen == window_menu::kEndEditLayout) {
        if (m_PanelCtrl != nullptr) {
            m_PanelCtrl->SetEditMode(chosen == window_menu::kEditLayout);
        }
    } else if (chosen != 0) {
        m_WindowModes->Execute(chosen);
    }
}

void CQuilloDlg::OpenSettings() {
    SettingsDialogFields fields;
    {
        std::lock_guard lock(m_SettingsMutex);
        fields = DialogFieldsOf(m_Settings);
    }
    ConnectDlgHooks hooks;
    hooks.takePanelNames = [this] { return m_Commands->TakePanelNames(); };
    hooks.panelName = [this] { return PanelName(); };
    hooks.choosePanel = [this](const std::string& name) {
        std::lock_guard lock(m_SettingsMutex);
        m_Settings.m_PanelName = name;
    };
    hooks.saveCopy = [this] { OnSaveAs(); };
    hooks.languageFilePath = platform::PathMap::ToNative(paths::kSpeechLanguage);
    // No lock is held while the dialog runs its own event loop.
    CConnectDlg dialog(*m_Connection, fields, std::move(hooks), this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    ApplySettingsDialog(accepted ? std::optional(dialog.Fields()) : std::nullopt);
}

void CQuilloDlg::ApplySettingsDialog(const std::optional<SettingsDialogFields>& accepted) {
    if (accepted) {
        const WindowRect now = FrameRectOf(*this);
        {
            std::lock_guard lock(m_SettingsMutex);
            ApplyDialogFields(*accepted, m_Settings);
            m_Settings.m_WindowRect = now;
        }
        m_CurrentRect = now;
        SetCaptionAndFrame(*this, accepted->showTopBar);
        SetStaysOnTop(*this, accepted->alwaysOnTop);
        SaveSettings(m_SettingsPath);
        SyncStartupEntry();
    }
    LayoutPanel();
    m_PanelModel.stationName = FarName();
}

void CQuilloDlg::SyncStartupEntry() {
    // The entry starts the program on the default settings file, so only that file's flag
    // decides it.
    if (m_SettingsPath != ChooseSettingsPath("")) {
        return;
    }
    bool launch = false;
    {
        std::lock_guard lock(m_SettingsMutex);
        launch = m_Settings.m_LaunchAtStartup;
    }
    std::string error;
    if (!SyncAutostartEntry(m_Config.autostartFolder, launch, m_Config.programPath,
                            platform::PathMap::DriveRoot(), &error)) {
        qCWarning(lcApp).noquote() << "start-up entry:" << QString::fromStdString(error);
    }
}

void CQuilloDlg::HideKeyboard() {
    if (m_Keyboard != nullptr) {
        m_Keyboard->hide();
    }
}

void CQuilloDlg::OpenKeyboard(const panel::WidgetItem& item, int controlId) {
    if (m_Keyboard == nullptr) {
        m_Keyboard = new CKeyBoardEditDlg(*m_Connection, this);
    }
    const panel::ItemPixels px =
        panel::ItemPixelRect(item, m_PanelCtrl->width(), m_PanelCtrl->height());
    const QPoint topLeft = m_PanelCtrl->mapToGlobal(QPoint(px.left, px.top));
    const QRect onScreen(topLeft,
                         QSize(static_cast<int>(px.Width()), static_cast<int>(px.Height())));
    m_Keyboard->Open(onScreen, controlId, panel::ItemName(item));
}

void CQuilloDlg::OnPresetMenu(const panel::WidgetItem& item) {
    constexpr int kSendPreset = 1;
    if (TrackPopupMenuAtCursor({{kSendPreset, "Send preset", false}}, this) == kSendPreset) {
        net::SendCommand(*m_Connection, net::cmd::kButtonPreset,
                         m_PanelEvents->PresetText(item.itemId));
    }
}
void CQuilloDlg::WakePanelRefresher() {
    m_PanelRefresher.Wake();
}
net::CommandChannel& CQuilloDlg::Channel() {
    return *m_Connection;
}
void CQuilloDlg::ResetItemStateX(const std::string& name) {
    m_Commands->SetItemStateX(name, 0.0f);
}

std::string CQuilloDlg::FarName() const {
    std::lock_guard lock(m_SettingsMutex);
    return m_Settings.m_FarName;
}
// The recording orders only post to the pipe's capture thread, in order: the connection's
// thread never waits for the sound system.
void CQuilloDlg::StartRecord() {
    m_Pipe->StartRecord();
}
void CQuilloDlg::StopRecord() {
    m_Pipe->StopRecord();
}
void CQuilloDlg::StopRecordThen(std::function<void()> then) {
    m_Pipe->StopRecord(std::move(then));
}
void CQuilloDlg::SetRecordingFile(const std::string& windowsPath) {
    // A refused path (logged) records into no file; the play reply still names it.
    m_Pipe->SetRecordingFile(audio::NativeRecordingPath(windowsPath).value_or(std::string()));
}

void CQuilloDlg::ImageFileWritten(const std::string& nativePath) {
    RunOnWindowThread([this, nativePath] {
        controls::ImageCache::Shared().Forget(nativePath);
        if (m_PanelCtrl != nullptr) {
            m_PanelCtrl->Invalidate();
        }
    });
}

std::string CQuilloDlg::PanelName() const {
    std::lock_guard lock(m_SettingsMutex);
    return m_Settings.m_PanelName;
}

void CQuilloDlg::SetLoadedFile(const std::string& file) {
    std::lock_guard lock(m_SettingsMutex);
    m_Settings.m_LoadedFile = file;
}

void CQuilloDlg::ShowStationIcon(bool connected) {
    setWindowIcon(QIcon(QString::fromLatin1(connected ? resources::kStationConnected
                                                      : resources::kStationDisconnected)));
}

bool CQuilloDlg::PanelHasPages() const {
    return !m_PanelModel.pages.empty();
}

std::string CQuilloDlg::AnnouncementText() const {
    std::lock_guard lock(m_SettingsMutex);
    return net::wire::AnnouncementText({net::LocalAddressList(), m_Settings.m_FarName,
                                        m_Settings.m_StationIndex, m_Settings.m_PanelName});
}

std::string CQuilloDlg::PanelRequestText() const {
    std::lock_guard lock(m_SettingsMutex);
    return net::wire::PanelRequestText(m_Settings.m_PanelName, m_Settings.m_LoadedFile);
}

}  // namespace velmora
