#include <gtest/gtest.h>

#include "app/TransferAssembly.h"
#include "net/CommandText.h"
#include "net/ReceivedMessage.h"
#include "support/LogCapture.h"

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

// Each packet of a three-packet transfer carries its own letter, so the bytes tell which
// packets were joined.
TEST(TransferAssembly, PacketsCountOnlyInSequence) {
    struct Case {
        const char* name;
        std::vector<int> packs;  // the "[pack:" index of each packet sent, in order
        std::string complete;    // bytes of the transfer when it completed, empty when it never did
    };
    const Case cases[] = {
        {"in order", {1, 2, 3}, "aaabbbccc"},
        {"overtaken", {1, 3, 2}, ""},
        {"overtaken and then the last", {1, 3, 2, 3}, ""},
        {"repeated", {1, 2, 2, 3}, ""},
        {"repeated last", {1, 2, 3, 3}, "aaabbbccc"},  // completes before the repeat
        {"one missing", {1, 3}, ""},
        {"no packet 1", {2, 3}, ""},
        {"packet 1 again starts over", {1, 2, 1, 2, 3}, "aaabbbccc"},
        {"packet 1 after a broken sequence", {1, 3, 1, 2, 3}, "aaabbbccc"},
        {"broken sequence is not resumed", {1, 3, 2, 3, 2, 3}, ""},
        {"index 0", {1, 0, 2, 3}, ""},
    };
    for (const Case& c : cases) {
        TransferAssembly t;
        std::string complete;
        for (int pack : c.packs) {
            const std::string payload(3, pack >= 1 && pack <= 3 ? "abc"[pack - 1] : 'x');
            if (Feed(t, Packet(pack, 3, payload)) && complete.empty()) {
                complete = t.Bytes();
            }
        }
        EXPECT_EQ(complete, c.complete) << c.name;
    }

    // A packet without an index breaks the sequence too.
    TransferAssembly t;
    Feed(t, Packet(1, 2, "aaa"));
    Feed(t, net::ComposeBinaryCommand(160, "[packs:2]", "zzz"));
    EXPECT_FALSE(Feed(t, Packet(2, 2, "bbb")));
    EXPECT_TRUE(t.Bytes().empty());
}

// Every transfer dropped is one line that says which and why; a whole one says nothing.
TEST(TransferAssembly, ADroppedTransferIsLoggedOnce) {
    const struct {
        const char* name;
        std::vector<std::string> packets;
        std::vector<std::string> lines;
    } cases[] = {
        {"whole", {Packet(1, 2, "aaa"), Packet(2, 2, "bbb")}, {}},
        {"overtaken",
         {Packet(1, 3, "aaa"), Packet(3, 3, "ccc")},
         {"app: panel description dropped (3 bytes taken): packet 3 arrived after packet 1"}},
        {"restarted half way",
         {Packet(1, 3, "aaa"), Packet(1, 1, "z")},
         {"app: panel description dropped (3 bytes taken): a new transfer began before it was "
          "complete"}},
        {"cut short",
         {Packet(1, 2, "aaa"), Packet(2, 2, "bbb").substr(0, 30)},
         {"app: panel description dropped (3 bytes taken): packet 2 arrived cut short"}},
    };
    for (const auto& c : cases) {
        test::LogCapture log;
        TransferAssembly t("panel description");
        for (const std::string& packet : c.packets) {
            Feed(t, packet);
        }
        EXPECT_EQ(log.Taken(), c.lines) << c.name;
    }
}

TEST(TransferAssembly, ClearForgetsTheTransferInProgress) {
    TransferAssembly t;
    Feed(t, Packet(1, 2, "aaa"));
    t.Clear();
    EXPECT_FALSE(Feed(t, Packet(2, 2, "bbb")));
    EXPECT_TRUE(Feed(t, Packet(1, 1, "ok")));
    EXPECT_EQ(t.Bytes(), "ok");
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

// The last block before a disconnect can end anywhere; a last packet cut short, be it in its
// header or its payload, must not complete the transfer with the bytes taken so far.
TEST(TransferAssembly, ALastPacketCutAnywhereDoesNotComplete) {
    const std::string last = Packet(2, 2, "bbbb");
    const std::size_t payloadEnd = last.size() - 4;  // NUL and "-EB" follow the payload
    for (std::size_t cut = 1; cut < last.size(); ++cut) {
        TransferAssembly t;
        Feed(t, Packet(1, 2, "aaa"));
        const bool complete = Feed(t, last.substr(0, cut));
        EXPECT_EQ(complete, cut >= payloadEnd) << cut;
        if (complete) {
            EXPECT_EQ(t.Bytes(), "aaabbbb");
        } else {
            // The transfer stays broken until a packet 1 starts a new one.
            EXPECT_FALSE(Feed(t, Packet(3, 3, "c"))) << cut;
        }
    }
}

TEST(TransferAssembly, StopsGrowingPastItsCap) {
    TransferAssembly t;
    const std::string chunk(33000, 'x');
    EXPECT_FALSE(Feed(t, Packet(1, 9999, chunk)));
    const std::size_t packets = TransferAssembly::kMaxBytes / chunk.size() + 2;
    for (std::size_t i = 0; i < packets; ++i) {
        Feed(t, Packet(static_cast<int>(i) + 2, 9999, chunk));
    }
    EXPECT_LE(t.Bytes().size(), TransferAssembly::kMaxBytes);
    // Dropped until a packet 1 starts again, even for the packet that would follow.
    const int next = static_cast<int>(packets) + 2;
    EXPECT_FALSE(Feed(t, Packet(next, next, chunk)));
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
