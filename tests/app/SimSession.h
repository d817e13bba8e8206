#pragma once

// The main window connected to velmora-sim on loopback ports, with the demo panel received:
// the fixture of the end-to-end tests.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <functional>
#include <memory>

#include "app/CQuilloDlg.h"
#include "net/CNetConnection.h"
#include "platform/PathMap.h"
#include "platform/Tick.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "winmsg/TimerTable.h"

namespace velmora::test {

// The window of an end-to-end test: the connection's pauses and the wait after a panel file
// are cut short, so that a test waits for what happens instead of for the program's seconds.
inline DialogConfig TestDialogConfig(int discoveryPort) {
    DialogConfig config{"C:\\Orvantis\\Panel.vlx", discoveryPort};
    net::NetTimings timings;
    timings.connectPassDelayMs = 20;
    config.netTimings = timings;
    config.panelFileDelayMs = 50;
    return config;
}

class SimSession : public ::testing::Test {
protected:
    void SetUp() override {
        platform::PathMap::SetDriveRoot(drives.path().string());
        std::filesystem::create_directories(drives / "C" / "Orvantis");
        PanelSettings settings;
        settings.m_ServerIp = "127.0.0.1";
        settings.m_PanelName = "Demo";
        settings.m_FarName = "Stage left";
        settings.m_StationIndex = 3;
        settings.m_AlwaysOnTop = false;
        settings.m_WindowRect = {0, 0, 1000, 600};
        ASSERT_TRUE(SaveSettingsFile((drives / "C" / "Orvantis" / "Panel.vlx").string(), settings));

        sim = std::make_unique<SimProcess>(std::vector<std::string>{
            "--port", "0", "--panel", std::string(VELMORA_EXAMPLES_DIR) + "/demo-panel.json",
            "--share-folder", "D:\\Rec", "--packet-gap", "5"});
        ASSERT_TRUE(sim->ReadPorts());
        dlg = std::make_unique<CQuilloDlg>(TestDialogConfig(sim->discoveryPort));
    }

    void TearDown() override {
        dlg.reset();
        if (sim) {
            sim->Stop();
        }
        platform::ReleaseTick();
    }

    bool SimLogs(const std::string& fragment, int timeoutMs = 15000) {
        return SimLogsAll({fragment}, timeoutMs);
    }

    // Waits for a log line holding every fragment, running the window's events meanwhile.
    bool SimLogsAll(const std::vector<std::string>& fragments, int timeoutMs = 15000) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const std::optional<std::string> line = sim->ReadLine(10);
            if (!line) {
                continue;
            }
            bool all = true;
            for (const std::string& f : fragments) {
                all = all && line->find(f) != std::string::npos;
            }
            if (all) {
                return true;
            }
        }
        return false;
    }

    std::size_t PageCount() { return dlg->PanelModel().pages.size(); }

    // Announces the station and waits until the demo panel has arrived from the data port.
    void CompleteHandshake() {
        net::CNetConnection& connection = dlg->Connection();
        ASSERT_TRUE(WaitUntil([&] {
            return connection.State() == net::LinkState::Connected &&
                   connection.Port() == sim->discoveryPort;
        }));
        dlg->Timers().Fire(11);
        ASSERT_TRUE(SimLogs("PlexaIp:"));
        ASSERT_TRUE(WaitUntil([&] {
            return connection.State() == net::LinkState::Connected &&
                   connection.Port() == sim->dataPort;
        }));
        ASSERT_TRUE(WaitUntil([&] { return PageCount() == 4; }));
    }

    TempDir drives;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<CQuilloDlg> dlg;
};

}  // namespace velmora::test
