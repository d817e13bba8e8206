// The main window against velmora-sim over a network that cuts, joins and delays the server's
// messages: the fault relay sits on the data connection (the simulator names it in its discovery
// answer), and whatever the relay does, every message must take effect as if it had come whole.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/SimSession.h"
#include "net/ByteStream.h"
#include "net/CommandText.h"
#include "panel/ItemStateStream.h"
#include "panel/PanelReader.h"
#include "panel/PanelWriter.h"
#include "schedule/ScheduleModel.h"
#include "sim/PanelJson.h"
#include "sim/ServerMessages.h"
#include "support/BigPanelJson.h"
#include "support/FaultProxy.h"

namespace velmora {
namespace {

using test::FaultPlan;
using test::FaultProxy;
using test::WaitUntil;

// Bytes that no two offsets of a packet share in the same way, so a misplaced piece shows.
std::string FileBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
    }
    return bytes;
}

// The window, velmora-sim and (unless the run is direct) the relay in front of the data port.
class RelayedSession : public test::SimSession {
protected:
    void SetUp() override {
        test::WriteFileBytes(files / "big.json", test::BigPanelJson(65));
        std::string error;
        const auto big = sim::LoadPanelJson(QString::fromStdString(bigPanel()), error);
        ASSERT_TRUE(big) << error;
        bigDescription = panel::WritePanel(big->model);
        // What the panel shows when the description arrives whole, written out again so that
        // two models compare as bytes.
        panel::PanelModel whole;
        whole.stationName = "Stage left";
        net::ByteStream stream(bigDescription);
        panel::ReadPanel(stream, whole);
        bigShown = panel::WritePanel(whole);
    }

    std::string bigPanel() const { return (files / "big.json").string(); }

    // Starts the simulator with `simArgs` after the common ones, the relay with `plan` (none: the
    // window talks to the simulator directly) and the window asking for `panelName`. With
    // `discoveryPlan` a second relay sits on the discovery connection.
    void Start(const std::string& panelName, const std::vector<std::string>& simArgs,
               const std::optional<FaultPlan>& plan,
               const std::optional<FaultPlan>& discoveryPlan = std::nullopt) {
        platform::PathMap::SetDriveRoot(drives.path().string());
        std::filesystem::create_directories(drives / "C" / "Orvantis");
        PanelSettings settings;
        settings.m_ServerIp = "127.0.0.1";
        settings.m_PanelName = panelName;
        settings.m_FarName = "Stage left";
        settings.m_StationIndex = 3;
        settings.m_AlwaysOnTop = false;
        settings.m_WindowRect = {0, 0, 1000, 600};
        ASSERT_TRUE(SaveSettingsFile((drives / "C" / "Orvantis" / "Panel.vlx").string(), settings));

        std::vector<std::string> args{
            "--port",   "0",       "--panel",
            bigPanel(), "--panel", std::string(VELMORA_EXAMPLES_DIR) + "/demo-panel.json"};
        if (plan) {
            proxy = std::make_unique<FaultProxy>(0, *plan);
            ASSERT_GT(proxy->Port(), 0);
            args.insert(args.end(), {"--announce-port", std::to_string(proxy->Port())});
        }
        args.insert(args.end(), simArgs.begin(), simArgs.end());
        sim = std::make_unique<test::SimProcess>(args);
        ASSERT_TRUE(sim->ReadPorts());
        if (proxy) {
            proxy->SetTargetPort(sim->dataPort);
        }
        if (discoveryPlan) {
            discoveryProxy = std::make_unique<FaultProxy>(sim->discoveryPort, *discoveryPlan);
            ASSERT_GT(discoveryProxy->Port(), 0);
        }
        dlg = std::make_unique<CQuilloDlg>(test::TestDialogConfig(DiscoveryPort()));
    }

    int DataPort() const { return proxy ? proxy->Port() : sim->dataPort; }
    int DiscoveryPort() const {
        return discoveryProxy ? discoveryProxy->Port() : sim->discoveryPort;
    }

