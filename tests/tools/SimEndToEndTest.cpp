// velmora-sim as the panel meets it: a child process on ports the system chooses, reached over
// loopback TCP with the project's own framing, and stopped at the end of each test.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>

#include "net/ByteStream.h"
#include "net/CommandText.h"
#include "net/ControlValueRecord.h"
#include "net/MessageAssembler.h"
#include "net/ReceivedMessage.h"
#include "net/TagText.h"
#include "panel/ItemStateStream.h"
#include "panel/PanelWriter.h"
#include "schedule/ScheduleModel.h"
#include "sim/PanelJson.h"
#include "support/BigPanelJson.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

namespace velmora::test {
namespace {

// Paths joined at compile time with the examples folder that the build defines.
const std::string kDemo = VELMORA_EXAMPLES_DIR "/demo-panel.json";
const std::string kLogo = VELMORA_EXAMPLES_DIR "/logo.png";

// The bytes the simulator should send for a panel file: the same file loaded here and written with
// the panel writer. When it cannot be loaded, the failed expectation carries the loader's error
// and the result is empty.
std::string ExpectedDescription(const std::string& file) {
    std::string error;
    const auto definition = sim::LoadPanelJson(QString::fromStdString(file), error);
    EXPECT_TRUE(definition) << error;
    return definition ? panel::WritePanel(definition->model) : std::string();
}

// The command number from the message head, as the panel reads it.
int CommandOf(const std::string& message) {
    return net::ReceivedCommandNumber(net::MessageHead(message));
}

// Copies the sized payload out of the message, because the view that FindSizedPayload returns
// points into `message`.
std::string PayloadOf(const std::string& message) {
    return std::string(net::FindSizedPayload(message).bytes);
}

// Takes packets as the panel does until the transfer is complete: the receiver's assembler cuts
// them out of the byte stream (one receive may hold part of a packet or several), and the tags
// come from each packet's head. The bytes, or nothing when the transfer never completes.
std::optional<std::string> ReceiveTransfer(TestClient& client, int command, int* packets,
                                           std::string* fileName = nullptr) {
    // One assembler for the whole transfer, so a packet split across two receives is joined and
    // bytes that arrive early stay pending.
    net::MessageAssembler assembler;
    std::deque<std::string> messages;
    // Each whole message the assembler cuts out is queued in order. The second argument is not
    // used.
    const auto keep = [&](std::string_view message, std::uint64_t) {
        messages.emplace_back(message);
    };
    std::string bytes;
    std::int64_t total = 0;
    // Bounded at 100 packets, so a transfer that never ends returns nothing instead of hanging.
    for (int n = 1; n <= 100; ++n) {
        // Receives until at least one whole message is queued. A failed receive, or a block the
        // assembler rejects, ends the transfer with nothing.
        while (messages.empty()) {
            const std::optional<std::string> block = client.ReceiveBlock();
            if (!block || !assembler.Feed(*block, 0, keep)) {
                return std::nullopt;
            }
        }
        const std::string message = std::move(messages.front());
        messages.pop_front();
        EXPECT_LE(message.size(), net::kMaxBlock);
        const std::string_view head = net::MessageHead(message);
        EXPECT_EQ(net::ReceivedCommandNumber(head), command);
        // Each head carries the total packet count and this packet's number, counted from 1.
        const int packs = net::GetTagInt(head, "[packs:", "]");
        const int pack = net::GetTagInt(head, "[pack:", "]");
        EXPECT_EQ(pack, n) << "the packets arrive whole and in order";
        if (fileName != nullptr) {
            *fileName = net::GetTagText(head, "[fn:", "]");
        }
        const net::SizedPayload payload = net::FindSizedPayload(message);
        // Each packet must hold exactly the payload size it announces.
        EXPECT_EQ(payload.bytes.size(), static_cast<std::size_t>(payload.announced));
        total += payload.announced;
        bytes += payload.bytes;
        // Done on the last packet once every announced byte has arrived. For example, with packs:3
        // and payloads of 4000, 4000 and 1200 bytes, it ends at pack 3 with 9200 bytes.
        if (pack == packs && static_cast<std::int64_t>(bytes.size()) == total) {
            EXPECT_TRUE(messages.empty()) << "nothing follows the last packet";
            EXPECT_EQ(assembler.Pending(), 0u) << "nothing follows the last packet";
            *packets = n;
            return bytes;
        }
    }
    return std::nullopt;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Runs one control line and returns the answer line.
std::string Control(TestClient& control, const std::string& line) {
    // The control port answers each command line with one line of its own.
    control.Send(line + "\n");
    std::string answer;
    // Collects blocks until a newline arrives. If the connection closes first, whatever partial
    // text arrived is returned.
    while (!Contains(answer, "\n")) {
        const std::optional<std::string> block = control.ReceiveBlock();
        if (!block) {
            break;
        }
        answer += *block;
    }
    return answer;
}

TEST(SimEndToEnd, HandshakeAndAPanelInSeveralPackets) {
    TempDir dir;
    // A generated panel with 60 of whatever BigPanelJson repeats, big enough that its description
    // needs at least three packets (checked below).
    WriteFileBytes(dir / "big.json", test::BigPanelJson(60));
    const std::string big = (dir / "big.json").string();
    // No gap between the packets: the receiver cuts them out of the stream however they arrive.
    SimProcess sim({"--port", "0", "--heartbeat", "0", "--panel", big, "--panel", kDemo,
                    "--share-folder", "D:\\Rec", "--packet-gap", "0"});
    // Reads the ports the simulator chose before anything connects to them.
    ASSERT_TRUE(sim.ReadPorts());

    TestClient discovery;
    ASSERT_TRUE(discovery.Connect(sim.discoveryPort));
    // The discovery exchange: "e" first, then the panel's announcement. The answer names the data
    // port and the share folder given on the command line.
    discovery.Send("e");
    discovery.Send(PanelCommand(0, "[PlexaIp: 1 [127.0.0.1] ,Far:Stage,PanIdx:0,Name:]"));
    const std::optional<std::string> answer = discovery.ReceiveBlock();
    ASSERT_TRUE(answer);
    EXPECT_EQ(net::GetTagInt(*answer, "[Port:", "]"), sim.dataPort);
    EXPECT_EQ(net::GetTagText(*answer, "[[ShareFolder:", "]]"), "D:\\Rec");

    TestClient data;
    ASSERT_TRUE(data.Connect(sim.dataPort));
    // Command 128 lists the panels in the order of the --panel options, each with a two-digit
    // number.
    data.Send(PanelCommand(128, "Get panels name"));
    const std::optional<std::string> list = data.NextMessage();
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, "Cmd:128:[|Big 01|][|Demo 02|] *E-EB");

    // The panel asks with the list entry as it shows it.
    data.Send(PanelCommand(127, "[Big 01][Loaded:]"));
    int packets = 0;
    // The description comes back as command 160 transfers.
    const std::optional<std::string> description = ReceiveTransfer(data, 160, &packets);
    ASSERT_TRUE(description);
    EXPECT_GE(packets, 3);
    // The received bytes must match what the panel writer makes from the same file.
    EXPECT_EQ(*description, ExpectedDescription(big));

    // And by its plain name, with nothing else in between.
    data.Send(PanelCommand(127, "[Demo]"));
    const std::optional<std::string> demo = ReceiveTransfer(data, 160, &packets);
    ASSERT_TRUE(demo);
    EXPECT_EQ(*demo, ExpectedDescription(kDemo));

    // The simulator's log must hold a line that names both "keepalive" and "discovery".
    EXPECT_TRUE(sim.WaitForLine([](const std::string& l) {
        return Contains(l, "\"keepalive\"") && Contains(l, "\"discovery\"");
    }));
    // A clean stop exits with status 0.
    EXPECT_EQ(sim.Stop(), 0);
}

TEST(SimEndToEnd, ScriptedPushesArriveInTheirFraming) {
    TempDir dir;
    // Each byte depends on its position (i * 13, cut to a char), so a chunk that is lost, repeated
    // or out of place changes the bytes the loop below compares.
    std::string large(80000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) {
        large[i] = static_cast<char>(i * 13);
    }
    WriteFileBytes(dir / "large.bin", large);
    WriteFileBytes(dir / "schedule.json",
                   R"({"rows": [{"name": "Stage", "items": [{"start": "2026-03-04 09:05",
                       "caption": "Doors"}]}]})");
    // With --control 0 the simulator also opens a control port, chosen by the system.
    SimProcess sim({"--port", "0", "--heartbeat", "0", "--control", "0", "--panel", kDemo});
    ASSERT_TRUE(sim.ReadPorts());
    ASSERT_GT(sim.controlPort, 0);

    TestClient data;
    ASSERT_TRUE(data.Connect(sim.dataPort));
    data.Send(PanelCommand(128, "Get panels name"));
    ASSERT_EQ(data.NextMessage(), "Cmd:128:[|Demo 01|] *E-EB");

    TestClient control;
    ASSERT_TRUE(control.Connect(sim.controlPort));

    // Two states in one line: a text state for Ready and a value for Fader 1. They are pushed as
    // one command 130 that holds both items in the same order.
    EXPECT_TRUE(
        Contains(Control(control, "states Ready=1:(RGB:255,000,000,255) \"Fader 1=50\""), "ok"));
    std::optional<std::string> message = data.NextMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(CommandOf(*message), 130);
    net::ByteStream states(PayloadOf(*message));
    const std::vector<panel::ItemState> read = panel::ReadItemStates(states);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "Ready");
    EXPECT_EQ(read[0].text, "(RGB:255,000,000,255)");
    EXPECT_EQ(read[1].name, "Fader 1");
    EXPECT_EQ(read[1].x, 50.0f);

    // The six numbers of the appearance command are pushed as six int32 values, in the order
    // given.
    EXPECT_TRUE(Contains(Control(control, "appearance 3 200 10 20 300 400"), "ok"));
    message = data.NextMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(CommandOf(*message), 151);
    net::ByteStream appearance(PayloadOf(*message));
    std::int32_t fields[6] = {};
    for (std::int32_t& f : fields) {
        EXPECT_TRUE(appearance.ReadInt32(f));
    }
    EXPECT_EQ(fields[0], 3);
    EXPECT_EQ(fields[1], 200);
    EXPECT_EQ(fields[2], 10);
    EXPECT_EQ(fields[5], 400);

    // Both files go through the same checks: the picture from the examples folder and the
    // generated 80000-byte file.
    for (const auto& [path, name, bytes] :
         {std::tuple{kLogo, std::string("logo.png"), ReadFileBytes(kLogo)},
          std::tuple{(dir / "large.bin").string(), std::string("large.bin"), large}}) {
        EXPECT_TRUE(Contains(Control(control, "file " + path), "ok"));
        std::string got;
        std::int64_t total = 0;
        // Reads command 161 packets until the packet number reaches the packet count. Every packet
        // must name the file and fit in one block.
        for (;;) {
            message = data.NextMessage();
            ASSERT_TRUE(message);
            const std::string_view head = net::MessageHead(*message);
            ASSERT_EQ(net::ReceivedCommandNumber(head), 161);
            EXPECT_LE(message->size(), net::kMaxBlock);
            EXPECT_EQ(net::GetTagText(head, "[fn:", "]"), name);
            total += net::FindSizedPayload(*message).announced;
            got += PayloadOf(*message);
            if (net::GetTagInt(head, "[pack:", "]") == net::GetTagInt(head, "[packs:", "]")) {
                break;
            }
        }
        // The announced sizes must add up to the file's size, and the joined payloads must equal
        // its bytes.
        EXPECT_EQ(total, static_cast<std::int64_t>(bytes.size()));
        EXPECT_EQ(got, bytes) << name;
    }

    EXPECT_TRUE(Contains(Control(control, "schedule " + (dir / "schedule.json").string()), "ok"));
    message = data.NextMessage();
    ASSERT_TRUE(message);
    // A schedule file is pushed as command 158 and reads back as the same rows.
    EXPECT_EQ(CommandOf(*message), 158);
    net::ByteStream schedule(PayloadOf(*message));
    const std::vector<schedule::ScheduleRow> rows = schedule::ReadScheduleRows(schedule);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].m_Items.at(0).m_Caption, "Doors");

    // Standard input takes the same commands.
    sim.WriteStdin("sound C:\\Sounds\\gong.wav\n");
    EXPECT_EQ(data.NextMessage(), "Cmd:165:[[Url:C:\\Sounds\\gong.wav]] *E-EB");

    // A fader value comes back to the level bar that follows it, and is logged decoded.
    net::ControlValueRecord record;
    record.value = 63.0f;
    record.itemId = 4;
    record.pageId = 1;
    record.label = "Fader 1";
    record.name = "Fader 1";
    const auto raw = record.ToBytes();
    data.Send(net::ComposeBinaryCommand(
        129, "[Dtat:(P_N:Stage)]",
        std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size())));
    message = data.NextMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(CommandOf(*message), 130);
    net::ByteStream echoed(PayloadOf(*message));
    const std::vector<panel::ItemState> echo = panel::ReadItemStates(echoed);
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_EQ(echo[0].name, "Level 1");
    EXPECT_EQ(echo[0].x, 63.0f);
    EXPECT_TRUE(sim.WaitForLine([](const std::string& l) {
        return Contains(l, "\"number\":129") && Contains(l, "\"name\":\"Fader 1\"") &&
               Contains(l, "\"value\":63");
    }));

    // Schedules the panel sends back are logged as rows.
    data.Send(net::ComposeBinaryCommand(158, "", schedule::WriteScheduleRows(rows)));
    EXPECT_TRUE(sim.WaitForLine([](const std::string& l) {
        return Contains(l, "\"number\":158") && Contains(l, "\"caption\":\"Doors\"");
    }));

    // The drop command reports how many data connections it closed, and the client must then see
    // its connection closed.
    EXPECT_TRUE(Contains(Control(control, "drop"), "1 data connection"));
    EXPECT_TRUE(data.WaitClosed());
    EXPECT_EQ(sim.Stop(), 0);
}

