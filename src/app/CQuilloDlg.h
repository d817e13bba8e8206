#pragma once

#include <QDialog>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/Handshake.h"
#include "app/PanelEvents.h"
#include "app/PanelSettings.h"
#include "app/ServerCommands.h"
#include "app/SettingsDialogLogic.h"
#include "app/SpeechRelay.h"
#include "net/CMyThread.h"
#include "net/CNetConnection.h"
#include "panel/PanelModel.h"

class QKeyEvent;

namespace velmora {

namespace net {
class CNetConnection;
}
namespace schedule {
class CDoPushTimeSchedule;
}
namespace audio {
class CPipe;
class SoundPlayer;
}  // namespace audio
class CKeyBoardEditDlg;
namespace panel {
class CPlexaCtrl;
}  // namespace panel
class ConnectionLink;
class WindowAppearance;
struct KioskMode;
class WindowModes;
namespace winmsg {
class TimerTable;
}  // namespace winmsg
namespace draw {
class CDrawCtrlDlg;
}  // namespace draw
namespace video {
class CVideoViewDlg;
class VideoPlayback;
}  // namespace video

// What the command line decided for the run.
struct DialogConfig {
    std::string settingsPath;  // in the system's path form ("C:\Orvantis\Panel.vlx")
    int discoveryPort = 1200;
    // The waits of the server connection and the pause after a panel file. The program keeps
    // the defaults; tests shorten them so that they wait for what happens, not for seconds.
    std::optional<net::NetTimings> netTimings{};
    std::optional<int> panelFileDelayMs{};
    // Where the session's start-up entry goes (none: the settings dialog leaves it alone, as in
    // tests), and the program it starts.
    std::string autostartFolder{};
    std::string programPath{};
};

// The main window: it owns the settings and every long-lived part of the program, and routes
// events between them. The work itself lives in the parts it owns.
//
// Threads, and what each may touch:
// - The window thread runs every window, widget, timer and painting, the panel control and
//   the panel model, and the control events (PanelEvents). It never waits for the network: its
//   sends are queued by the connection, and no lock is held across a nested event loop (menus,
//   dialogs), a send, a file read, an image decode or a sleep.
// - The connection's loop thread receives, reassembles and parses the server's messages
//   (ServerCommands). It keeps what it received in ServerCommands' own state and hands every
//   change of the panel to the window thread as a value (RunOnWindowThread), in arrival order;
//   it never touches a widget and never waits for the window thread. The connection's send
//   thread only drains the send queue.
// - The panel refresher sends the value record PanelEvents leaves for it and asks the window
//   thread to move running values; the sound worker plays sounds. Neither touches a widget.
// Stopping a thread (Open on a watchdog tick, destruction) joins it from the window thread;
// that is safe because no thread ever waits for the window thread.
//
// Locks, each held only for a few field copies and never while taking another, except where
// noted: m_SettingsMutex (the settings); ServerCommands' state locks; PanelEvents' record and
// video locks; the connection's own locks (its header). The panel model needs none: only the
// window thread touches it.
class CQuilloDlg : public QDialog,
                   private ServerCommandHost,
                   private HandshakeHost,
                   private PanelEventsHost {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Velmora panel";

    explicit CQuilloDlg(DialogConfig config, QWidget* parent = nullptr);
    ~CQuilloDlg() override;

    PanelSettings& Settings() { return m_Settings; }
    const PanelSettings& Settings() const { return m_Settings; }
    const std::string& SettingsPath() const { return m_SettingsPath; }
    int DiscoveryPort() const { return m_Config.discoveryPort; }
    winmsg::TimerTable& Timers() { return *m_Timers; }
    net::CNetConnection& Connection() { return *m_Connection; }
    ServerCommands& Commands() { return *m_Commands; }
    Handshake& ConnectionHandshake() { return *m_Handshake; }
    panel::PanelModel& PanelModel() { return m_PanelModel; }
    panel::CPlexaCtrl& PanelCtrl() { return *m_PanelCtrl; }
    PanelEvents& Events() { return *m_PanelEvents; }
    const net::CMyThread& SoundWorker() const { return m_SoundWorker; }
    const net::CMyThread& PanelRefresher() const { return m_PanelRefresher; }

    // Places the panel control over the whole client area.
    void LayoutPanel();
    WindowModes& Modes() { return *m_WindowModes; }
    const WindowRect& CurrentRect() const { return m_CurrentRect; }
    // The connection event handler: called directly on the connection's loop thread, and for
    // posted WM_NETEVENT messages on the window thread.
    int OnNetEvent(int code, net::CNetConnection& connection);

    // Reads the settings file (a path in the system's form) and, when it could be read, opens
    // the connection with the stored server address. False when the file cannot be read.
    bool LoadSettings(const std::string& path);
    bool SaveSettings(const std::string& path) const;

    // The commands of the window.
    void OnOk();      // close, then save to the default settings file
    void OnCancel();  // close the connection, then close
    void OnSave();    // save to the settings file in use
    void OnSaveAs();  // choose a file, use it from now on and save to it

    // Window menu entry 2: the settings dialog, run modally, then what its answer asks for.
    void OpenSettings();
    // After the settings dialog: with the fields of an OK they become the settings, the window
    // is placed and framed as they say and the settings file in use is written; after either
    // answer the panel is laid out again and takes the far name.
    void ApplySettingsDialog(const std::optional<SettingsDialogFields>& accepted);
    // Makes the session's start-up entry match the settings' "launch at start-up".
    void SyncStartupEntry();
    // The keyboard popup of text entry items; null until the first such press.
    CKeyBoardEditDlg* KeyboardPopup() const { return m_Keyboard; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void customEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // ServerCommandHost: called on the connection's thread.
    void RunOnWindowThread(std::function<void()> task) override;
    void PauseReceiving(int ms) override;
    void StartTimer(int id, int periodMs) override;
    void WakeSoundWorker() override;
    bool SchedulerWindowExists() const override;
    std::string PanelName() const override;
    void SetLoadedFile(const std::string& file) override;
    void StartRecord() override;
    void StopRecord() override;
    void SetRecordingFile(const std::string& windowsPath) override;
    void StopRecordThen(std::function<void()> then) override;
    void ImageFileWritten(const std::string& nativePath) override;

    // HandshakeHost and PanelEventsHost: called on the window thread.
    void KillTimer(int id) override;
    void ShowStationIcon(bool connected) override;
    bool PanelHasPages() const override;
    std::string AnnouncementText() const override;
    std::string PanelRequestText() const override;

    // PanelEventsHost.
    net::CommandChannel& Channel() override;
    std::string FarName() const override;
    void WakePanelRefresher() override;
    void ResetItemStateX(const std::string& name) override;
    void OnWindowMenu() override;
    void HideKeyboard() override;
    void OpenKeyboard(const panel::WidgetItem& item, int controlId) override;
    void OnPresetMenu(const panel::WidgetItem& item) override;

    // Worker passes.
    void SoundPass();
    void RefreshPass();
    void StartWorkers();

    void OnInitDialog();
    void ApplyWindowFrame();
    void ApplyWindowRect();
    void OnTimer(int id);

    // Parts that join the window as the program grows.
    void OpenConnection(int port, int keepAlivePeriodMs);
    void CloseConnection();
    void CreatePanelControl();
    void StartTimers();

    // The windows beside the panel, each in a file of its own.
    // CQuilloDlgScheduler.cpp: the scheduler window (timer 6).
    void ShowScheduler();
    // CQuilloDlgDrawing.cpp: the drawing tool (timer 10, and code 13 over the asking item).
    void ShowDrawingTool();
    void OpenDrawingTool(const panel::WidgetItem* item) override;
    draw::CDrawCtrlDlg& DrawingTool();
    // CQuilloDlgVideo.cpp: the video view. CreateVideoDialog at start; PlayVideo is timer 2's
    // second step, PlaceVideo timer 9's first.
    void CreateVideoDialog();
    void PlayVideo();
    void PlaceVideo();

    DialogConfig m_Config;
    // The settings; the connection's thread reads the panel name and writes the loaded file,
    // so changes go under m_SettingsMutex.
    mutable std::mutex m_SettingsMutex;
    PanelSettings m_Settings;
    std::string m_SettingsPath;
    winmsg::TimerTable* m_Timers = nullptr;
    bool m_Closing = false;

    panel::PanelModel m_PanelModel;
    std::unique_ptr<ServerCommands> m_Commands;
    // Destroyed first: its threads call into everything above.
    std::unique_ptr<net::CNetConnection> m_Connection;
    std::unique_ptr<ConnectionLink> m_Link;
    std::unique_ptr<Handshake> m_Handshake;

    WindowRect m_CurrentRect;
    std::unique_ptr<WindowModes> m_WindowModes;
    std::unique_ptr<WindowAppearance> m_Appearance;
    std::unique_ptr<KioskMode> m_Kiosk;        // only in kiosk mode
    panel::CPlexaCtrl* m_PanelCtrl = nullptr;  // a child window: deleted with the dialog
    std::unique_ptr<PanelEvents> m_PanelEvents;
    CKeyBoardEditDlg* m_Keyboard = nullptr;  // a child window, made on first use
    std::unique_ptr<SpeechRelay> m_SpeechRelay;
    std::unique_ptr<audio::SoundPlayer> m_SoundPlayer;
    // Push-to-talk; the recording orders only post to its capture thread. Shut down before the
    // connection goes, since a finished recording's reply is sent from that thread.
    std::unique_ptr<audio::CPipe> m_Pipe;
    int m_StartTicks = 0;

    // The scheduler window (CQuilloDlgScheduler.cpp).
    schedule::CDoPushTimeSchedule* m_Scheduler = nullptr;  // a child window, made by timer 6
    std::atomic<bool> m_SchedulerExists{false};            // read on the connection's thread
    // The drawing tool (CQuilloDlgDrawing.cpp).
    draw::CDrawCtrlDlg* m_DrawDlg = nullptr;  // a window of its own, deleted with the dialog
    // The video view (CQuilloDlgVideo.cpp).
    // Child objects of the window, made at start: deleted with it (the player before the view).
    video::CVideoViewDlg* m_VideoViewDlg = nullptr;
    video::VideoPlayback* m_VideoPlayback = nullptr;

    net::CMyThread m_SoundWorker;
    net::CMyThread m_PanelRefresher;
};

}  // namespace velmora
