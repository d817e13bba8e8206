/*
 * Tests the text helpers that pull tagged values out of received messages. GetTagText returns the
 * text between a start marker and an end marker for a chosen occurrence. GetTagNumber and
 * GetTagInt convert that text the way atof does and report kTagAbsent or kTagAbsentInt when there
 * is no value. ParseRgbTag reads a colour from fixed slots. FindSizedPayload and ReadSizedPayload
 * locate the binary bytes after a Size tag and "*E", while MessageHead and ReceivedCommandNumber
 * cut out a block's head and read its command number.
 */
#include <gtest/gtest.h>

#include <limits>

#include "net/ByteStream.h"
#include "net/ReceivedMessage.h"
#include "net/TagText.h"

namespace velmora::net {
namespace {

using namespace std::string_literals;

TEST(GetTagText, FindsValuesByOccurrence) {
    struct Case {
        std::string text, start, end;
        int occurrence;
        std::string expected;
    };
    // Occurrence counts from 0, so occurrence 1 picks "2", and asking for a third of two tags
    // gives empty. A missing end marker gives empty, and an empty end marker takes the rest of the
    // text. A "]]" end marker lets single brackets pass inside the value, and the start marker is
    // matched case-sensitively.
    const Case cases[] = {
        {"[Port:2001][[ShareFolder:D:\\Rec]]", "[[ShareFolder:", "]]", 0, "D:\\Rec"},
        {"[a:1][a:2][a:3]", "[a:", "]", 1, "2"},
        {"[a:1][a:2][a:3]", "[a:", "]", 2, "3"},
        {"[a:1][a:2]", "[a:", "]", 2, ""},
        {"[fn:]", "[fn:", "]", 0, ""},
        {"[fn:logo.png", "[fn:", "]", 0, ""},
        {"[Filie:x.pnl] tail", "[Filie:", "", 0, "x.pnl] tail"},
        {"[[Url:C:\\a [b].wav]]", "[[Url:", "]]", 0, "C:\\a [b].wav"},
        {"abc", "[Port:", "]", 0, ""},
        {"[Port:", "[Port:", "]", 0, ""},
        {"[PORT:5]", "[Port:", "]", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetTagText(c.text, c.start, c.end, c.occurrence), c.expected)
            << c.text << " / " << c.start << " #" << c.occurrence;
    }
}

TEST(GetTagNumber, ConvertsLikeAtofAndMarksAbsence) {
    struct Case {
        std::string text;
        double expected;
    };
    // "[Port:]" is 7 characters, no longer than "[Port:" plus "]", so it is absent. "[Port:]x" has
    // 8 characters, so its empty value converts to 0. "12abc" stops at the first non-numeric
    // character, as atof does, and a missing end marker reads as absent.
    const Case cases[] = {
        {"Cmd:000:[Port:7001][[ShareFolder:x]]", 7001},
        {"[Port:]", kTagAbsent},
        {"[Port:12abc]", 12},
        {"[Port:-3.75]", -3.75},
        {"[Port:7001", kTagAbsent},
        {"abc", kTagAbsent},
        {"[Port:]x", 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(GetTagNumber(c.text, "[Port:", "]"), c.expected) << c.text;
    }
    // Not longer than the two tags together: absent even though the text is the tags.
    EXPECT_DOUBLE_EQ(GetTagNumber("[P:]", "[P:", "]", 0), kTagAbsent);
    // One leading space makes the text 5 characters against the tags' 4, so the empty value now
    // reads as 0.
    EXPECT_DOUBLE_EQ(GetTagNumber(" [P:]", "[P:", "]", 0), 0.0);
}

TEST(TagNumberToInt, TruncatesAndSaturates) {
    struct Case {
        double value;
        std::int32_t expected;
    };
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    // Conversion truncates toward zero and clamps to the int32 range. NaN, either infinity and
    // kTagAbsent all become kTagAbsentInt.
    const Case cases[] = {
        {7001.9, 7001},
        {-2.5, -2},
        {1e20, kMax},
        {-1e20, kMin},
        {std::numeric_limits<double>::quiet_NaN(), kTagAbsentInt},
        {std::numeric_limits<double>::infinity(), kTagAbsentInt},
        {-std::numeric_limits<double>::infinity(), kTagAbsentInt},
        {kTagAbsent, kTagAbsentInt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TagNumberToInt(c.value), c.expected) << c.value;
    }
    // GetTagInt ends in the same conversion, so "nan" and "inf" give kTagAbsentInt and "1e20"
    // gives the int32 maximum.
    EXPECT_EQ(GetTagInt("[pack:nan]", "[pack:", "]"), kTagAbsentInt);
    EXPECT_EQ(GetTagInt("[pack:inf]", "[pack:", "]"), kTagAbsentInt);
    EXPECT_EQ(GetTagInt("[pack:1e20]", "[pack:", "]"), kMax);
}

TEST(ParseRgbTag, ReadsFixedOffsetsModulo256) {
    struct Case {
        std::string text;
        std::uint32_t expected;
    };
    // Components come from fixed three-character slots after "(RGB:" and are packed first
    // component highest, so 255,128,000,255 gives 0xFF8000FF. Each component wraps modulo 256: 300
    // becomes 0x2C and -01 becomes 0xFF. A cut text reads only the characters present, so
    // "(RGB:255,12" gives 0xFF0C0000.
    const Case cases[] = {
        {"(RGB:255,128,000,255)", 0xFF8000FFu},
        {"x (RGB:001,002,003,004) y", 0x01020304u},
        {"(RGB:300,000,000,000)", 0x2C000000u},  // 300 mod 256
        {"(RGB:1,2,3,4)", 0x01030000u},          // not three digits: misread, as sent
        {"no colour here", 0u},
        // Cut short: only what the text holds is read.
        {"(RGB:255,12", 0xFF0C0000u},
        {"(RGB:", 0u},
        {"(RGB:-01,000,000,000)", 0xFF000000u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseRgbTag(c.text), c.expected) << c.text;
    }
}

TEST(FindSizedPayload, NeverReadsPastTheBlock) {
    const std::string header = "Cmd:130: [Size:000000004] *E";
    struct Case {
        std::string name;
        std::string block;
        bool present;
        std::int32_t announced;
        std::string bytes;
    };
    // The s suffix keeps embedded NUL bytes in the literals. The bytes start right after "*E" and
    // are clamped to the block: with 4 announced and two present, the view holds those two, and
    // with nothing after "*E" the payload is still present but empty. A missing "*E" or Size tag
    // gives not present and 0. So do a size of 0, a negative or non-numeric size, and an
    // unfinished Size tag.
    const Case cases[] = {
        {"whole", header + "\x01\x02\x03\x04\0-EB"s, true, 4, "\x01\x02\x03\x04"},
        {"short", header + "\x01\x02"s, true, 4, "\x01\x02"},
        {"nothing after *E", header, true, 4, ""},
        {"no *E", "Cmd:130: [Size:000000004] xxxx", false, 0, ""},
        {"no Size", "Cmd:130: *E\x01\x02"s, false, 0, ""},
        {"zero", "Cmd:130: [Size:000000000] *E\0-EB"s, false, 0, ""},
        {"negative", "Cmd:130: [Size:-00000004] *Eabcd", false, 0, ""},
        {"not a number", "Cmd:130: [Size:abcdefghi] *Eabcd", false, 0, ""},
        {"size at the very end", "Cmd:130: [Size:12", false, 0, ""},
    };
    for (const Case& c : cases) {
        const SizedPayload p = FindSizedPayload(c.block);
        EXPECT_EQ(p.present, c.present) << c.name;
        EXPECT_EQ(p.announced, c.announced) << c.name;
        EXPECT_EQ(std::string(p.bytes), c.bytes) << c.name;
    }
}

TEST(ReadSizedPayload, AppendsThePayloadAndReturnsTheAnnouncedSize) {
    ByteStream stream;
    stream.Append("ab");
    // Only the 3 announced bytes "xyz" are appended after "ab"; the "\0-EB" behind them stays out.
    EXPECT_EQ(ReadSizedPayload(stream, "Cmd:151: [Size:000000003] *Exyz\0-EB"s), 3);
    EXPECT_EQ(stream.bytes(), "abxyz");
    // Without a Size tag nothing is appended and 0 comes back, so the stream stays at 5 bytes.
    EXPECT_EQ(ReadSizedPayload(stream, "Cmd:151: no size"), 0);
    EXPECT_EQ(stream.size(), 5u);
}

TEST(ReceivedMessage, HeadAndCommandNumber) {
    const std::string longBlock = "Cmd:128:" + std::string(600, 'p');
    EXPECT_EQ(MessageHead(longBlock).size(), kHeadSize);
    // The head ends at the first NUL byte, so "tail" is left out.
    EXPECT_EQ(MessageHead("Cmd:130: [Size:000000001] *E\0tail"s), "Cmd:130: [Size:000000001] *E");

    struct Case {
        std::string head;
        int number;
    };
    // The number follows the first "Cmd:" found anywhere in the head and is read up to the first
    // non-digit, so "Cmd:12" gives 12 and "Cmd:131: Cmd:130:" gives 131. No digits, or no "Cmd:"
    // at all, gives 0, the same as command 000.
    const Case cases[] = {
        {"Cmd:130:[x] *E-EB", 130},
        {"Cmd:000:x", 0},
        {"Cmd:abc:x", 0},
        {"Cmd:7:x", 7},
        {"no command", 0},
        {"xxCmd:165:[[Url:a]]", 165},
        {"Cmd:12", 12},
        {"Cmd:", 0},
        {"Cmd:131: Cmd:130:", 131},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReceivedCommandNumber(c.head), c.number) << c.head;
    }
}

}  // namespace
}  // namespace velmora::net
