// The schedule stream in both directions: what is written reads back unchanged, and a stream
// that is cut short or lies about its counts yields what it really holds.
#include <gtest/gtest.h>

#include "net/ByteStream.h"
#include "schedule/ScheduleModel.h"

namespace velmora::schedule {
namespace {

std::vector<ScheduleRow> SampleRows() {
    ScheduleItem once;
    once.m_Start = {2026, 3, 3, 4, 9, 5, 3, 0};
    once.m_Opaque8 = {1, 2, 3, 4, 5, 6, 7, 8};
    once.m_Tag1 = 9;
    once.m_Tag2 = 200;
    once.m_Text1 = "cue 12";
    once.m_Text4 = "x";
    once.m_Caption = "Doors open";

    ScheduleItem weekly;
    weekly.m_Start = {0, 0, 0, 0, 18, 30, 0, 0};
    weekly.m_Repeat = 1;
    weekly.m_Weekdays = {0, 1, 0, 1, 0, 1, 0};
    weekly.m_Overrides = {{2026, 3, 0, 9, 19, 0, 0, 0}, {2026, 3, 0, 11, 17, 45, 0, 0}};
    weekly.m_Tag1 = 1;
    weekly.m_Text1 = "macro 4";
    weekly.m_Text2 = "second";
    weekly.m_Text3 = "third text";
    weekly.m_Text4 = "4";
    weekly.m_Caption = "Rehearsal";

    return {ScheduleRow{"Stage", {once, weekly}}, ScheduleRow{"", {}},
            ScheduleRow{"Lobby", {ScheduleItem{}}}};
}

std::vector<ScheduleRow> ReadAll(const std::string& bytes, ScheduleReadReport* report = nullptr) {
    net::ByteStream stream(bytes);
    return ReadScheduleRows(stream, report);
}

TEST(ScheduleStream, RoundTripKeepsEveryField) {
    const std::vector<ScheduleRow> rows = SampleRows();
    const std::string bytes = WriteScheduleRows(rows);
    net::ByteStream stream(bytes);
    ScheduleReadReport report;
    EXPECT_EQ(ReadScheduleRows(stream, &report), rows);
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_TRUE(report.complete);
    EXPECT_FALSE(report.truncated);
    EXPECT_TRUE(report.overfullRows.empty());
}

TEST(ScheduleStream, EmptyScheduleIsAZeroRowCount) {
    EXPECT_EQ(WriteScheduleRows({}), std::string(4, '\0'));
    ScheduleReadReport report;
    EXPECT_TRUE(ReadAll(std::string(4, '\0'), &report).empty());
    EXPECT_TRUE(report.complete);
}

// Every cut of a valid stream reads without fault and yields a prefix of the rows: each complete
// row before the cut is intact, and nothing is invented beyond the records the cut runs through.
TEST(ScheduleStream, EveryTruncationYieldsWhatWasRead) {
    const std::vector<ScheduleRow> rows = SampleRows();
    const std::string bytes = WriteScheduleRows(rows);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        ScheduleReadReport report;
        const std::vector<ScheduleRow> read = ReadAll(bytes.substr(0, cut), &report);
        // A cut schedule must never pass for the whole one: sent back, it would delete the rest.
        EXPECT_FALSE(report.complete) << "cut " << cut;
        EXPECT_TRUE(report.truncated) << "cut " << cut;
        ASSERT_LE(read.size(), rows.size()) << "cut " << cut;
        for (std::size_t r = 0; r + 1 < read.size(); ++r) {
            EXPECT_EQ(read[r], rows[r]) << "cut " << cut;
        }
        if (!read.empty()) {
            const ScheduleRow& last = read.back();
            EXPECT_EQ(last.m_Name, rows[read.size() - 1].m_Name) << "cut " << cut;
            EXPECT_LE(last.m_Items.size(), rows[read.size() - 1].m_Items.size()) << "cut " << cut;
        }
    }
}

TEST(ScheduleStream, CutInsideAnItemKeepsDefaultsForTheRest) {
    ScheduleItem item;
    item.m_Start = {2026, 1, 0, 2, 3, 4, 0, 0};
    item.m_Repeat = 1;
    item.m_Caption = "late";
    const std::string bytes = WriteScheduleRows({ScheduleRow{"R", {item}}});
    // Row count, name "R" (4 + 1 + 1), item count, then the start time and half of m_Opaque8.
    const std::vector<ScheduleRow> read = ReadAll(bytes.substr(0, 4 + 6 + 4 + 16 + 4));
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(read[0].m_Items.size(), 1u);
    EXPECT_EQ(read[0].m_Items[0].m_Start, item.m_Start);
    EXPECT_EQ(read[0].m_Items[0].m_Repeat, 0);
    EXPECT_TRUE(read[0].m_Items[0].m_Caption.empty());
}

// Counts that claim far more than the stream holds stop at the end of the stream and allocate
// nothing by the count.
TEST(ScheduleStream, HugeCountsStopAtTheEndOfTheStream) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t rows;
    };
    auto huge = [](net::ByteStream& s) { s.AppendInt32(2147483647); };
    net::ByteStream rowCount;
    huge(rowCount);
    rowCount.AppendString("only");
    rowCount.AppendInt32(0);

    net::ByteStream itemCount;
    itemCount.AppendInt32(1);
    itemCount.AppendString("R");
    huge(itemCount);
    itemCount.Append(std::string(16, '\1'));

    net::ByteStream overrideCount;
    overrideCount.AppendInt32(1);
    overrideCount.AppendString("R");
    overrideCount.AppendInt32(1);
    overrideCount.Append(std::string(16 + 8 + 1, '\0'));
    huge(overrideCount);
    overrideCount.Append(std::string(20, '\2'));

    const Case cases[] = {
        {"rows", std::string(rowCount.bytes()), 1},
        {"items", std::string(itemCount.bytes()), 1},
        {"overrides", std::string(overrideCount.bytes()), 1},
        {"negative", std::string("\xff\xff\xff\xff", 4), 0},
    };
    for (const Case& c : cases) {
        ScheduleReadReport report;
        const std::vector<ScheduleRow> read = ReadAll(c.bytes, &report);
        EXPECT_EQ(read.size(), c.rows) << c.what;
        EXPECT_FALSE(report.complete) << c.what;
    }
    const std::vector<ScheduleRow> items = ReadAll(cases[1].bytes);
    ASSERT_EQ(items[0].m_Items.size(), 1u);
    EXPECT_EQ(items[0].m_Items[0].m_Start.year, 0x0101);
    const std::vector<ScheduleRow> overrides = ReadAll(cases[2].bytes);
    EXPECT_EQ(overrides[0].m_Items[0].m_Overrides.size(), 1u);
}

