/*
 * Checks the net layer's byte formats against exact bytes. These are a ByteStream that appends
 * fixed-size values and length-prefixed strings and reads them back through a cursor, the same
 * string format on a std::iostream, and a fixed 140-byte record. The failure cases pin down what a
 * refused read leaves behind: the cursor position and the output value.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "net/ByteStream.h"
#include "net/ControlValueRecord.h"
#include "net/LengthPrefixedString.h"

namespace velmora::net {
namespace {

using namespace std::string_literals;

TEST(ByteStream, FixedReadsTakeWholeValuesUpToTheLastByte) {
    ByteStream s;
    s.AppendInt32(-2);
    s.AppendFloat(1.5f);
    s.AppendUInt8(7);
    // Values are little-endian: -2 is FE FF FF FF, and 1.5f has the IEEE bits 0x3FC00000, stored
    // low byte first.
    EXPECT_EQ(s.bytes(), "\xFE\xFF\xFF\xFF\x00\x00\xC0\x3F\x07"s);

    std::int32_t i = 0;
    float f = 0;
    std::uint8_t b = 0;
    EXPECT_TRUE(s.ReadInt32(i));
    EXPECT_TRUE(s.ReadFloat(f));
    // The last field of a payload ends exactly at its end and is still read.
    EXPECT_TRUE(s.ReadUInt8(b));
    EXPECT_EQ(i, -2);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(b, 7);
    EXPECT_TRUE(s.AtEnd());

    // A read that does not fit copies nothing and leaves the cursor.
    ByteStream shortStream("\x01\x02\x03"s);
    std::int32_t kept = 42;
    EXPECT_FALSE(shortStream.ReadInt32(kept));
    EXPECT_EQ(kept, 42);
    EXPECT_EQ(shortStream.position(), 0u);
}

TEST(ByteStream, StringReads) {
    struct Case {
        std::string name;
        std::string bytes;
        bool ok;
        std::string value;
        std::size_t cursorAfter;
    };
    // A length of zero or below gives an empty string with no terminator byte, so the cursor stops
    // at 4. Every refused read here clears the output, even "no length", but only a read that got
    // the whole 4-byte length moves the cursor.
    const Case cases[] = {
        {"plain", "\x03\0\0\0abc\0"s, true, "abc", 8},
        {"empty", "\0\0\0\0"s, true, "", 4},
        {"negative length", "\xFF\xFF\xFF\xFF"s, true, "", 4},
        {"missing terminator", "\x03\0\0\0abc"s, false, "", 4},
        {"runs past", "\x10\0\0\0abc\0"s, false, "", 4},
        {"absurd", "\xFF\xFF\xFF\x7F"s, false, "", 4},
        {"no length", "\x03\0"s, false, "", 0},
    };
    for (const Case& c : cases) {
        ByteStream s(c.bytes);
        std::string out = "old";
        EXPECT_EQ(s.ReadString(out), c.ok) << c.name;
        EXPECT_EQ(out, c.value) << c.name;
        EXPECT_EQ(s.position(), c.cursorAfter) << c.name;
    }

    ByteStream written;
    written.AppendString("");
    written.AppendString("x");
    // An empty string is written as a bare zero length; "x" gets length 1, the byte and a NUL, ten
    // bytes in all.
    EXPECT_EQ(written.bytes(), "\0\0\0\0\x01\0\0\0x\0"s);
}

TEST(LengthPrefixedString, FileRoundTripAndDamagedLengths) {
    std::stringstream file;
    WriteLengthPrefixedString(file, "stage");
    WriteLengthPrefixedString(file, "");
    WriteLengthPrefixedString(file, "go");
    EXPECT_EQ(file.str(), "\x05\0\0\0stage\0\0\0\0\0\x02\0\0\0go\0"s);

    std::string a, b, c;
    EXPECT_TRUE(ReadLengthPrefixedString(file, a));
    EXPECT_TRUE(ReadLengthPrefixedString(file, b));
    EXPECT_TRUE(ReadLengthPrefixedString(file, c));
    EXPECT_EQ(a, "stage");
    EXPECT_EQ(b, "");
    EXPECT_EQ(c, "go");

    // A length past the end of the file allocates nothing and ends the file.
    std::stringstream damaged(
        "\xFF\xFF\xFF\x7F"
        "abc"s);
    std::string out = "old";
    EXPECT_FALSE(ReadLengthPrefixedString(damaged, out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(ReadLengthPrefixedString(damaged, out));
}

TEST(ControlValueRecord, ByteExactLayout) {
    ControlValueRecord r;
    r.value = 0.75f;
    r.y = 25.0f;
    r.itemId = 0x01020304;
    r.pageId = 3;
    r.label = "Fader 1";
    r.name = std::string(60, 'n');
    const auto bytes = r.ToBytes();
    const std::string raw(bytes.begin(), bytes.end());
    // The layout, traced from the bytes: value, y, itemId and pageId are four little-endian 4-byte
    // fields (0-15), label is a 40-byte NUL-padded field (16-55), name is another 40 bytes
    // (56-95), then 44 zero bytes make 140.
    ASSERT_EQ(raw.size(), 140u);
    EXPECT_EQ(raw.substr(0, 16), "\x00\x00\x40\x3F\x00\x00\xC8\x41\x04\x03\x02\x01\x03\0\0\0"s);
    EXPECT_EQ(raw.substr(16, 8), "Fader 1\0"s);
    EXPECT_EQ(raw.substr(24, 32), std::string(32, '\0'));
    // The 60-character name is cut to 39 so byte 95 stays a NUL, and it reads back as those 39.
    EXPECT_EQ(raw.substr(56, 39), std::string(39, 'n'));
    EXPECT_EQ(raw[95], '\0');
    EXPECT_EQ(raw.substr(96), std::string(44, '\0'));

    ControlValueRecord back;
    EXPECT_TRUE(back.FromBytes(raw));
    EXPECT_EQ(back.value, 0.75f);
    EXPECT_EQ(back.y, 25.0f);
    EXPECT_EQ(back.itemId, 0x01020304);
    EXPECT_EQ(back.pageId, 3);
    EXPECT_EQ(back.label, "Fader 1");
    EXPECT_EQ(back.name, std::string(39, 'n'));
    // A buffer one byte short of 140 is refused.
    EXPECT_FALSE(back.FromBytes(raw.substr(0, 139)));
}

}  // namespace
}  // namespace velmora::net
