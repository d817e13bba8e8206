// The main window against velmora-sim on loopback: the handshake, the commands the server
// pushes, and the watchdog, with the window on the offscreen platform.
#include <gtest/gtest.h>

#include "app/SimSession.h"
#include "panel/PanelWriter.h"

namespace velmora {
namespace {

using test::WaitUntil;
using SessionEndToEnd = test::SimSession;

TEST_F(SessionEndToEnd, HandshakeBringsTheListAndThePanel) {
    CompleteHandshake();
    EXPECT_FALSE(dlg->Commands().AwaitingPanel());
    EXPECT_NE(dlg->Commands().PanelNames().find("[|Demo"), std::string::npos);
    EXPECT_EQ(dlg->Commands().ShareFolder(), "D:\\Rec");
    { EXPECT_EQ(dlg->PanelModel().pages[0].items[0].name, "Title"); }
    // The data port keeps its own single port: no range.
    EXPECT_EQ(dlg->Connection().PortCount(), 1);
}

TEST_F(SessionEndToEnd, PushesFromTheServerLand) {
    CompleteHandshake();

    sim->WriteStdin("states \"Fader 1\"=10 Other=3 \"Fader 1\"=75\n");
    ASSERT_TRUE(WaitUntil([&] {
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
    ASSERT_TRUE(WaitUntil([&] {
        return std::filesystem::exists(stored) &&
               std::filesystem::file_size(stored) ==
                   std::filesystem::file_size(std::string(VELMORA_EXAMPLES_DIR) + "/logo.png");
    }));

    // A panel file named by the server replaces the panel after its wait (cut short here).
    panel::PanelModel small;
    small.pages.resize(2);
    std::filesystem::create_directories(drives / "E");
    test::WriteFileBytes(drives / "E" / "show.pnl", panel::WritePanel(small));
    sim->WriteStdin("send 127 \"[Filie:E:\\\\show.pnl]\"\n");
    ASSERT_TRUE(WaitUntil([&] { return PageCount() == 2; }));
    EXPECT_EQ(dlg->Settings().m_LoadedFile, "E:\\show.pnl");
}

TEST_F(SessionEndToEnd, WatchdogClosesASilentDataPortAndFallsBack) {
    CompleteHandshake();
    net::CNetConnection& connection = dlg->Connection();

    platform::DriveTick(platform::TickMs());
    sim->WriteStdin("mute on\n");
    platform::AdvanceTick(6001);
    dlg->Timers().Fire(11);
    EXPECT_NE(connection.State(), net::LinkState::Connected);

    // The server is gone: the data port does not come up again, and 15 s after the switch the
    // panel goes back to the discovery port.
    sim->Stop();
    ASSERT_TRUE(WaitUntil([&] { return connection.State() != net::LinkState::Connected; }));
    platform::AdvanceTick(9000);
    dlg->Timers().Fire(11);
    EXPECT_EQ(connection.Port(), sim->discoveryPort);
}

}  // namespace
}  // namespace velmora
