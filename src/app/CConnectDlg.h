#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "app/SettingsDialogLogic.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace velmora {

namespace controls {
class ControlContainer;
}  // namespace controls
namespace controls {
class CPngBtnCtrl;
}  // namespace controls
namespace net {
class CommandChannel;
}
namespace winmsg {
class TimerTable;
}

// What the settings dialog needs of the main window; every call is made on the window thread.
struct ConnectDlgHooks {
    // The panel list the server sent last, emptied in the same step ("" when none came).
    std::function<std::string()> takePanelNames;
    // The panel this station shows, and choosing another (at once, not only at OK).
    std::function<std::string()> panelName;
    std::function<void(const std::string&)> choosePanel;
    // "Save a Copy ": the main window's "Save as...".
    std::function<void()> saveCopy;
    // The speech recogniser's language file, in this machine's form.
    std::string languageFilePath;
};

// The modal "Settings" dialog: edits a copy of the station's settings, lets the operator pick
// the server's panel from the list the server sends, writes the speech recogniser's language
// file and saves the settings under another name. Touch first: every target is at least 56
// pixels high (9 mm on a 15-inch full-HD screen) and captions are 24 pixels high.
//
// It runs a nested event loop, so it holds no lock: the panel list is taken from the main
// window through the hooks, and commands go out through the connection's queue.
class CConnectDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 131;
    // Control ids of the dialog's template.
    enum ControlId : int {
        kOk = 1,
        kCancel = 2,
        kServerIp = 1001,
        kConnect = 1002,
        kPanelList = 1003,
        kShowTopBar = 1004,
        kSaveCopy = 1005,
        kHideTaskBar = 1006,
        kStartFullScreen = 1007,
        kSaveWinPos = 1008,
        kStation = 1009,
        kLaunchAtStartup = 1010,
        kColourGroup = 1011,
        kLanguage = 1012,
        kFarName = 1015,
        kAlwaysOnTop = 1016,
        kLaunchDrawTool = 1017,
        kVoiceFilter = 1019,
        kSpareEdit = 1021,
    };
    // Timer 1 fills the panel list from the server's reply, timer 2 asks once more for it.
    enum TimerId : int { kPanelListTimer = 1, kAskAgainTimer = 2 };
    static constexpr int kPanelListPeriodMs = 500;
    static constexpr int kAskAgainPeriodMs = 1000;

    CConnectDlg(net::CommandChannel& channel, const SettingsDialogFields& fields,
                ConnectDlgHooks hooks, QWidget* parent = nullptr);
    ~CConnectDlg() override;

    // The copies as OK read them back (as given until then).
    const SettingsDialogFields& Fields() const { return m_Fields; }
    winmsg::TimerTable& Timers() { return *m_Timers; }

    // The template's controls, for tests and screenshots.
    QLineEdit* ServerIpEdit() const { return m_ServerIp; }
    QComboBox* PanelList() const { return m_PanelList; }
    QComboBox* StationList() const { return m_Station; }
    QComboBox* LanguageList() const { return m_Language; }
    QCheckBox* CheckBox(int id) const;
    controls::CPngBtnCtrl* Button(int id) const;
    QLabel* IpProblem() const { return m_IpProblem; }
    // The template's controls that stay hidden: 1008, 1010, 1011 and 1021 (nullptr for others).
    QWidget* HiddenControl(int id) const;

    // The commands of the dialog's buttons.
    void OnOk();
    void OnPanelChosen(int index);
    void OnTimer(int id);

protected:
    void customEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildControls();
    void FillControls();
    void AskForPanelNames();
    void MarkIp(bool bad, const QString& why);
    bool Connected() const;

    net::CommandChannel& m_Channel;
    SettingsDialogFields m_Fields;
    ConnectDlgHooks m_Hooks;
    winmsg::TimerTable* m_Timers = nullptr;
    std::unique_ptr<controls::ControlContainer> m_Buttons;

    QLineEdit* m_ServerIp = nullptr;
    QLabel* m_IpProblem = nullptr;
    QLineEdit* m_FarName = nullptr;
    QComboBox* m_PanelList = nullptr;
    QComboBox* m_Station = nullptr;
    QComboBox* m_Language = nullptr;
    QCheckBox* m_ShowTopBar = nullptr;
    QCheckBox* m_HideTaskBar = nullptr;
    QCheckBox* m_StartFullScreen = nullptr;
    QCheckBox* m_AlwaysOnTop = nullptr;
    QCheckBox* m_LaunchDrawTool = nullptr;
    QCheckBox* m_VoiceFilter = nullptr;
    QCheckBox* m_SaveWinPos = nullptr;
    QCheckBox* m_LaunchAtStartup = nullptr;
    QGroupBox* m_ColourGroup = nullptr;
    QLineEdit* m_SpareEdit = nullptr;
};

}  // namespace velmora
