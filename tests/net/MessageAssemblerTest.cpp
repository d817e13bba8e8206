// The receive side of the protocol: messages that TCP cut or joined come out as the server sent
// them, by the one framing rule both the panel and the simulator use.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "net/CommandText.h"
#include "net/ControlValueRecord.h"
#include "net/MessageAssembler.h"
#include "net/MessageSplitter.h"

namespace velmora::net {
namespace {

using Framing = MessageAssembler::Framing;

struct Received {
    std::string bytes;
    std::uint64_t tick;
};

// Feeds `pieces` one receive each (tick = index + 1) and collects what is handed over.
class Collector {
public:
    explicit Collector(Framing framing = Framing::Commands) : assembler(framing) {}

    bool Feed(std::string_view bytes, std::uint64_t tick) {
        return assembler.Feed(bytes, tick, Sink());
    }
    bool Flush(std::uint64_t now, std::uint64_t quietMs = 50) {
        return assembler.FlushIfQuiet(now, quietMs, Sink());
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Received& r : got) {
            texts.push_back(r.bytes);
        }
        return texts;
    }

    MessageAssembler assembler;
    std::vector<Received> got;

private:
    MessageAssembler::Sink Sink() {
        return [this](std::string_view message, std::uint64_t tick) {
            got.push_back({std::string(message), tick});
        };
    }
};

std::string Binary(int number, std::string_view text, std::string_view payload) {
    return ComposeBinaryCommand(number, text, payload);
}

// A conversation as a server sends it: text and binary commands, payloads with NULs, and a file
// payload that holds what looks like a command.
std::vector<std::string> Conversation() {
    std::string picture(3000, '\0');
    for (std::size_t i = 0; i < picture.size(); ++i) {
        picture[i] = static_cast<char>(i * 31 + 7);
    }
    picture.replace(1448, 14, "Cmd:131: *E-EB");
    return {
        ComposeCommand(128, "[Demo][Font Size: L][Other]"),
        Binary(160, "[packs:1][pack:1][size_A:20][idx:0]", std::string(20, '\0')),
        ComposeCommand(131, ""),
        Binary(161, "[packs:1][pack:1][fn:logo.png]", picture),
        Binary(151, "", std::string("\x01\0\0\0\xff\0\0\0", 8)),
        ComposeCommand(131, ""),
        Binary(130, "", ""),
        ComposeCommand(165, "[[Url:C:\\a b\\c.wav]]"),
    };
}

std::string Joined(const std::vector<std::string>& messages) {
    std::string all;
    for (const std::string& m : messages) {
        all += m;
    }
    return all;
}

TEST(MessageAssembler, EveryCutGivesTheMessagesAsSent) {
    const std::vector<std::string> sent = Conversation();
    const std::string stream = Joined(sent);
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        Collector c;
        ASSERT_TRUE(c.Feed(std::string_view(stream).substr(0, cut), 1));
        ASSERT_TRUE(c.Feed(std::string_view(stream).substr(cut), 2));
        ASSERT_EQ(c.Texts(), sent) << "cut at " << cut;
        EXPECT_EQ(c.assembler.Pending(), 0u);
        EXPECT_EQ(c.assembler.QuietDeadline(50), 0u);
    }
}

TEST(MessageAssembler, RandomSegmentsGiveTheMessagesAsSent) {
    const std::vector<std::string> sent = Conversation();
    const std::string stream = Joined(sent);
    std::mt19937 random(1448);
    for (int round = 0; round < 200; ++round) {
        std::uniform_int_distribution<std::size_t> size(1, round < 100 ? 8 : 1600);
        Collector c;
        std::uint64_t tick = 0;
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t n = std::min(size(random), stream.size() - at);
            ASSERT_TRUE(c.Feed(std::string_view(stream).substr(at, n), ++tick));
            at += n;
        }
        ASSERT_EQ(c.Texts(), sent) << "round " << round;
    }
}

// A message is stamped with the arrival of its first byte, not of its last.
TEST(MessageAssembler, StampIsTheFirstByteArrival) {
    const std::string a = ComposeCommand(131, "");
    const std::string b = Binary(130, "", std::string(100, 'x'));
    Collector c;
    c.Feed(a.substr(0, 3), 10);
    c.Feed(a.substr(3) + b.substr(0, 20), 20);
    c.Feed(b.substr(20), 30);
    ASSERT_EQ(c.got.size(), 2u);
    EXPECT_EQ(c.got[0].tick, 10u);
    EXPECT_EQ(c.got[1].tick, 20u);
}

