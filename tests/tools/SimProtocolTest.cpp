// The simulator's own protocol pieces: packets that the panel can take one receive call at a
// time.
#include <gtest/gtest.h>

#include "net/ByteStream.h"
#include "net/CommandText.h"
#include "net/ControlValueRecord.h"
#include "net/ReceivedMessage.h"
#include "net/TagText.h"
#include "sim/DemoEcho.h"
#include "sim/ServerMessages.h"

namespace velmora::sim {
namespace {

// Builds `size` bytes whose value depends on position, so bytes dropped, repeated or reordered
// across packets show up as a mismatch. The i / 251 term stops the pattern repeating every 256
// bytes: i = 1 gives 7, i = 256 gives (1792 + 1) & 0xFF = 1 rather than 0, and i = 251 gives (1757
// + 1) & 0xFF = 222.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

// Reassembles packets the way the panel does: one block each, tags from its head, payload from
// the bytes after "*E" for the "Size:" announced.
struct Reassembled {
    std::string bytes;
    std::int64_t total = 0;
    bool complete = false;
};
// Packets are taken in the order given, and a "[pack:1]" block drops whatever was gathered before
// it, so an earlier series is not mixed in. total is the sum of each block's announced size.
// complete holds only after the block whose pack equals packs, when the gathered bytes match that
// sum exactly; a short or long payload leaves it false.
Reassembled Reassemble(const std::vector<std::string>& packets) {
    Reassembled out;
    for (const std::string& block : packets) {
        const std::string_view head = net::MessageHead(block);
        const int packs = net::GetTagInt(head, "[packs:", "]");
        const int pack = net::GetTagInt(head, "[pack:", "]");
        if (pack == 1) {
            out = Reassembled{};
        }
        const net::SizedPayload payload = net::FindSizedPayload(block);
        out.total += payload.announced;
        out.bytes += payload.bytes;
        out.complete = pack == packs && static_cast<std::int64_t>(out.bytes.size()) == out.total;
    }
    return out;
}

// Each packet is checked on its own and then all are reassembled, so a block over the limit fails,
// and so do bytes lost between blocks.
TEST(SimPackets, DescriptionsOfEverySizeFitOneBlockPerPacket) {
    // Around the capacity of one packet, and sizes that need many.
    for (std::size_t size : {0u, 1u, 33930u, 33940u, 33950u, 34000u, 67900u, 250000u}) {
        const std::string description = Pattern(size);
        // The 2 passed here is expected back in every block's "[idx:" tag.
        const std::vector<std::string> packets = PanelPackets(description, 2);
        ASSERT_FALSE(packets.empty()) << size;
        for (std::size_t p = 0; p < packets.size(); ++p) {
            const std::string& block = packets[p];
            EXPECT_LE(block.size(), kMaxMessage) << size;
            const std::string_view head = net::MessageHead(block);
            EXPECT_EQ(net::ReceivedCommandNumber(head), 160);
            EXPECT_EQ(net::GetTagInt(head, "[packs:", "]"), static_cast<int>(packets.size()));
            EXPECT_EQ(net::GetTagInt(head, "[pack:", "]"), static_cast<int>(p + 1));
            // "[size_A:" carries the whole description's size in every packet, not that packet's
            // share of it.
            EXPECT_EQ(net::GetTagInt(head, "[size_A:", "]"), static_cast<int>(size));
            EXPECT_EQ(net::GetTagInt(head, "[idx:", "]"), 2);
            // The string is built with an explicit length of 4 because a plain literal would stop
            // at its embedded NUL.
            EXPECT_TRUE(block.ends_with(std::string("\0-EB", 4)));
        }
        // No packet is smaller than it needs to be: one fewer would not hold the bytes.
        if (packets.size() > 1) {
            EXPECT_GT(packets.front().size(), kMaxMessage - 40) << size;
        }
        const Reassembled whole = Reassemble(packets);
        EXPECT_TRUE(whole.complete) << size;
        EXPECT_EQ(whole.bytes, description) << size;
    }
}

TEST(SimPackets, FilePacketsCarryTheNameAndReassemble) {
    const std::string bytes = Pattern(80000);
    const std::vector<std::string> packets = FilePackets(bytes, "logo.png");
    // The 80000 pattern bytes must split into exactly three blocks.
    ASSERT_EQ(packets.size(), 3u);
    for (const std::string& block : packets) {
        const std::string_view head = net::MessageHead(block);
        EXPECT_LE(block.size(), kMaxMessage);
        EXPECT_EQ(net::ReceivedCommandNumber(head), 161);
        EXPECT_EQ(net::GetTagText(head, "[fn:", "]"), "logo.png");
        // "[ln:" is per packet: it must equal the size announced before that block's own payload.
        EXPECT_EQ(net::GetTagInt(head, "[ln:", "]"), net::FindSizedPayload(block).announced);
        EXPECT_EQ(net::GetTagInt(head, "[size_A:", "]"), 80000);
    }
    EXPECT_EQ(Reassemble(packets).bytes, bytes);

    // Names the "[fn:" tag cannot carry are refused rather than sent cut.
    for (const char* bad : {"", "a]b.png"}) {
        // The empty name and a name holding the tag's closing ']' both give no packets at all.
        EXPECT_TRUE(FilePackets("x", bad).empty()) << bad;
    }
    // A 400-character name is refused the same way, by its length alone.
    EXPECT_TRUE(FilePackets("x", std::string(400, 'n')).empty());
}

TEST(SimPackets, PanelListAndRequestNames) {
    const std::string list = PanelListMessage({"Demo", "Stage A"});
    // Entries are numbered from 01 in list order with two digits each, and each name and its
    // number sit between "[|" and "|]".
    EXPECT_EQ(list, "Cmd:128:[|Demo 01|][|Stage A 02|] *E-EB");
    EXPECT_EQ(net::ReceivedCommandNumber(net::MessageHead(list)), 128);

    struct Case {
        const char* requested;
        const char* name;
        int number;
        bool matches;
    };
    // A request matches either the bare name or the name followed by a space and the entry's
    // two-digit number. "Demo 1" fails because its number is not padded.
    const Case cases[] = {
        {"Demo", "Demo", 1, true},        // the plain name
        {"Demo 01", "Demo", 1, true},     // the list entry as the panel shows it
        {"Demo 02", "Demo", 1, false},    // another entry's number
        {"Demo 01", "Demo 01", 5, true},  // a name that itself ends in digits
        {"demo", "Demo", 1, false},       // case matters
        {"Demo 1", "Demo", 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PanelNameMatches(c.requested, c.name, c.number), c.matches) << c.requested;
    }
    // The name is the text of the first bracket and the rest is ignored; empty brackets give an
    // empty name.
    EXPECT_EQ(RequestedPanelName("[Demo][Loaded:C:\\x.vlp]"), "Demo");
    EXPECT_EQ(RequestedPanelName("[][Loaded:]"), "");
}

TEST(SimPackets, SmallServerMessages) {
    EXPECT_EQ(DiscoveryReply(2001, "D:\\Rec"), "[Port:2001][[ShareFolder:D:\\Rec]]");
    EXPECT_EQ(SoundMessage("C:\\s.wav"), "Cmd:165:[[Url:C:\\s.wav]] *E-EB");
    EXPECT_EQ(StartRecordingMessage("\\\\srv\\rec", 7),
              "Cmd:166:[StartRec][[Share:\\\\srv\\rec]][Lg_It_Id_7] *E-EB");
    EXPECT_EQ(PanelFileMessage("C:\\P\\a.vlp"), "Cmd:127:[Filie:C:\\P\\a.vlp] *E-EB");

    Appearance a{3, 200, 10, 20, 300, 400};
    net::ByteStream payload;
    // AppearanceMessage's sized payload is read back as six 32-bit integers, in the order the
    // Appearance was built.
    net::ReadSizedPayload(payload, AppearanceMessage(a));
    std::int32_t v[6] = {};
    for (std::int32_t& x : v) {
        ASSERT_TRUE(payload.ReadInt32(x));
    }
    EXPECT_EQ(v[0], 3);
    EXPECT_EQ(v[1], 200);
    EXPECT_EQ(v[2], 10);
    EXPECT_EQ(v[5], 400);
}

TEST(SimEcho, ValuesGoToTheItemsThatFollow) {
    DemoEcho echo;
    // Each pair links an item (first) to a control name (second), and two items share "Fader 1".
    echo.AddLinks({{"Level 1", "Fader 1"}, {"Ring", "Pan"}, {"Level 1b", "Fader 1"}});
    net::ControlValueRecord record;
    record.value = 63.0f;
    record.label = "Fader one";
    record.name = "Fader 1";
    // Only items whose control matches the record come back, in the order they were added. Each
    // takes the record's value in both x and value.
    const std::vector<panel::ItemState> states = echo.StatesFor(record);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].name, "Level 1");
    EXPECT_EQ(states[0].x, 63.0f);
    EXPECT_EQ(states[0].value, 63);
    EXPECT_EQ(states[1].name, "Level 1b");

    // With neither the name nor the label matching, nothing is returned.
    record.name = "Other";
    EXPECT_TRUE(echo.StatesFor(record).empty());
    record.label = "Pan";  // matched by its label too
    EXPECT_EQ(echo.StatesFor(record).size(), 1u);
}

}  // namespace
}  // namespace velmora::sim
