#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/CNetConnection.h"
#include "net/CommandText.h"
#include "net/Socket.h"
#include "platform/Tick.h"
#include "support/LoopbackPeer.h"

namespace velmora::net {
namespace {

using test::EventLog;
using test::FastTimings;
using test::LoopbackServer;
using test::WaitUntil;

constexpr const char* kLoopback = "127.0.0.1";

// A connection with short waits that reports to an event log.
struct Station {
    EventLog log;
    std::unique_ptr<CNetConnection> connection = std::make_unique<CNetConnection>();

    explicit Station(std::function<void(int, CNetConnection&)> also = {}) {
        connection->SetTimings(FastTimings());
        connection->SetLoopPeriodMs(1);
        connection->SetEventSink(log.Sink(std::move(also)));
    }
    void Open(int port, int keepAliveMs = 0, const std::string& host = kLoopback) {
        connection->Open(host, port, keepAliveMs, log.Poster());
    }
};

// Opens a station on a server and waits until both ends are connected.
void ConnectTo(Station& station, LoopbackServer& server, int keepAliveMs = 0) {
    station.Open(server.port(), keepAliveMs);
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(station.log.WaitFor(false, NET_CONNECTED));
}

TEST(CNetConnection, HostWithoutDotStartsNoThread) {
    LoopbackServer server;
    ASSERT_TRUE(server.ok());
    for (const std::string host : {"", "localhost", "1200"}) {
        SCOPED_TRACE(host);
        Station station;
        station.Open(server.port(), 2000, host);
        EXPECT_EQ(station.connection->LoopThread().State(), CMyThread::kIdle);
        EXPECT_EQ(station.connection->SenderThread().State(), CMyThread::kIdle);
        EXPECT_EQ(station.connection->State(), LinkState::Closed);
        EXPECT_EQ(station.connection->Host(), host);
        EXPECT_EQ(station.connection->Port(), server.port());
        EXPECT_EQ(station.connection->LastRecvActivity(), CNetConnection::kNoReceiveLoop);
        EXPECT_FALSE(server.HasPendingPeer());
    }
}

TEST(CNetConnection, SendsFailWithoutAConnection) {
    CNetConnection connection;
    EXPECT_EQ(connection.State(), LinkState::Closed);
    EXPECT_FALSE(connection.SendText("Cmd:000: *E-EB"));
    EXPECT_FALSE(connection.Transmit("e"));
    std::string block = "kept";
    EXPECT_FALSE(connection.TakeReceivedBlock(block));
    EXPECT_EQ(block, "kept");
    EXPECT_EQ(connection.EventTag().connection, &connection);
    EXPECT_EQ(connection.EventTag().mark, 1639);
}

// Listeners on some ports of a run of free ports: the ports of the range are tried in order and
// the first that accepts wins.
struct PortRangeCase {
    const char* name;
    std::vector<int> listening;  // offsets from the first port
    int portCount;
    int expected;  // offset of the port that wins; -1 when none in range accepts
};

class PortRange : public ::testing::TestWithParam<PortRangeCase> {};

// Three consecutive ports with listeners on each; the caller closes the ones it needs closed.
std::vector<std::unique_ptr<LoopbackServer>> ListenOnPortRun(int count) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::vector<std::unique_ptr<LoopbackServer>> run;
        run.push_back(std::make_unique<LoopbackServer>());
        const int first = run.front()->port();
        if (first <= 0 || first + count > 0xFFFF) {
            continue;
        }
        for (int i = 1; i < count; ++i) {
            run.push_back(std::make_unique<LoopbackServer>(first + i));
            if (!run.back()->ok()) {
                break;
            }
        }
        if (static_cast<int>(run.size()) == count && run.back()->ok()) {
            return run;
        }
    }
    return {};
}

