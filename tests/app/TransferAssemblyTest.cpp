#include <gtest/gtest.h>

#include "app/TransferAssembly.h"
#include "net/CommandText.h"
#include "net/ReceivedMessage.h"

namespace velmora {
namespace {

std::string Packet(int pack, int packs, const std::string& payload, const std::string& extra = {}) {
    return net::ComposeBinaryCommand(160,
                                     "[packs:" + std::to_string(packs) + "][pack:" +
                                         std::to_string(pack) + "][size_A:0][idx:0]" + extra,
                                     payload);
}

bool Feed(TransferAssembly& t, const std::string& block) {
    return t.Step(net::MessageHead(block), block);
}

TEST(TransferAssembly, CompletesOnceWhenTheLastPacketArrivesWhole) {
    TransferAssembly t;
    EXPECT_FALSE(Feed(t, Packet(1, 3, "aaa")));
    EXPECT_FALSE(Feed(t, Packet(2, 3, "bbbb")));
    EXPECT_TRUE(Feed(t, Packet(3, 3, "cc")));
    EXPECT_EQ(t.Bytes(), "aaabbbbcc");
    EXPECT_EQ(t.Total(), 9);

    // Packet 1 starts over.
    EXPECT_TRUE(Feed(t, Packet(1, 1, "z")));
    EXPECT_EQ(t.Bytes(), "z");
}

TEST(TransferAssembly, IncompleteAndMalformedPacketsNeverComplete) {
    struct Case {
        std::string name;
        std::vector<std::string> packets;
    };
    std::string cut = Packet(2, 2, "bbbb");
    cut.resize(cut.size() - 6);  // the block holds fewer bytes than its size says
    const Case cases[] = {
        {"short last packet", {Packet(1, 2, "aa"), cut}},
        {"no numbers at all", {net::ComposeBinaryCommand(160, "", "xx")}},
        {"negative size", {"Cmd:160:[packs:1][pack:1] [Size:-00000002] *Exx"}},
    };
    for (const Case& c : cases) {
        TransferAssembly t;
        bool complete = false;
        for (const std::string& p : c.packets) {
            complete = Feed(t, p);
        }
        EXPECT_FALSE(complete) << c.name;
    }
}

TEST(TransferAssembly, StopsGrowingPastItsCap) {
    TransferAssembly t;
    const std::string chunk(33000, 'x');
    EXPECT_FALSE(Feed(t, Packet(1, 9999, chunk)));
    const std::size_t packets = TransferAssembly::kMaxBytes / chunk.size() + 2;
    for (std::size_t i = 0; i < packets; ++i) {
        Feed(t, Packet(2, 9999, chunk));
    }
    EXPECT_LE(t.Bytes().size(), TransferAssembly::kMaxBytes);
    // Dropped until a packet 1 starts again.
    EXPECT_FALSE(Feed(t, Packet(9999, 9999, chunk)));
    EXPECT_TRUE(Feed(t, Packet(1, 1, "ok")));
}

TEST(PlainImageFileName, KeepsOnlyAPlainName) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"logo.png", "logo.png"},
        {"..\\..\\Windows\\evil.dll", "evil.dll"},
        {"C:\\Orvantis\\Panel.vlx", "Panel.vlx"},
        {"../../etc/passwd", "passwd"},
        {"C:evil.png", ""},
        {"..", ""},
        {"a\\..", ""},
        {"", ""},
        {"dir\\", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlainImageFileName(c.in), c.out) << c.in;
    }
}

}  // namespace
}  // namespace velmora
