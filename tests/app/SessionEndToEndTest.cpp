// The main window against velmora-sim on loopback: the handshake, the commands the server
// pushes, and the watchdog, with the window on the offscreen platform.
#include <gtest/gtest.h>

#include <QTest>

#include "app/CQuilloDlg.h"
#include "app/PathMap.h"
#include "controls/TimerTable.h"
#include "net/CNetConnection.h"
#include "net/Tick.h"
#include "panel/PanelWriter.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::SimProcess;

bool Eventually(const std::function<bool()>& condition, int timeoutMs = 15000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

class SessionEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        PathMap::SetDriveRoot(drives.path().string());
        std::filesystem::create_directories(drives / "C" / "Orvantis");
        PanelSettings settings;
        settings.m_ServerIp = "127.0.0.1";
        settings.m_PanelName = "Demo";
        settings.m_FarName = "Stage left";
        settings.m_StationIndex = 3;
        settings.m_AlwaysOnTop = false;
        ASSERT_TRUE(SaveSettingsFile((drives / "C" / "Orvantis" / "Panel.vlx").string(), settings));

        sim = std::make_unique<SimProcess>(std::vector<std::string>{
            "--port", "0", "--panel", std::string(VELMORA_EXAMPLES_DIR) + "/demo-panel.json",
            "--share-folder", "D:\\Rec", "--packet-gap", "5"});
        ASSERT_TRUE(sim->ReadPorts());
        dlg = std::make_unique<CQuilloDlg>(
            DialogConfig{"C:\\Orvantis\\Panel.vlx", sim->discoveryPort});
    }

    void TearDown() override {
        dlg.reset();
        if (sim) {
            sim->Stop();
        }
        ReleaseTick();
    }

    bool SimLogs(const std::string& fragment, int timeoutMs = 15000) {
        return sim
            ->WaitForLine(
                [&](const std::string& line) { return line.find(fragment) != std::string::npos; },
                timeoutMs)
            .has_value();
    }

    std::size_t PageCount() {
        std::lock_guard lock(dlg->PanelModelLock());
        return dlg->PanelModel().pages.size();
    }

    // Announces the station and waits until the demo panel has arrived from the data port.
    void CompleteHandshake() {
        net::CNetConnection& connection = dlg->Connection();
        ASSERT_TRUE(Eventually([&] {
            return connection.State() == net::LinkState::Connected &&
                   connection.Port() == sim->discoveryPort;
        }));
        dlg->Timers().Fire(11);
        ASSERT_TRUE(SimLogs("PlexaIp:"));
        ASSERT_TRUE(Eventually([&] {
            return connection.State() == net::LinkState::Connected &&
                   connection.Port() == sim->dataPort;
        }));
        ASSERT_TRUE(Eventually([&] { return PageCount() == 4; }));
    }

    test::TempDir drives;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<CQuilloDlg> dlg;
};

TEST_F(SessionEndToEnd, HandshakeBringsTheListAndThePanel) {
    CompleteHandshake();
    EXPECT_FALSE(dlg->Commands().AwaitingPanel());
    EXPECT_NE(dlg->Commands().PanelNames().find("[|Demo"), std::string::npos);
    EXPECT_EQ(dlg->Commands().ShareFolder(), "D:\\Rec");
    {
        std::lock_guard lock(dlg->PanelModelLock());
        EXPECT_EQ(dlg->PanelModel().pages[0].items[0].name, "Title");
    }
    // The data port keeps its own single port: no range.
    EXPECT_EQ(dlg->Connection().PortCount(), 1);
}

TEST_F(SessionEndToEnd, PushesFromTheServerLand) {
    CompleteHandshake();

    sim->WriteStdin("states \"Fader 1\"=10 Other=3 \"Fader 1\"=75\n");
    ASSERT_TRUE(Eventually([&] {
        for (const panel::ItemState& s : dlg->Commands().ItemStates()) {
            if (s.name == "Fader 1" && s.x == 75.0f) {
                return true;
            }
        }
        return false;
    }));
    std::size_t named = 0;
    for (const panel::ItemState& s : dlg->Commands().ItemStates()) {
        named += s.name == "Fader 1" ? 1 : 0;
    }
    EXPECT_EQ(named, 1u);

    sim->WriteStdin(std::string("file ") + VELMORA_EXAMPLES_DIR + "/logo.png\n");
    const auto stored = drives / "C" / "Orvantis" / "Panel Image" / "logo.png";
    ASSERT_TRUE(Eventually([&] {
        return std::filesystem::exists(stored) &&
               std::filesystem::file_size(stored) ==
                   std::filesystem::file_size(std::string(VELMORA_EXAMPLES_DIR) + "/logo.png");
    }));

    // A panel file named by the server replaces the panel after its two-second wait.
    panel::PanelModel small;
    small.pages.resize(2);
    std::filesystem::create_directories(drives / "E");
    test::WriteFileBytes(drives / "E" / "show.pnl", panel::WritePanel(small));
    sim->WriteStdin("send 127 \"[Filie:E:\\\\show.pnl]\"\n");
    ASSERT_TRUE(Eventually([&] { return PageCount() == 2; }));
    EXPECT_EQ(dlg->Settings().m_LoadedFile, "E:\\show.pnl");
}

TEST_F(SessionEndToEnd, WatchdogClosesASilentDataPortAndFallsBack) {
    CompleteHandshake();
    net::CNetConnection& connection = dlg->Connection();

    DriveTick(TickMs());
    sim->WriteStdin("mute on\n");
    AdvanceTick(6001);
    dlg->Timers().Fire(11);
    EXPECT_NE(connection.State(), net::LinkState::Connected);

    // The server is gone: the data port does not come up again, and 15 s after the switch the
    // panel goes back to the discovery port.
    sim->Stop();
    ASSERT_TRUE(Eventually([&] { return connection.State() != net::LinkState::Connected; }));
    AdvanceTick(9000);
    dlg->Timers().Fire(11);
    EXPECT_EQ(connection.Port(), sim->discoveryPort);
}

}  // namespace
}  // namespace velmora