    // Announces the station and waits until a panel of `pages` pages has arrived on the data
    // connection.
    void ReachPanel(std::size_t pages) {
        net::CNetConnection& connection = dlg->Connection();
        ASSERT_TRUE(WaitUntil([&] {
            return connection.State() == net::LinkState::Connected &&
                   connection.Port() == DiscoveryPort();
        }));
        dlg->Timers().Fire(11);
        ASSERT_TRUE(SimLogs("PlexaIp:"));
        ASSERT_TRUE(WaitUntil([&] {
            return connection.State() == net::LinkState::Connected &&
                   connection.Port() == DataPort();
        }));
        ASSERT_TRUE(WaitUntil([&] { return PageCount() == pages; }));
    }

    std::string ShownDescription() { return panel::WritePanel(dlg->PanelModel()); }

    std::optional<panel::ItemState> StateOf(const std::string& name) {
        for (const panel::ItemState& state : dlg->Commands().ItemStates()) {
            if (state.name == name) {
                return state;
            }
        }
        return std::nullopt;
    }

    std::filesystem::path StoredImage(const std::string& name) const {
        return drives / "C" / "Orvantis" / "Panel Image" / name;
    }

    bool ImageStored(const std::string& name, const std::string& bytes) {
        return WaitUntil([&] {
            const std::filesystem::path path = StoredImage(name);
            std::error_code error;
            return std::filesystem::file_size(path, error) == bytes.size() &&
                   test::ReadFileBytes(path) == bytes;
        });
    }

    test::TempDir files;
    std::string bigDescription;  // as the server sends it
    std::string bigShown;        // as the panel holds it
    std::unique_ptr<FaultProxy> proxy;
    std::unique_ptr<FaultProxy> discoveryProxy;
};

using NetworkFaults = RelayedSession;

TEST_F(NetworkFaults, DescriptionIn1448ByteSegments1msApartIsApplied) {
    FaultPlan plan;
    plan.pieceBytes = 1448;
    plan.pieceGapMs = 1;
    ASSERT_NO_FATAL_FAILURE(Start("Big", {"--packet-gap", "5"}, plan));
    ASSERT_NO_FATAL_FAILURE(ReachPanel(3));
    EXPECT_TRUE(ShownDescription() == bigShown) << "the description shown is not the one sent";
    EXPECT_LE(proxy->LargestPieceToClient(), 1448u);
    EXPECT_GE(proxy->PiecesToClient(), bigDescription.size() / 1448);
}

TEST_F(NetworkFaults, DescriptionInThreePacketsCoalescedIntoOneBlockIsApplied) {
    const std::vector<std::string> packets = sim::PanelPackets(bigDescription);
    ASSERT_EQ(packets.size(), 3u);
    std::size_t all = 0;
    for (const std::string& packet : packets) {
        all += packet.size();
    }
    FaultPlan plan;
    plan.coalesceQuietMs = 150;
    ASSERT_NO_FATAL_FAILURE(Start("Big", {"--packet-gap", "5"}, plan));
    ASSERT_NO_FATAL_FAILURE(ReachPanel(3));
    EXPECT_TRUE(ShownDescription() == bigShown) << "the description shown is not the one sent";
    // The three packets reached the panel's socket in one send.
    EXPECT_GE(proxy->LargestPieceToClient(), all);
}

TEST_F(NetworkFaults, ThreeIdentityRequestsInOneSegmentGetThreeAnswers) {
    FaultPlan plan;
    plan.coalesceQuietMs = 150;
    // No heartbeat that could join the requests in the relay.
    ASSERT_NO_FATAL_FAILURE(Start("Demo", {"--packet-gap", "5", "--heartbeat", "0"}, plan));
    ASSERT_NO_FATAL_FAILURE(ReachPanel(4));
    const std::size_t before = proxy->PiecesToClient();
    sim->WriteStdin("identify\nidentify\nidentify\n");
    for (int answer = 1; answer <= 3; ++answer) {
        ASSERT_TRUE(SimLogsAll({"\"number\":127", "\"text\":\"[Demo]\""}))
            << "answer " << answer << " of 3";
    }
    const std::vector<std::size_t> pieces = proxy->PieceSizes();
    ASSERT_GT(pieces.size(), before);
    EXPECT_EQ(pieces[before], 3 * net::ComposeCommand(131, "").size())
        << "the three requests did not reach the panel in one send";
}