TEST(SimEndToEnd, UnknownNamesMutePanelFilesAndQuit) {
    SimProcess sim({"--port", "0", "--heartbeat", "0", "--control", "0", "--panel", kDemo,
                    "--panel-file", "Big=C:\\Panels\\big.vlp", "--file", kLogo});
    ASSERT_TRUE(sim.ReadPorts());
    TestClient data;
    ASSERT_TRUE(data.Connect(sim.dataPort));
    TestClient control;
    ASSERT_TRUE(control.Connect(sim.controlPort));

    // An unknown name is logged and not answered: the next thing that arrives is the list.
    data.Send(PanelCommand(127, "[Nope]"));
    EXPECT_TRUE(sim.WaitForLine([](const std::string& l) {
        return Contains(l, "\"error\"") && Contains(l, "unknown panel name \\\"Nope\\\"");
    }));
    data.Send(PanelCommand(128, "Get panels name"));
    EXPECT_EQ(data.NextMessage(), "Cmd:128:[|Demo 01|][|Big 02|] *E-EB");
    // The --file picture follows the first list, once per connection.
    std::optional<std::string> logo = data.NextMessage();
    ASSERT_TRUE(logo);
    EXPECT_EQ(net::GetTagText(net::MessageHead(*logo), "[fn:", "]"), "logo.png");
    EXPECT_EQ(PayloadOf(*logo), ReadFileBytes(kLogo));

    // A name given with --panel-file is answered with a Filie tag that holds the stored path, not
    // with a description transfer.
    data.Send(PanelCommand(127, "[Big]"));
    EXPECT_EQ(data.NextMessage(), "Cmd:127:[Filie:C:\\Panels\\big.vlp] *E-EB");
    data.Send(PanelCommand(128, "Get panels name"));
    EXPECT_EQ(data.NextMessage(), "Cmd:128:[|Demo 01|][|Big 02|] *E-EB");

    // Muted, requests are logged but not answered, and nothing is kept for later.
    EXPECT_TRUE(Contains(Control(control, "mute on"), "ok"));
    data.Send(PanelCommand(128, "Get panels name"));
    EXPECT_TRUE(sim.WaitForLine([](const std::string& l) { return Contains(l, "\"muted\""); }));
    EXPECT_TRUE(Contains(Control(control, "mute off"), "ok"));
    EXPECT_TRUE(Contains(Control(control, "paint"), "ok"));
    EXPECT_EQ(data.NextMessage(), "Cmd:164: *E-EB");  // and no second picture before it

    // Quit closes the data connection and ends the process with status 0. The `errors` text is
    // printed if it does not.
    EXPECT_TRUE(Contains(Control(control, "quit"), "ok"));
    EXPECT_TRUE(data.WaitClosed());
    std::string errors;
    EXPECT_EQ(sim.WaitForExit(errors), 0) << errors;
}

