// The data port as a network delivers it: velmora-sim cutting its writes into segments and
// joining queued messages, and the fault relay that the panel's end-to-end tests put in front of
// it. Both are observed from a plain loopback client, one receive call at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "net/TagText.h"
#include "sim/ServerMessages.h"
#include "support/FaultProxy.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

namespace velmora::test {
namespace {

const std::string kDemo = VELMORA_EXAMPLES_DIR "/demo-panel.json";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// What a client read: the bytes, and where each receive call ended.
struct Reads {
    std::string bytes;
    std::vector<std::size_t> ends;

    std::vector<std::size_t> Sizes() const {
        std::vector<std::size_t> sizes;
        std::size_t start = 0;
        for (std::size_t end : ends) {
            sizes.push_back(end - start);
            start = end;
        }
        return sizes;
    }
};

Reads ReadUntil(TestClient& client, std::size_t total, int timeoutMs = 10000) {
    Reads reads;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (reads.bytes.size() < total && std::chrono::steady_clock::now() < deadline) {
        const std::optional<std::string> block = client.ReceiveBlock(200);
        if (!block) {
            continue;
        }
        reads.bytes += *block;
        reads.ends.push_back(reads.bytes.size());
    }
    return reads;
}

// A file for --file whose one 161 packet is several segments long.
std::string Blob(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

// The simulator with one data connection that has asked for the panel list: what comes back is
// the list and then the --file packet, two messages whose bytes the test knows.
struct ListAndFile {
    explicit ListAndFile(const std::vector<std::string>& options) {
        WriteFileBytes(dir / "blob.bin", blob);
        std::vector<std::string> args{"--port",  "0",   "--heartbeat", "0",
                                      "--panel", kDemo, "--file",      (dir / "blob.bin").string()};
        args.insert(args.end(), options.begin(), options.end());
        sim = std::make_unique<SimProcess>(args);
        list = sim::PanelListMessage({"Demo"});
        const std::vector<std::string> packets = sim::FilePackets(blob, "blob.bin");
        EXPECT_EQ(packets.size(), 1u);
        packet = packets.at(0);
    }

    TempDir dir;
    std::string blob = Blob(5000);
    std::unique_ptr<SimProcess> sim;
    std::string list;
    std::string packet;
};

// Where the simulator's writes start in the stream, for each way of sending.
struct ShapeCase {
    const char* name;
    std::vector<std::string> options;
    bool coalesced;       // the list and the packet are one write
    std::size_t segment;  // 0: writes go whole
    bool onePerMessage;   // every receive is exactly one message
    bool fullSegments;    // most receives are exactly one segment
};

void PrintTo(const ShapeCase& c, std::ostream* out) {
    *out << c.name;
}

class SimSendShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(SimSendShapes, ReceivesEndOnlyWhereTheSimulatorCutTheStream) {
    const ShapeCase& c = GetParam();
    ListAndFile session(c.options);
    ASSERT_TRUE(session.sim->ReadPorts());
    TestClient data;
    ASSERT_TRUE(data.Connect(session.sim->dataPort));
    data.Send(PanelCommand(128, "Get panels name"));
    const std::string expected = session.list + session.packet;
    const Reads reads = ReadUntil(data, expected.size());
    ASSERT_EQ(reads.bytes, expected);

    // Where each write starts: a receive can join writes or cut a write only where the
    // simulator cut it, never in the middle of a piece.
    const std::vector<std::size_t> writeStarts =
        c.coalesced ? std::vector<std::size_t>{0}
                    : std::vector<std::size_t>{0, session.list.size()};
    for (std::size_t end : reads.ends) {
        const std::size_t start =
            *std::prev(std::upper_bound(writeStarts.begin(), writeStarts.end(), end - 1));
        const bool writeEnd =
            end == expected.size() ||
            std::find(writeStarts.begin(), writeStarts.end(), end) != writeStarts.end();
        EXPECT_TRUE(writeEnd || (c.segment > 0 && (end - start) % c.segment == 0))
            << "a receive ended at byte " << end;
    }
    const std::vector<std::size_t> sizes = reads.Sizes();
    if (c.onePerMessage) {
        EXPECT_EQ(sizes, (std::vector<std::size_t>{session.list.size(), session.packet.size()}));
    }
    if (c.coalesced) {
        // The first receive already holds the start of the second message.
        EXPECT_GT(sizes.at(0), session.list.size());
    }
    if (c.fullSegments) {
        const auto full = std::count(sizes.begin(), sizes.end(), c.segment);
        const std::size_t pieces = session.packet.size() / c.segment;
        EXPECT_GE(static_cast<std::size_t>(full) * 2, pieces)
            << "segments of " << c.segment << " bytes did not arrive on their own";
    }
    EXPECT_EQ(session.sim->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Options, SimSendShapes,
    ::testing::Values(
        ShapeCase{"OneMessagePerWrite", {"--packet-gap", "100"}, false, 0, true, false},
        ShapeCase{
            "Segmented", {"--segment", "1000", "--segment-gap", "20"}, false, 1000, false, true},
        ShapeCase{"SegmentedWithoutGaps", {"--segment", "700"}, false, 700, false, false},
        ShapeCase{"Coalesced", {"--coalesce"}, true, 0, false, false},
        ShapeCase{"CoalescedAndSegmented",
                  {"--coalesce", "--segment", "500", "--segment-gap", "20"},
                  true,
                  500,
                  false,
                  true}),
    [](const ::testing::TestParamInfo<ShapeCase>& param) { return param.param.name; });

TEST(SimNetworkOptions, BadValuesAreRefusedClearly) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"--segment", "0"}, {"--segment: \"0\" is not a number of bytes (1 to 1048576)"}},
        {{"--segment", "12k"}, {"--segment: \"12k\" is not a number of bytes"}},
        {{"--segment", "2000000"}, {"--segment: \"2000000\""}},
        {{"--segment"}, {"--segment needs a value"}},
        {{"--segment", "100", "--segment-gap", "-1"},
         {"--segment-gap: \"-1\" is not a number of milliseconds"}},
        {{"--segment-gap", "5"}, {"--segment-gap: only with --segment"}},
        {{"--coalesce", "yes"}, {"unexpected argument \"yes\""}},
        {{"--announce-port", "0"}, {"--announce-port: \"0\" is not a port number (1 to 65535)"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--port", "0", "--panel", kDemo};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SimProcess sim(args);
        std::string errors;
        EXPECT_EQ(sim.WaitForExit(errors), 2) << c.args[0];
        for (const std::string& part : c.expected) {
            EXPECT_TRUE(Contains(errors, part)) << errors;
        }
    }
}

std::string Announcement() {
    return PanelCommand(0, "[PlexaIp: 1 [127.0.0.1] ,Far:Stage,PanIdx:0,Name:]");
}

// The way the panel's end-to-end tests reach the data port: the discovery answer names the
// relay, and the relay carries both directions.
TEST(FaultRelay, SitsInFrontOfTheAnnouncedDataPort) {
    FaultProxy proxy;
    ASSERT_GT(proxy.Port(), 0);
    ListAndFile session(
        {"--announce-port", std::to_string(proxy.Port()), "--share-folder", "D:\\Rec"});
    ASSERT_TRUE(session.sim->ReadPorts());
    proxy.SetTargetPort(session.sim->dataPort);

    TestClient discovery;
    ASSERT_TRUE(discovery.Connect(session.sim->discoveryPort));
    discovery.Send(Announcement());
    const std::optional<std::string> answer = discovery.NextMessage();
    ASSERT_TRUE(answer);
    EXPECT_EQ(net::GetTagInt(*answer, "[Port:", "]"), proxy.Port());
    EXPECT_EQ(net::GetTagText(*answer, "[[ShareFolder:", "]]"), "D:\\Rec");

    TestClient data;
    ASSERT_TRUE(data.Connect(proxy.Port()));
    const std::string request = PanelCommand(128, "Get panels name");
    data.Send(request);
    const std::string expected = session.list + session.packet;
    EXPECT_EQ(ReadUntil(data, expected.size()).bytes, expected);
    EXPECT_EQ(proxy.BytesToServer(), request.size());
    EXPECT_EQ(proxy.Connections(), 1u);
    EXPECT_TRUE(session.sim->WaitForLine([](const std::string& line) {
        return Contains(line, "\"number\":128") && Contains(line, "\"data\"");
    }));
}

struct RelayCase {
    const char* name;
    FaultPlan plan;
    std::size_t piece;  // > 0: receives end on multiples of this, counted from the first byte
    std::size_t minPieces;
};

void PrintTo(const RelayCase& c, std::ostream* out) {
    *out << c.name;
}

class FaultRelayCuts : public ::testing::TestWithParam<RelayCase> {};

TEST_P(FaultRelayCuts, DeliversEveryByteInTheCutsItWasAskedFor) {
    const RelayCase& c = GetParam();
    FaultProxy proxy(0, c.plan);
    // No gaps in the simulator: its two messages reach the relay as one burst.
    ListAndFile session({"--packet-gap", "0"});
    ASSERT_TRUE(session.sim->ReadPorts());
    proxy.SetTargetPort(session.sim->dataPort);
    TestClient data;
    ASSERT_TRUE(data.Connect(proxy.Port()));
    data.Send(PanelCommand(128, "Get panels name"));
    const std::string expected = session.list + session.packet;
    const Reads reads = ReadUntil(data, expected.size());
    ASSERT_EQ(reads.bytes, expected);
    EXPECT_GE(proxy.PiecesToClient(), c.minPieces);
    EXPECT_EQ(proxy.BytesToClient(), expected.size());
    if (c.piece > 0) {
        for (std::size_t end : reads.ends) {
            EXPECT_TRUE(end == expected.size() || end % c.piece == 0) << "receive ended at " << end;
        }
        EXPECT_LE(proxy.LargestPieceToClient(), c.piece);
    }
}

FaultPlan Plan(std::size_t pieceBytes, int pieceCount, std::size_t randomMax, int gapMs,
               int quietMs) {
    FaultPlan plan;
    plan.pieceBytes = pieceBytes;
    plan.pieceCount = pieceCount;
    plan.randomPieceMax = randomMax;
    plan.seed = 7;
    plan.pieceGapMs = gapMs;
    plan.coalesceQuietMs = quietMs;
    return plan;
}

INSTANTIATE_TEST_SUITE_P(
    Plans, FaultRelayCuts,
    ::testing::Values(RelayCase{"FixedPiecesOfACoalescedBlock", Plan(700, 0, 0, 15, 150), 700, 8},
                      RelayCase{"ThreeEqualPieces", Plan(0, 3, 0, 10, 150), 0, 3},
                      RelayCase{"RandomPieces", Plan(0, 0, 40, 0, 0), 0, 5000 / 40},
                      RelayCase{"Untouched", Plan(0, 0, 0, 0, 0), 0, 1}),
    [](const ::testing::TestParamInfo<RelayCase>& param) { return param.param.name; });

TEST(FaultRelay, CutsTheConnectionAfterTheGivenBytesAndStopsCleanly) {
    FaultPlan plan;
    plan.cutAfterBytes = 100;
    auto proxy = std::make_unique<FaultProxy>(0, plan);
    ListAndFile session({});
    ASSERT_TRUE(session.sim->ReadPorts());
    proxy->SetTargetPort(session.sim->dataPort);

    TestClient cut;
    ASSERT_TRUE(cut.Connect(proxy->Port()));
    cut.Send(PanelCommand(128, "Get panels name"));
    const std::string expected = session.list + session.packet;
    EXPECT_EQ(ReadUntil(cut, 100).bytes, expected.substr(0, 100));
    EXPECT_TRUE(cut.WaitClosed());
    EXPECT_EQ(proxy->Cuts(), 1u);
    EXPECT_TRUE(session.sim->WaitForLine([](const std::string& line) {
        return Contains(line, "\"disconnected\"") && Contains(line, "\"data\"");
    }));

    // A relay going away closes what it still carries.
    proxy->SetPlan({});
    TestClient open;
    ASSERT_TRUE(open.Connect(proxy->Port()));
    open.Send(PanelCommand(128, "Get panels name"));
    EXPECT_EQ(ReadUntil(open, expected.size()).bytes, expected);
    proxy.reset();
    EXPECT_TRUE(open.WaitClosed());
}

}  // namespace
}  // namespace velmora::test