TEST_P(PortRange, FirstAcceptingPortWins) {
    const PortRangeCase& c = GetParam();
    auto run = ListenOnPortRun(3);
    ASSERT_EQ(run.size(), 3u);
    const int first = run[0]->port();
    for (int i = 0; i < 3; ++i) {
        if (std::find(c.listening.begin(), c.listening.end(), i) == c.listening.end()) {
            run[static_cast<std::size_t>(i)].reset();
        }
    }

    Station station;
    station.connection->SetPortCount(c.portCount);
    station.Open(first);
    if (c.expected >= 0) {
        ASSERT_TRUE(run[static_cast<std::size_t>(c.expected)]->Accept());
        ASSERT_TRUE(station.log.WaitFor(false, NET_CONNECTED));
        EXPECT_EQ(station.connection->State(), LinkState::Connected);
        EXPECT_EQ(station.connection->Port(), first);
        for (int i = 0; i < 3; ++i) {
            if (i != c.expected && run[static_cast<std::size_t>(i)]) {
                EXPECT_FALSE(run[static_cast<std::size_t>(i)]->HasPendingPeer()) << "port " << i;
            }
        }
    } else {
        const std::uint64_t passes = station.connection->LoopThread().PassCount();
        ASSERT_TRUE(
            WaitUntil([&] { return station.connection->LoopThread().PassCount() >= passes + 3; }));
        EXPECT_EQ(station.connection->State(), LinkState::Closed);
        EXPECT_EQ(station.log.Count(false, NET_CONNECTED), 0);
        for (const auto& server : run) {
            EXPECT_TRUE(!server || !server->HasPendingPeer());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    CNetConnection, PortRange,
    ::testing::Values(PortRangeCase{"ClosedFirstPortIsSkipped", {1, 2}, 3, 1},
                      PortRangeCase{"FirstPortWinsOverLaterOnes", {0, 1, 2}, 3, 0},
                      PortRangeCase{"SinglePortRange", {0, 1}, 1, 0},
                      PortRangeCase{"ListenerBeyondTheRangeIsNotTried", {2}, 2, -1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CNetConnection, DirectSinkGetsConnectedThenReceivedBytes) {
    LoopbackServer server;
    ASSERT_TRUE(server.ok());
    // As the main window does on a data port: ask for the panels from the loop thread.
    Station station([](int code, CNetConnection& connection) {
        if (code == NET_CONNECTED) {
            EXPECT_TRUE(SendCommand(connection, 128, "Get panels name"));
        }
    });
    ConnectTo(station, server);
    EXPECT_EQ(server.Read(29), "Cmd:128:Get panels name *E-EB");

    const std::string message = std::string("Cmd:130:[Id:7]\0tail", 20);
    ASSERT_TRUE(server.Send(message));
    ASSERT_TRUE(WaitUntil([&] { return station.log.ReceivedBytes().size() >= message.size(); }));
    EXPECT_EQ(station.log.ReceivedBytes(), message);
    EXPECT_EQ(station.connection->ReceivedLength(), 0u) << "the receiver cleared the slot";
    EXPECT_NE(station.connection->LastRecvActivity(), CNetConnection::kNoReceiveLoop);

    // The posted connected event comes before the direct call, and the direct calls are
    // connected first, then received blocks.
    const auto entries = station.log.Entries();
    ASSERT_GE(entries.size(), 3u);
    EXPECT_TRUE(entries[0].posted);
    EXPECT_EQ(entries[0].code, NET_CONNECTED);
    EXPECT_EQ(entries[0].lParam, reinterpret_cast<std::intptr_t>(&station.connection->EventTag()));
    EXPECT_FALSE(entries[1].posted);
    EXPECT_EQ(entries[1].code, NET_CONNECTED);
    for (std::size_t i = 2; i < entries.size(); ++i) {
        EXPECT_FALSE(entries[i].posted);
        EXPECT_EQ(entries[i].code, NET_RECEIVED);
    }
}

// What TCP cut or joined reaches the receiver as the server's messages, one call each; what a
// disconnect cuts off never reaches it.
TEST(CNetConnection, HandsOverWholeMessagesWhateverTheSegments) {
    LoopbackServer server;
    ASSERT_TRUE(server.ok());
    Station station;
    ConnectTo(station, server);
    const std::string states = ComposeBinaryCommand(130, "", std::string(3000, '\0'));
    const std::string identity = ComposeCommand(131, "");
    // One message in three sends, the next two in one.
    ASSERT_TRUE(server.Send(states.substr(0, 1448)));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(server.Send(states.substr(1448, 1448)));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(server.Send(states.substr(2896) + identity + identity));
    ASSERT_TRUE(station.log.WaitFor(false, NET_RECEIVED, 3));

    // Half a message, then the end of the connection.
    ASSERT_TRUE(server.Send(states.substr(0, 2000)));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    station.connection->Close();
    ASSERT_TRUE(station.log.WaitFor(true, NET_DISCONNECTED));

    std::vector<std::string> received;
    for (const auto& entry : station.log.Entries()) {
        if (!entry.posted && entry.code == NET_RECEIVED) {
            received.push_back(entry.bytes);
        }
    }
    EXPECT_EQ(received, (std::vector<std::string>{states, identity, identity}));
}

// Sending never waits for the network: messages are queued and go out whole, in order; one
// that cannot go out in time closes the connection instead of blocking its caller.
TEST(CNetConnection, SendsAreQueuedInOrderAndAStuckSendClosesTheConnection) {
    LoopbackServer server;
    ASSERT_TRUE(server.ok());
    Station station;
    NetTimings timings = FastTimings();
    timings.sendLimitMs = 300;
    station.connection->SetTimings(timings);
    ConnectTo(station, server);
    std::string expected;
    for (int i = 0; i < 50; ++i) {
        const std::string message = ComposeCommand(129, "[n:" + std::to_string(i) + "]");
        ASSERT_TRUE(station.connection->SendText(message));
        expected += message;
    }
    EXPECT_EQ(server.Read(expected.size()), expected);

    // The server stops reading: a message far larger than the socket buffers is taken at once,
    // and the connection gives up on it. The send's limit counts on the driven clock, so while
    // the clock stands the message can neither go out nor be given up: Transmit returning then
    // shows that the caller never waits for the network.
    const std::string huge = ComposeBinaryCommand(148, "", std::string(64 << 20, 'x'));
    platform::DriveTick(platform::TickMs());
    EXPECT_TRUE(station.connection->Transmit(huge));
    EXPECT_EQ(station.log.Count(true, NET_DISCONNECTED), 0) << "the send gave up before its limit";
    EXPECT_EQ(station.connection->State(), LinkState::Connected);
    // Now the clock moves on, a slice per look, however late the send thread took the message.
    const bool gaveUp = WaitUntil([&] {
        platform::AdvanceTick(50);
        return station.log.Count(true, NET_DISCONNECTED) > 0;
    });
    platform::ReleaseTick();
    ASSERT_TRUE(gaveUp);
    EXPECT_TRUE(server.WaitForEnd()) << "the server sees the connection end";
}

TEST(CNetConnection, CloseFromAnotherThreadEndsReceiveAndPostsOneDisconnect) {
    LoopbackServer server;
    ASSERT_TRUE(server.ok());
    Station station;
    ConnectTo(station, server);
    ASSERT_TRUE(server.Send(ComposeCommand(131, "hello")));
    ASSERT_TRUE(station.log.WaitFor(false, NET_RECEIVED));

    std::thread([&] { station.connection->Close(); }).join();
    EXPECT_TRUE(server.WaitForEnd()) << "the server sees the connection end";
    ASSERT_TRUE(station.log.WaitFor(true, NET_DISCONNECTED));

    // The posted event names the connection through its tag.
    for (const auto& entry : station.log.Entries()) {
        if (entry.posted) {
            const auto* tag = reinterpret_cast<const NetEventTag*>(entry.lParam);
            EXPECT_EQ(tag->connection, station.connection.get());
            EXPECT_EQ(tag->mark, kNetEventTagMark);
        }
    }

    // The loop thread reconnects on its next pass; by then exactly one disconnect was posted.
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(station.log.WaitFor(false, NET_CONNECTED, 2));
    EXPECT_EQ(station.log.Count(true, NET_DISCONNECTED), 1);
    EXPECT_EQ(station.log.Count(false, NET_DISCONNECTED), 0);
}

TEST(CNetConnection, PeerClosingEndsReceiveAndPostsDisconnect) {
    auto server = std::make_unique<LoopbackServer>();
    ASSERT_TRUE(server->ok());
    Station station;
    ConnectTo(station, *server);
    server.reset();
    ASSERT_TRUE(station.log.WaitFor(true, NET_DISCONNECTED));
    EXPECT_TRUE(WaitUntil([&] { return station.connection->State() == LinkState::Closed; }));
    EXPECT_FALSE(station.connection->Transmit("e"));
}

TEST(CNetConnection, DestructionPostsNoDisconnect) {
    LoopbackServer server;
    ASSERT_TRUE(server.ok());
    Station station;
    ConnectTo(station, server);
    station.connection.reset();
    EXPECT_TRUE(server.WaitForEnd());
    EXPECT_EQ(station.log.Count(true, NET_CONNECTED), 1);
    EXPECT_EQ(station.log.Count(true, NET_DISCONNECTED), 0);
    EXPECT_EQ(station.log.Count(false, NET_DISCONNECTED), 0);
}

// A listener whose accept queue is full drops new connection requests, so a connect to it
// stays pending: stopping the loop thread must still end promptly, with no thread killed.
TEST(CNetConnection, StopEndsAConnectThatNeverAnswers) {
    LoopbackServer server(0, 0);
    ASSERT_TRUE(server.ok());
    std::vector<sock::Handle> fillers;
    for (int i = 0; i < 4; ++i) {
        const sock::Handle fd = sock::OpenStream();
        sock::SetNonBlocking(fd, true);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<std::uint16_t>(server.port()));
        ::inet_pton(AF_INET, kLoopback, &target.sin_addr);
        ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target);
        fillers.push_back(fd);
    }
    for (const bool byDestruction : {false, true}) {
        SCOPED_TRACE(byDestruction ? "destruction" : "Open without a host");
        Station station;
        station.Open(server.port());
        ASSERT_TRUE(
            WaitUntil([&] { return station.connection->State() == LinkState::Connecting; }));
        // The connect's own limit counts on the driven clock, which stands still here: the stop
        // below returns only by ending the connect, and one that waited for the connect would
        // hit the suite's time-out.
        platform::DriveTick(platform::TickMs());
        if (byDestruction) {
            station.connection.reset();
        } else {
            station.Open(server.port(), 0, "");
            EXPECT_EQ(station.connection->LoopThread().State(), CMyThread::kIdle);
            EXPECT_EQ(station.connection->State(), LinkState::Closed);
        }
        platform::ReleaseTick();
        EXPECT_EQ(station.log.Count(false, NET_CONNECTED), 0) << "the connect never completed";
    }
    for (const sock::Handle fd : fillers) {
        sock::CloseHandle(fd);
    }
}

TEST(CNetConnection, ConcurrentLargeMessagesArriveWhole) {
    LoopbackServer server;
    ASSERT_TRUE(server.ok());
    // Senders that block often in the middle of a message would interleave without the lock.
    server.SetPeerReceiveBuffer(4096);
    Station station;
    ConnectTo(station, server);

    constexpr std::size_t kMessageSize = 1 << 20;
    constexpr int kMessagesPerThread = 6;
    std::atomic<int> failures{0};
    const auto sendAll = [&](char fill) {
        const std::string message(kMessageSize, fill);
        for (int i = 0; i < kMessagesPerThread; ++i) {
            failures += station.connection->Transmit(message) ? 0 : 1;
        }
    };
    std::thread first(sendAll, 'A');
    std::thread second(sendAll, 'B');
    const std::string stream = server.Read(2 * kMessagesPerThread * kMessageSize, 30000);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    ASSERT_EQ(stream.size(), 2 * kMessagesPerThread * kMessageSize);
    int counts[2] = {0, 0};
    for (std::size_t at = 0; at < stream.size(); at += kMessageSize) {
        const char fill = stream[at];
        ASSERT_TRUE(fill == 'A' || fill == 'B');
        ASSERT_GE(stream.find_first_not_of(fill, at), at + kMessageSize)
            << "message at " << at << " was interleaved";
        ++counts[fill - 'A'];
    }
    EXPECT_EQ(counts[0], kMessagesPerThread);
    EXPECT_EQ(counts[1], kMessagesPerThread);
}

// The keep-alive rule runs on TickMs: the test drives the clock and counts the sender's passes,
// so no wait depends on real time.
class DrivenClock : public ::testing::Test {
protected:
    void SetUp() override { platform::DriveTick(1'000'000); }
    void TearDown() override { platform::ReleaseTick(); }
};

class KeepAlive : public DrivenClock,
                  public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
protected:
    // Lets the sender run a few passes at the current tick.
    static void LetSenderRun(const CNetConnection& connection) {
        const std::uint64_t passes = connection.SenderThread().PassCount();
        ASSERT_TRUE(WaitUntil([&] { return connection.SenderThread().PassCount() >= passes + 3; }));
    }
};

TEST_P(KeepAlive, OneKeepAliveEachTimeThePeriodHasPassed) {
    const auto [text, expected] = GetParam();
    LoopbackServer server;
    ASSERT_TRUE(server.ok());
    Station station;
    station.connection->SetKeepAliveText(text);
    ConnectTo(station, server, 2000);
    ASSERT_EQ(station.connection->SenderThread().State(), CMyThread::kRunning);

    LetSenderRun(*station.connection);
    EXPECT_EQ(server.Available(), "");
    platform::AdvanceTick(2000);  // due only when more than the period has passed
    LetSenderRun(*station.connection);
    EXPECT_EQ(server.Available(), "");

    platform::AdvanceTick(1);
    EXPECT_EQ(server.Read(std::string(expected).size()), expected);
    EXPECT_EQ(station.connection->LastSendTime(), platform::TickMs());
    LetSenderRun(*station.connection);
    EXPECT_EQ(server.Available(), "") << "one keep-alive per period";

    // Any send renews the time, so a busy connection sends no keep-alive.
    platform::AdvanceTick(1500);
    ASSERT_TRUE(station.connection->Transmit("x"));
    platform::AdvanceTick(1500);
    LetSenderRun(*station.connection);
    EXPECT_EQ(server.Available(), "x");

    platform::AdvanceTick(501);
    EXPECT_EQ(server.Read(std::string(expected).size()), expected);
}

INSTANTIATE_TEST_SUITE_P(CNetConnection, KeepAlive,
                         ::testing::Values(std::make_pair("", "e"), std::make_pair("k", "k")),
                         [](const auto& param) {
                             return std::string(param.param.first).empty() ? "DefaultText"
                                                                           : "KeepAliveText";
                         });

using KeepAliveOff = DrivenClock;

TEST_F(KeepAliveOff, NoKeepAliveWhenThePeriodIsZero) {
    LoopbackServer server;
    ASSERT_TRUE(server.ok());
    Station station;
    ConnectTo(station, server, 0);
    platform::AdvanceTick(60000);
    // A round trip shows the loop thread alive; the sender never ran.
    ASSERT_TRUE(server.Send(ComposeCommand(131, "ping")));
    ASSERT_TRUE(station.log.WaitFor(false, NET_RECEIVED));
    EXPECT_EQ(station.connection->SenderThread().State(), CMyThread::kIdle);
    EXPECT_EQ(station.connection->SenderThread().PassCount(), 0u);
    EXPECT_EQ(server.Available(), "");
}

}  // namespace
}  // namespace velmora::net