// Binds an IPv4 TCP socket to port 0 on all addresses so the system picks a free port, then keeps
// it listening so the port stays taken. Returns the port in host order, or -1 when bind, listen or
// getsockname fails.
int ListeningPort(int& fd) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 1) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return -1;
    }
    return ntohs(address.sin_port);
}

// A simulator driven through a pipe ends with it: one whose test died never stays behind.
TEST(SimEndToEnd, EndsWhenTheTestsEndOfThePipeCloses) {
    // Closing standard input must end the simulator with status 0, even with no control port and
    // no clients.
    SimProcess sim({"--port", "0", "--heartbeat", "0", "--panel", kDemo});
    ASSERT_TRUE(sim.ReadPorts());
    sim.CloseStdin();
    std::string errors;
    EXPECT_EQ(sim.WaitForExit(errors), 0) << errors;
}

TEST(SimEndToEnd, QuietDataConnectionsHearAHeartbeatUntilMuted) {
    // A 100 ms heartbeat, so an idle data connection hears Alive soon after it connects.
    SimProcess sim({"--port", "0", "--heartbeat", "100", "--panel", kDemo});
    ASSERT_TRUE(sim.ReadPorts());
    TestClient data;
    ASSERT_TRUE(data.Connect(sim.dataPort));
    EXPECT_EQ(data.NextMessage(3000), "Cmd:000:[Alive] *E-EB");

    sim.WriteStdin("mute on\n");
    ASSERT_TRUE(sim.WaitForLine(
        [](const std::string& line) { return line.find("mute") != std::string::npos; }));
    // Drains heartbeats sent before the mute took effect, until a 300 wait gets nothing. After
    // that, another 500 wait must also stay empty.
    while (data.NextMessage(300)) {
    }
    EXPECT_FALSE(data.NextMessage(500).has_value());
}