TEST(MessageAssembler, BinaryTrailerOnlyWhenItIsThere) {
    const std::string payload = "abc";
    const std::string bare = "Cmd:130: [Size:000000003] *Eabc";
    const std::string next = ComposeCommand(131, "");
    {
        SCOPED_TRACE("no trailer: the next message starts after the payload");
        Collector c;
        c.Feed(bare + next, 1);
        EXPECT_EQ(c.Texts(), (std::vector<std::string>{bare, next}));
    }
    {
        SCOPED_TRACE("a partial trailer is waited for, then handed over after the quiet time");
        Collector c;
        c.Feed(bare + std::string("\0-", 2), 1);
        EXPECT_TRUE(c.got.empty());
        EXPECT_EQ(c.assembler.QuietDeadline(50), 51u);
        EXPECT_FALSE(c.Flush(50));
        EXPECT_TRUE(c.Flush(51));
        EXPECT_EQ(c.Texts(), (std::vector<std::string>{bare + std::string("\0-", 2)}));
    }
    {
        SCOPED_TRACE("a slow payload has a known end: no quiet time cuts it");
        Collector c;
        c.Feed(bare.substr(0, bare.size() - 1), 1);
        EXPECT_EQ(c.assembler.QuietDeadline(50), 0u);
        EXPECT_FALSE(c.Flush(100000));
        c.Feed("c" + std::string("\0-EB", 4), 2);
        EXPECT_EQ(c.Texts(), (std::vector<std::string>{bare + std::string("\0-EB", 4)}));
    }
}

// A server that leaves the trailer off: its message ends where the next starts, or after the
// quiet time.
TEST(MessageAssembler, TextWithoutTrailer) {
    Collector c;
    c.Feed("Cmd:131:", 1);
    c.Feed("Cmd:165:[[Url:x]]", 2);
    EXPECT_EQ(c.Texts(), (std::vector<std::string>{"Cmd:131:"}));
    EXPECT_EQ(c.got[0].tick, 1u);
    EXPECT_EQ(c.assembler.QuietDeadline(50), 52u);
    EXPECT_TRUE(c.Flush(52));
    EXPECT_EQ(c.got.back().bytes, "Cmd:165:[[Url:x]]");
    EXPECT_EQ(c.assembler.Pending(), 0u);
}

TEST(MessageAssembler, BytesOutsideMessagesAreDropped) {
    Collector c;
    c.Feed("\0\0xx" + ComposeCommand(131, "") + "zz", 1);
    c.Feed("Cm", 2);
    EXPECT_EQ(c.Texts(), (std::vector<std::string>{ComposeCommand(131, "")}));
    EXPECT_EQ(c.assembler.Pending(), 2u);  // "Cm" may start the next message
    c.Feed("d:131: *E-EB", 3);
    EXPECT_EQ(c.got.size(), 2u);
    c.Feed("Cm", 4);
    EXPECT_FALSE(c.Flush(100));  // a lone "Cm" is no message
    EXPECT_EQ(c.assembler.Pending(), 0u);
}

TEST(MessageAssembler, OversizeMessagesAreCutAndTheRestSkippedUnread) {
    constexpr std::size_t kMax = MessageAssembler::kMaxMessage;
    // The skipped part holds what looks like a command: it must never be dispatched.
    std::string payload(kMax + 5000, 'p');
    payload.replace(kMax + 100, 15, "Cmd:131: *E-EB ");
    const std::string big = Binary(161, "[packs:1][pack:1][fn:a.png]", payload);
    const std::string next = ComposeCommand(131, "");
    const std::string stream = big + next;
    for (const std::size_t piece : {std::size_t{1448}, std::size_t{34000}, stream.size()}) {
        Collector c;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            ASSERT_TRUE(c.Feed(std::string_view(stream).substr(at, piece), at + 1));
        }
        ASSERT_EQ(c.got.size(), 2u) << "pieces of " << piece;
        EXPECT_EQ(c.got[0].bytes, big.substr(0, kMax));
        EXPECT_EQ(c.got[1].bytes, next);
    }

    // A size beyond the transfer cap breaks the stream: the connection is closed.
    Collector huge;
    EXPECT_FALSE(huge.Feed("Cmd:161: [Size:999999999] *E", 1));
    EXPECT_TRUE(huge.assembler.Broken());
    EXPECT_FALSE(huge.Feed(next, 2));
    EXPECT_TRUE(huge.got.empty());
    huge.assembler.Reset();
    EXPECT_TRUE(huge.Feed(next, 3));
    EXPECT_EQ(huge.got.size(), 1u);
}

TEST(MessageAssembler, ResetDropsWhatWasPending) {
    Collector c;
    c.Feed("Cmd:160: [Size:000000100] *Eabc", 1);
    EXPECT_EQ(c.assembler.Reset(), 31u);
    c.Feed(ComposeCommand(131, ""), 2);
    EXPECT_EQ(c.Texts(), (std::vector<std::string>{ComposeCommand(131, "")}));
}

