/*
 * Drives a Handshake through a fake link and a fake host under a clock the test moves by hand,
 * checking what it sends, which connections it opens or closes and which timers it starts.
 * FakeLink writes each Open, Close, PrepareDataPort and ReapplySettings call down as text. Its
 * recording channel has a state that the tests set themselves. FakeHost keeps timer periods by id
 * and every icon shown. Each test's time steps count from the 100000 ms that SetUp fixes.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "app/Handshake.h"
#include "platform/Tick.h"
#include "support/RecordingChannel.h"

namespace velmora {
namespace {

constexpr int kDiscovery = 4100;
// The largest uint64 value is the starting LastRecvActivity; tests whose outcome depends on
// receive timing overwrite it with the current tick.
constexpr std::uint64_t kNoReceiveLoop = std::numeric_limits<std::uint64_t>::max();

class FakeLink : public HandshakeLink {
public:
    test::RecordingChannel channel;
    int port = kDiscovery;
    std::string host = "127.0.0.1";
    std::uint64_t lastRecv = kNoReceiveLoop;
    std::vector<std::string> calls;

    net::LinkState State() const override { return channel.state; }
    int Port() const override { return port; }
    std::string Host() const override { return host; }
    std::uint64_t LastRecvActivity() const override { return lastRecv; }
    // Open leaves the channel Closed, so a test must set Connected itself to make the new link
    // come up.
    void Open(const std::string& h, int p, int keepAlive) override {
        calls.push_back("open " + h + ":" + std::to_string(p) + " ka " + std::to_string(keepAlive));
        port = p;
        channel.state = net::LinkState::Closed;
    }
    void Close() override {
        calls.push_back("close");
        channel.state = net::LinkState::Closed;
    }
    void PrepareDataPort() override { calls.push_back("prepare"); }
    void ReapplySettings() override { calls.push_back("reapply"); }
    net::CommandChannel& Channel() override { return channel; }
};

class FakeHost : public HandshakeHost {
public:
    // KillTimer erases the entry, so count(id) == 0 means the timer was killed or never started;
    // the mapped value is the period in ms.
    std::map<int, int> running;
    std::vector<bool> icons;
    bool pages = false;

    void StartTimer(int id, int periodMs) override { running[id] = periodMs; }
    void KillTimer(int id) override { running.erase(id); }
    void ShowStationIcon(bool connected) override { icons.push_back(connected); }
    bool PanelHasPages() const override { return pages; }
    // This fixed text must appear inside the "Cmd:000:... *E-EB" frame that is sent on the
    // discovery port.
    std::string AnnouncementText() const override {
        return "[PlexaIp: 1 [127.0.0.1] ,Far:A,PanIdx:2,Name:Stage]";
    }
    std::string PanelRequestText() const override { return "[Stage][Loaded:show.pnl]"; }
};

class HandshakeTest : public ::testing::Test {
protected:
    // Fixing the clock makes every AdvanceTick step exact; TearDown hands the clock back so later
    // tests see the real tick.
    void SetUp() override { platform::DriveTick(100000); }
    void TearDown() override { platform::ReleaseTick(); }

    FakeLink link;
    FakeHost host;
    // The handshake's discovery port is 4100, the same as the link's starting port, so the link
    // begins on the discovery port.
    Handshake handshake{link, host, kDiscovery};
};

TEST_F(HandshakeTest, AnnouncesOnTheDiscoveryPortUntilAPortArrives) {
    // One announcement per watchdog tick while on the discovery port, so three ticks give three
    // sends.
    for (int i = 0; i < 3; ++i) {
        handshake.OnWatchdogTick();
        platform::AdvanceTick(4000);
    }
    ASSERT_EQ(link.channel.sent.size(), 3u);
    EXPECT_EQ(link.channel.sent[0],
              "Cmd:000:[PlexaIp: 1 [127.0.0.1] ,Far:A,PanIdx:2,Name:Stage] *E-EB");

    // Once the discovery channel reports Closed, the next watchdog tick reopens 4100 with
    // keep-alive 2000 and shows the disconnected icon.
    link.channel.state = net::LinkState::Closed;
    handshake.OnWatchdogTick();
    EXPECT_EQ(link.calls.back(), "open 127.0.0.1:4100 ka 2000");
    EXPECT_EQ(host.icons.back(), false);
}

TEST_F(HandshakeTest, PortSwitchThenPanelRequest) {
    // Timer 4 is preset so the test can see that a switch to port 0 kills it without opening
    // anything.
    host.running[4] = 0;
    handshake.OnPortSwitchTick(0);
    EXPECT_TRUE(link.calls.empty());
    EXPECT_EQ(host.running.count(4), 0u);

    // The switch runs prepare, close, then open with keep-alive 0, resets the count to 0 and
    // starts timer 13 at 500 ms.
    handshake.OnPortSwitchTick(4107);
    EXPECT_EQ(link.calls,
              (std::vector<std::string>{"prepare", "close", "open 127.0.0.1:4107 ka 0"}));
    EXPECT_EQ(handshake.HandshakeCount(), 0);
    EXPECT_EQ(host.running.at(13), 500);

    // While the data port is not up, the request waits; no announcement on a data port.
    handshake.OnPanelRequestTick();
    handshake.OnWatchdogTick();
    EXPECT_TRUE(link.channel.sent.empty());

    // Once connected, the request goes out as command 127, timer 13 is killed and the count
    // reaches kDone.
    link.channel.state = net::LinkState::Connected;
    handshake.OnPanelRequestTick();
    ASSERT_EQ(link.channel.sent.size(), 1u);
    EXPECT_EQ(link.channel.sent[0], "Cmd:127:[Stage][Loaded:show.pnl] *E-EB");
    EXPECT_EQ(host.running.count(13), 0u);
    EXPECT_EQ(handshake.HandshakeCount(), Handshake::kDone);

    // With a panel already shown nothing is asked.
    host.pages = true;
    handshake.OnPortSwitchTick(4107);
    link.channel.state = net::LinkState::Connected;
    handshake.OnPanelRequestTick();
    EXPECT_EQ(link.channel.sent.size(), 1u);
}

TEST_F(HandshakeTest, WatchdogOnTheDataPort) {
    handshake.OnPortSwitchTick(4107);
    link.calls.clear();

    // Not up within 15 s of the Open: back to discovery.
    platform::AdvanceTick(15000);
    handshake.OnWatchdogTick();
    EXPECT_TRUE(link.calls.empty());
    platform::AdvanceTick(1);
    handshake.OnWatchdogTick();
    EXPECT_EQ(link.calls, (std::vector<std::string>{"open 127.0.0.1:4100 ka 2000"}));

    // Up and talking: the connected icon; silent for more than 6 s: closed.
    handshake.OnPortSwitchTick(4107);
    link.calls.clear();
    link.channel.state = net::LinkState::Connected;
    // Receive activity is stamped now: at 6000 ms of silence the link stays up, while at 7000 ms
    // it is closed.
    link.lastRecv = platform::TickMs();
    platform::AdvanceTick(6000);
    handshake.OnWatchdogTick();
    EXPECT_TRUE(link.calls.empty());
    EXPECT_EQ(host.icons.back(), true);
    platform::AdvanceTick(1000);
    handshake.OnWatchdogTick();
    EXPECT_EQ(link.calls, (std::vector<std::string>{"close"}));
}

TEST_F(HandshakeTest, SettingsAreReappliedAfterFourteenQuietSeconds) {
    // lastRecv is left at this value for the whole test, so the final false shows the 14 s wait
    // restarts from the reapply and not from the last receive.
    link.lastRecv = platform::TickMs();
    EXPECT_FALSE(handshake.OnReapplyTick());
    platform::AdvanceTick(14001);
    EXPECT_TRUE(handshake.OnReapplyTick());
    EXPECT_EQ(link.calls, (std::vector<std::string>{"reapply"}));
    // Not again until another 14 s have passed.
    platform::AdvanceTick(1000);
    EXPECT_FALSE(handshake.OnReapplyTick());
}

}  // namespace
}  // namespace velmora