TEST(SimEndToEnd, StartUpErrorsAreClear) {
    TempDir dir;
    WriteFileBytes(dir / "broken.json",
                   "{\n  \"name\": \"X\",\n  \"pages\": [\n    {\"items\": [}\n  ]\n}\n");
    WriteFileBytes(dir / "typo.json", R"({"name": "X", "pages": [{"items": [{"colour": 1}]}]})");
    int busyFd = -1;
    // A port that this process holds open, so the simulator cannot listen on it.
    const int busy = ListeningPort(busyFd);
    ASSERT_GT(busy, 0);

    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> expected;
    };
    // Startup errors exit with status 1 and a malformed option with status 2. Every expected
    // fragment must appear in the error output.
    const Case cases[] = {
        {"bad JSON",
         {"--port", "0", "--panel", (dir / "broken.json").string()},
         1,
         {"broken.json:4:", "bad JSON"}},
        {"unknown field",
         {"--port", "0", "--panel", (dir / "typo.json").string()},
         1,
         {"typo.json", "pages[0].items[0]", "unknown field \"colour\""}},
        {"port in use",
         {"--port", std::to_string(busy), "--panel", kDemo},
         1,
         {"cannot listen on the discovery port " + std::to_string(busy)}},
        {"data port in use",
         {"--port", "0", "--data-port", std::to_string(busy)},
         1,
         {"data port " + std::to_string(busy)}},
        {"unknown default panel",
         {"--port", "0", "--panel", kDemo, "--default-panel", "Nope"},
         1,
         {"--default-panel", "Nope"}},
        {"missing file",
         {"--port", "0", "--panel", (dir / "none.json").string()},
         1,
         {"none.json", "cannot read"}},
        {"bad option", {"--port", "x"}, 2, {"--port"}},
    };
    for (const Case& c : cases) {
        // Each case starts its own simulator and waits for it to exit on its own.
        SimProcess sim(c.args);
        std::string errors;
        EXPECT_EQ(sim.WaitForExit(errors), c.status) << c.what;
        for (const std::string& part : c.expected) {
            EXPECT_TRUE(Contains(errors, part)) << c.what << ": " << errors;
        }
    }
    ::close(busyFd);
}

}  // namespace
}  // namespace velmora::test
