/*
 * Tests the binary item-state records and the list that merges them by name. WriteItemStates
 * writes a 32-bit count followed by records, and ReadItemStates reads that layout back. When the
 * count or the bytes run short, the reader returns no more records than the stream actually holds.
 * ItemStateList keeps one state per name in first-seen order, updates some fields when a name
 * repeats, and keeps Find correct through SetX and Clear.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "net/ByteStream.h"
#include "panel/ItemStateList.h"
#include "panel/ItemStateStream.h"

namespace velmora::panel {
namespace {

// Derives y as -x and fixes value at 3 and flags at 0x41, so the merge tests can see which fields
// an update changed.
ItemState State(const std::string& name, float x, std::int32_t extra = 0,
                const std::string& text = "") {
    ItemState s;
    s.name = name;
    s.x = x;
    s.y = -x;
    s.value = 3;
    s.flags = 0x41;
    s.extra = extra;
    s.text = text;
    return s;
}

// Only the fields the stream carries, so that states read back compare equal.
std::vector<ItemState> VariedStates() {
    // Extras of 0 and non-zero exercise both values of the flag byte, while the empty name and the
    // 3000-character text stretch the string fields.
    return {
        State("Fader 1", 0.25f, 0, "S_Text-Level-E_Text)(RGB:255,128,000,255)"),
        State("Pad", -12.5f, 77, ""),
        State("", 0.0f, -1, std::string(3000, 't')),
        State("Tail", 1.0f, INT_MIN, "[PlaySpeak]"),
    };
}

TEST(ItemStateStream, LayoutAsTheServerWritesIt) {
    // x, y, value, flags, flag byte, extra (only after a non-zero flag byte), text, name.
    net::ByteStream s;
    // A count of 2 comes before the records.
    s.AppendInt32(2);
    s.AppendFloat(0.5f);
    s.AppendFloat(-2.0f);
    s.AppendInt32(11);
    s.AppendInt32(12);
    // Any non-zero flag byte, here 7, makes the reader take the extra that follows.
    s.AppendUInt8(7);
    s.AppendInt32(99);
    s.AppendString("text A");
    s.AppendString("name A");
    s.AppendFloat(1.5f);
    s.AppendFloat(2.5f);
    s.AppendInt32(21);
    s.AppendInt32(22);
    // A flag byte of 0 means no extra follows, so this record's extra reads as 0.
    s.AppendUInt8(0);
    s.AppendString("");
    s.AppendString("name B");

    const std::vector<ItemState> states = ReadItemStates(s);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].x, 0.5f);
    EXPECT_EQ(states[0].y, -2.0f);
    EXPECT_EQ(states[0].value, 11);
    EXPECT_EQ(states[0].flags, 12);
    EXPECT_EQ(states[0].extra, 99);
    EXPECT_EQ(states[0].text, "text A");
    EXPECT_EQ(states[0].name, "name A");
    EXPECT_EQ(states[1].extra, 0);
    EXPECT_EQ(states[1].text, "");
    EXPECT_EQ(states[1].name, "name B");
    EXPECT_TRUE(s.AtEnd());
    // Fields the stream does not carry keep their initial values.
    EXPECT_EQ(states[1].id, -1);
    EXPECT_EQ(states[1].kind, -1);
}

TEST(ItemStateStream, RoundTrip) {
    const std::vector<ItemState> states = VariedStates();
    const std::string bytes = WriteItemStates(states);
    net::ByteStream s(bytes);
    EXPECT_EQ(ReadItemStates(s), states);
    EXPECT_TRUE(s.AtEnd());

    // extra travels only when it is not 0: four bytes more, behind a flag byte of 1.
    net::ByteStream without;
    WriteItemState(without, State("a", 1.0f, 0));
    net::ByteStream with;
    WriteItemState(with, State("a", 1.0f, 5));
    EXPECT_EQ(with.size(), without.size() + 4);
    // The flag byte sits at offset 16, after four 4-byte fields, which also shows that
    // WriteItemState writes no count of its own.
    EXPECT_EQ(with.data()[16], 1);
    EXPECT_EQ(without.data()[16], 0);
}

TEST(ItemStateStream, CutAtEveryOffsetReadsOnlyWhatIsThere) {
    const std::vector<ItemState> states = VariedStates();
    const std::string bytes = WriteItemStates(states);
    std::vector<std::size_t> recordEnds;  // offset just after each record
    net::ByteStream writer;
    writer.AppendInt32(static_cast<std::int32_t>(states.size()));
    for (const ItemState& state : states) {
        WriteItemState(writer, state);
        recordEnds.push_back(writer.size());
    }
    // Confirms that WriteItemStates is exactly the count followed by each record as WriteItemState
    // writes it, so recordEnds are valid offsets into bytes.
    ASSERT_EQ(writer.bytes(), bytes);

    // Every prefix shorter than the full stream must read back, unchanged, each record that lies
    // wholly before the cut, and must never yield more records than were written.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        net::ByteStream s(std::string_view(bytes).substr(0, cut));
        const std::vector<ItemState> read = ReadItemStates(s);
        ASSERT_LE(read.size(), states.size()) << "cut at " << cut;
        for (std::size_t i = 0; i < states.size() && recordEnds[i] <= cut; ++i) {
            ASSERT_LT(i, read.size()) << "cut at " << cut;
            ASSERT_EQ(read[i], states[i]) << "cut at " << cut;
        }
    }
}

TEST(ItemStateStream, CountsThePayloadCannotHold) {
    // No count makes the reader produce more records than the payload has bytes for.
    struct Case {
        const char* what;
        std::int32_t count;
        std::string tail;
        std::size_t atMost;
    };
    net::ByteStream one;
    WriteItemState(one, State("only", 0.5f));
    const std::string oneRecord(one.bytes());
    const Case cases[] = {
        {"negative", -5, oneRecord, 0},
        {"huge, nothing after", INT_MAX, "", 0},
        {"huge, three stray bytes", INT_MAX, "abc", 3},
        {"huge, one record", INT_MAX, oneRecord, 1},
        {"larger than the records", 3, oneRecord, 1},
    };
    for (const Case& c : cases) {
        net::ByteStream s;
        s.AppendInt32(c.count);
        s.Append(c.tail);
        const std::vector<ItemState> states = ReadItemStates(s);
        EXPECT_LE(states.size(), c.atMost) << c.what;
        // When one whole record follows a positive count, that record must still come through even
        // though the count promises more.
        if (c.count > 0 && c.tail == oneRecord) {
            ASSERT_FALSE(states.empty()) << c.what;
            EXPECT_EQ(states[0].name, "only") << c.what;
        }
    }
    net::ByteStream empty;
    // An empty stream has no count to read and yields no records.
    EXPECT_TRUE(ReadItemStates(empty).empty());
}

TEST(ItemStateList, MergeUpdatesTheHeldStateByName) {
    ItemStateList list;
    list.Merge(State("A", 0.1f, 0, "first"));
    list.Merge(State("B", 0.2f));

    ItemState update = State("A", 0.9f, 4, "second");
    update.value = 1234;
    update.flags = 5678;
    update.id = 42;
    // The update differs from A in every field, including value, flags and id, so the checks show
    // which fields the merge takes.
    list.Merge(update);

    ASSERT_EQ(list.size(), 2u);
    const ItemState& a = list.States()[0];
    EXPECT_EQ(a.name, "A");
    EXPECT_EQ(a.x, 0.9f);
    EXPECT_EQ(a.y, -0.9f);
    EXPECT_EQ(a.extra, 4);
    EXPECT_EQ(a.text, "second");
    // Only x, y, extra, text and name are merged.
    EXPECT_EQ(a.value, 3);
    EXPECT_EQ(a.flags, 0x41);
    EXPECT_EQ(a.id, -1);
    EXPECT_EQ(list.States()[1].name, "B");
    // Find returns a pointer to the held element itself, the same one States()[0] refers to.
    EXPECT_EQ(list.Find("A"), &list.States()[0]);
    EXPECT_EQ(list.Find("a"), nullptr);  // names are case-sensitive
}

TEST(ItemStateList, DuplicateNamesInOneListTheSecondWins) {
    ItemStateList list;
    list.Merge(std::vector<ItemState>{State("Knob", 0.1f, 0, "one"), State("Other", 0.5f),
                                      State("Knob", 0.7f, 0, "two")});
    // The second Knob updates the first in place, so two entries remain, with Knob still ahead of
    // Other.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.States()[0].name, "Knob");
    EXPECT_EQ(list.States()[0].x, 0.7f);
    EXPECT_EQ(list.States()[0].text, "two");
    EXPECT_EQ(list.States()[1].name, "Other");
}

TEST(ItemStateList, SetXAndClearKeepTheIndexInStep) {
    ItemStateList list;
    for (int i = 0; i < 50; ++i) {
        list.Merge(State("s" + std::to_string(i), static_cast<float>(i)));
    }
    list.SetX("s17", 0.0f);
    // SetX on a name the list lacks changes nothing and adds no entry, so the size stays 50.
    list.SetX("absent", 5.0f);
    EXPECT_EQ(list.Find("s17")->x, 0.0f);
    EXPECT_EQ(list.Find("s18")->x, 18.0f);
    EXPECT_EQ(list.size(), 50u);

    list.Clear();
    EXPECT_TRUE(list.empty());
    // After Clear, lookups no longer find old names. Merging the same name twice keeps a single
    // entry holding the later x.
    EXPECT_EQ(list.Find("s17"), nullptr);
    list.Merge(State("s17", 3.0f));
    list.Merge(State("s17", 4.0f));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.States()[0].x, 4.0f);
}

}  // namespace
}  // namespace velmora::panel