TEST_F(NetworkFaults, FileSplitInThreeSegmentsIsWritten) {
    const std::string bytes = FileBytes(20000);
    test::WriteFileBytes(files / "split.bin", bytes);
    FaultPlan plan;
    plan.coalesceQuietMs = 100;
    plan.pieceCount = 3;
    plan.pieceGapMs = 5;
    ASSERT_NO_FATAL_FAILURE(Start("Demo", {"--packet-gap", "5"}, plan));
    ASSERT_NO_FATAL_FAILURE(ReachPanel(4));
    const std::size_t before = proxy->PiecesToClient();
    sim->WriteStdin("file " + (files / "split.bin").string() + "\n");
    EXPECT_TRUE(ImageStored("split.bin", bytes));
    EXPECT_GE(proxy->PiecesToClient(), before + 3);
}

TEST_F(NetworkFaults, StatesSplitInTwoApplyEveryRecord) {
    FaultPlan plan;
    plan.coalesceQuietMs = 100;
    plan.pieceCount = 2;
    plan.pieceGapMs = 5;
    ASSERT_NO_FATAL_FAILURE(Start("Demo", {"--packet-gap", "5"}, plan));
    ASSERT_NO_FATAL_FAILURE(ReachPanel(4));
    std::string line = "states";
    for (int i = 0; i < 24; ++i) {
        line += " \"State " + std::to_string(i) + "\"=" + std::to_string(i * 3) + ",7:text" +
                std::to_string(i);
    }
    sim->WriteStdin(line + "\n");
    ASSERT_TRUE(WaitUntil([&] { return StateOf("State 23").has_value(); }));
    for (int i = 0; i < 24; ++i) {
        const std::optional<panel::ItemState> state = StateOf("State " + std::to_string(i));
        ASSERT_TRUE(state) << "record " << i << " was lost";
        EXPECT_EQ(state->x, static_cast<float>(i * 3));
        EXPECT_EQ(state->y, 7.0f);
        EXPECT_EQ(state->text, "text" + std::to_string(i));
    }
}

// The discovery answer has no framing: its pieces must still make one answer, the data port
// never taken from half its digits nor without the share folder that follows it. The pieces
// come further apart than the quiet time after which unframed bytes are handed over.
TEST_F(NetworkFaults, DiscoveryAnswerInFourPiecesNamesPortAndShareFolder) {
    FaultPlan plan;
    plan.pieceCount = 4;
    plan.pieceGapMs = 3 * net::NetTimings{}.messageQuietMs;
    ASSERT_NO_FATAL_FAILURE(
        Start("Demo", {"--packet-gap", "5", "--share-folder", "D:\\Rec"}, std::nullopt, plan));
    ASSERT_NO_FATAL_FAILURE(ReachPanel(4));
    EXPECT_EQ(dlg->Commands().ShareFolder(), "D:\\Rec");
    EXPECT_GE(discoveryProxy->PiecesToClient(), 4u);
}

// Everything the server's messages leave behind in the panel.
struct PanelState {
    std::string description;
    std::string states;
    std::int32_t appearance[6] = {};
    std::string schedules;
    std::string file;
    std::string panelNames;
};

// Field by field, with sizes rather than the bytes (a description is tens of kilobytes).
void ExpectSameState(const PanelState& got, const PanelState& want) {
    auto same = [](const char* what, const std::string& a, const std::string& b) {
        EXPECT_TRUE(a == b) << what << " differs: " << a.size() << " bytes, expected " << b.size();
    };
    same("the description", got.description, want.description);
    same("the item states", got.states, want.states);
    same("the schedules", got.schedules, want.schedules);
    same("the stored file", got.file, want.file);
    EXPECT_EQ(got.panelNames, want.panelNames);
    EXPECT_TRUE(std::equal(std::begin(got.appearance), std::end(got.appearance),
                           std::begin(want.appearance)))
        << "the window appearance differs";
}