TEST(ScheduleStream, ItemsBeyondTheRowLimitAreDroppedAndReported) {
    ScheduleRow big{"Big", std::vector<ScheduleItem>(ScheduleRow::kMaxItems + 2)};
    big.m_Items.back().m_Caption = "beyond";
    ScheduleRow after{"After", {ScheduleItem{}}};
    ScheduleReadReport report;
    const std::vector<ScheduleRow> read = ReadAll(WriteScheduleRows({big, after}), &report);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].m_Items.size(), ScheduleRow::kMaxItems);
    EXPECT_EQ(read[1], after);  // the stream stayed aligned past the dropped items
    EXPECT_EQ(report.overfullRows, std::vector<std::string>{"Big"});
    EXPECT_FALSE(report.truncated);
    EXPECT_FALSE(report.complete);
}

// A negative count says nothing of what the server holds, even where the stream ends with it.
TEST(ScheduleStream, NegativeCountsAreNotAWholeSchedule) {
    net::ByteStream items;
    items.AppendInt32(1);
    items.AppendString("R");
    items.AppendInt32(-5);
    ScheduleReadReport report;
    const std::vector<ScheduleRow> read = ReadAll(std::string(items.bytes()), &report);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(read[0].m_Items.empty());
    EXPECT_TRUE(report.truncated);
    EXPECT_FALSE(report.complete);
}

}  // namespace
}  // namespace velmora::schedule
