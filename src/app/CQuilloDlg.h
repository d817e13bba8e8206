#pragma once

#include <QDialog>
#include <string>

#include "app/PanelSettings.h"

class QKeyEvent;

namespace velmora {

class TimerTable;

// What the command line decided for the run.
struct DialogConfig {
    std::string settingsPath;  // in the system's path form ("C:\Orvantis\Panel.vlx")
    int discoveryPort = 1200;
};

// The main window: it owns the settings and every long-lived part of the program, and routes
// events between them. The work itself lives in the parts it owns.
class CQuilloDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Velmora panel";

    explicit CQuilloDlg(DialogConfig config, QWidget* parent = nullptr);
    ~CQuilloDlg() override;

    PanelSettings& Settings() { return m_Settings; }
    const PanelSettings& Settings() const { return m_Settings; }
    const std::string& SettingsPath() const { return m_SettingsPath; }
    int DiscoveryPort() const { return m_Config.discoveryPort; }
    TimerTable& Timers() { return *m_Timers; }

    // Reads the settings file (a path in the system's form) and, when it could be read, opens
    // the connection with the stored server address. False when the file cannot be read.
    bool LoadSettings(const std::string& path);
    bool SaveSettings(const std::string& path) const;

    // The commands of the window.
    void OnOk();      // close, then save to the default settings file
    void OnCancel();  // close the connection, then close
    void OnSave();    // save to the settings file in use
    void OnSaveAs();  // choose a file, use it from now on and save to it

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void OnInitDialog();
    void ApplyWindowFrame();
    void ApplyWindowRect();
    void OnTimer(int id);

    // Parts that join the window as the program grows.
    void OpenConnection(int port, int keepAlivePeriodMs);
    void CloseConnection();
    void CreatePanelControl();
    void StartTimers();
    void CreateVideoDialog();

    DialogConfig m_Config;
    PanelSettings m_Settings;
    std::string m_SettingsPath;
    TimerTable* m_Timers = nullptr;
    bool m_Closing = false;
};

}  // namespace velmora