// A fixed conversation of the server, played after the handshake (which already brought the
// list, 128, and the description, 160 packets): states (130), a window appearance (151), a file
// in three packets (161), schedules (158), more states, and an identity request (131), which the
// panel answers and the server follows with the description again.
class RecordedConversation : public RelayedSession {
protected:
    void SetUp() override {
        RelayedSession::SetUp();
        test::WriteFileBytes(files / "show.bin", fileBytes);
        test::WriteFileBytes(files / "schedule.json",
                             R"({"rows": [{"name": "Stage", "items": [
                                 {"start": "2026-03-04 09:05", "caption": "Doors"},
                                 {"start": "2026-03-04 19:30", "caption": "Curtain"}]}]})");
        std::string states = "states";
        for (int i = 0; i < 20; ++i) {
            states += " \"Item 0-" + std::to_string(i) + "\"=" + std::to_string(i) +
                      ":\"(RGB:000,255,000,255)\"";
        }
        script = {
            states,
            "appearance 1 200 10 20 300 400",
            "file " + (files / "show.bin").string(),
            "schedule " + (files / "schedule.json").string(),
            "states \"Item 0-3\"=75 Extra=3,4:late",
            "identify",
        };
    }

    // Plays the conversation and waits until its last message has taken effect.
    PanelState Play() {
        PanelState state;
        [&] {
            ASSERT_NO_FATAL_FAILURE(ReachPanel(3));
            for (const std::string& line : script) {
                sim->WriteStdin(line + "\n");
            }
            // The answer to the identity request and the description that follows it.
            ASSERT_TRUE(SimLogsAll({"\"number\":127", "\"text\":\"[Big]\""}));
            ASSERT_TRUE(SimLogsAll({"\"event\":\"sent\"", "\"what\":\"panel\""}));
            // Messages take effect in order: once this one has, all before it have.
            sim->WriteStdin("states Done=1\n");
            ASSERT_TRUE(WaitUntil([&] { return StateOf("Done").has_value(); }));
        }();
        state.description = ShownDescription();
        state.states = panel::WriteItemStates(dlg->Commands().ItemStates());
        const AppearanceRequest appearance = dlg->Commands().Appearance();
        const std::int32_t fields[6] = {appearance.showCmd,    appearance.alpha,
                                        appearance.rect.left,  appearance.rect.top,
                                        appearance.rect.right, appearance.rect.bottom};
        std::copy(std::begin(fields), std::end(fields), std::begin(state.appearance));
        state.schedules = schedule::WriteScheduleRows(dlg->Commands().Schedules());
        state.file = test::ReadFileBytes(StoredImage("show.bin"));
        state.panelNames = dlg->Commands().PanelNames();
        return state;
    }

    // Ends the session so that the next one starts afresh.
    void Finish() {
        dlg.reset();
        proxy.reset();
        sim->Stop();
        sim.reset();
        std::filesystem::remove_all(drives / "C" / "Orvantis" / "Panel Image");
    }

    std::string fileBytes = FileBytes(70000);
    std::vector<std::string> script;
};

TEST_F(RecordedConversation, EndsInTheSameStateThroughRandomSplitsAsPlayedDirectly) {
    // Directly: one message per send, a gap after each.
    ASSERT_NO_FATAL_FAILURE(Start("Big", {"--packet-gap", "5"}, std::nullopt));
    const PanelState direct = Play();
    if (HasFatalFailure()) {
        return;
    }
    Finish();
    // What the conversation must have left, so that an empty state cannot match an empty one.
    EXPECT_TRUE(direct.description == bigShown);
    EXPECT_EQ(direct.file, fileBytes);
    EXPECT_EQ(direct.appearance[1], 200);
    EXPECT_NE(direct.schedules.find("Curtain"), std::string::npos);
    EXPECT_NE(direct.states.find("late"), std::string::npos);

    // Through the relay: the simulator joins what it has queued, and the relay cuts the stream
    // at random places (and joins again where it coalesces).
    struct Split {
        std::uint32_t seed;
        std::size_t randomPieceMax;
        int pieceGapMs;
        int coalesceQuietMs;
    };
    const Split splits[] = {
        {11, 16, 0, 0},
        {12, 1448, 1, 0},
        {13, 9000, 0, 40},
        {14, 40000, 2, 0},
    };
    for (const Split& split : splits) {
        SCOPED_TRACE("seed " + std::to_string(split.seed));
        FaultPlan plan;
        plan.seed = split.seed;
        plan.randomPieceMax = split.randomPieceMax;
        plan.pieceGapMs = split.pieceGapMs;
        plan.coalesceQuietMs = split.coalesceQuietMs;
        ASSERT_NO_FATAL_FAILURE(Start("Big", {"--coalesce"}, plan));
        const PanelState relayed = Play();
        if (HasFatalFailure()) {
            return;
        }
        ExpectSameState(relayed, direct);
        EXPECT_GT(proxy->PiecesToClient(), 2 * bigDescription.size() / split.randomPieceMax);
        Finish();
    }
}

}  // namespace
}  // namespace velmora