// The discovery port answers with bare tags: handed over after the quiet time, and a port never
// without the share folder that follows it.
TEST(MessageAssembler, DiscoveryAnswers) {
    Collector c(Framing::BareTags);
    c.Feed("[Port:2001]", 1);
    EXPECT_FALSE(c.Flush(1000));
    c.Feed("[[ShareFolder:D:\\Rec", 2);
    EXPECT_FALSE(c.Flush(1000));
    c.Feed("]]", 3);
    EXPECT_FALSE(c.Flush(52));
    EXPECT_TRUE(c.Flush(53));
    EXPECT_EQ(c.Texts(), (std::vector<std::string>{"[Port:2001][[ShareFolder:D:\\Rec]]"}));
    EXPECT_EQ(c.got[0].tick, 1u);

    Collector other(Framing::BareTags);
    other.Feed("hello", 7);
    EXPECT_TRUE(other.Flush(57));
    EXPECT_EQ(other.Texts(), (std::vector<std::string>{"hello"}));
}

// The simulator's side: the panel's messages and keep-alives, cut anywhere.
std::vector<IncomingMessage> SplitAll(MessageSplitter& splitter) {
    std::vector<IncomingMessage> out;
    IncomingMessage m;
    while (splitter.Next(m)) {
        out.push_back(m);
    }
    return out;
}

TEST(MessageSplitter, EveryCutGivesTheSameMessages) {
    ControlValueRecord record;
    record.value = 42.5f;
    record.itemId = 12;
    record.name = "Fader 1";
    const auto value = record.ToBytes();
    const std::string binaryWithNuls(reinterpret_cast<const char*>(value.data()), value.size());
    const std::string stream = "e" + ComposeCommand(0, "[PlexaIp: 1 [10.0.0.2] ,Far:a]") + "k" +
                               ComposeBinaryCommand(129, "[Dtat:(P_N:a)]", binaryWithNuls) +
                               ComposeCommand(128, "Get panels name") +
                               ComposeBinaryCommand(148, "", "") + ComposeCommand(159, "");

    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        MessageSplitter splitter;
        splitter.Feed(std::string_view(stream).substr(0, cut));
        std::vector<IncomingMessage> got = SplitAll(splitter);
        splitter.Feed(std::string_view(stream).substr(cut));
        for (IncomingMessage& m : SplitAll(splitter)) {
            got.push_back(std::move(m));
        }
        ASSERT_EQ(got.size(), 7u) << "cut " << cut;
        EXPECT_EQ(got[0].kind, IncomingMessage::Kind::KeepAlive);
        EXPECT_EQ(got[1].number, 0);
        EXPECT_EQ(got[1].text, "[PlexaIp: 1 [10.0.0.2] ,Far:a]");
        EXPECT_EQ(got[2].text, "k");
        EXPECT_TRUE(got[3].binary);
        EXPECT_EQ(got[3].number, 129);
        EXPECT_EQ(got[3].text, "[Dtat:(P_N:a)]");
        EXPECT_EQ(got[3].payload, binaryWithNuls);
        EXPECT_TRUE(got[3].trailerOk);
        EXPECT_EQ(got[4].text, "Get panels name");
        EXPECT_TRUE(got[5].binary);
        EXPECT_TRUE(got[5].payload.empty());
        EXPECT_EQ(got[6].number, 159);
        EXPECT_EQ(got[6].text, "");
        EXPECT_EQ(splitter.Pending(), 0u);
    }
}

TEST(MessageSplitter, ForeignBytesAndHugeSizes) {
    MessageSplitter splitter;
    splitter.Feed("hello" + ComposeCommand(128, "x") + "Cm");
    std::vector<IncomingMessage> got = SplitAll(splitter);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, IncomingMessage::Kind::Garbage);
    EXPECT_EQ(got[0].text, "hello");
    EXPECT_EQ(got[1].number, 128);
    EXPECT_EQ(splitter.Pending(), 2u);  // "Cm" may be the start of the next command

    // A size the splitter will not buffer breaks the stream instead of growing without end.
    MessageSplitter huge;
    huge.Feed("Cmd:148: [Size:999999999] *E");
    IncomingMessage m;
    EXPECT_FALSE(huge.Next(m));
    EXPECT_TRUE(huge.Broken());

    // A text command that never ends is not waited for beyond one block.
    MessageSplitter endless;
    endless.Feed("Cmd:128:" + std::string(MessageSplitter::kMaxText + 10, 'a'));
    ASSERT_TRUE(endless.Next(m));
    EXPECT_EQ(m.kind, IncomingMessage::Kind::Garbage);
}

}  // namespace
}  // namespace velmora::net
