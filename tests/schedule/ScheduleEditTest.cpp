// The edit rules of a drag on the calendar, the commands that carry the result to the server,
// and the delayed 159 after changes in place.
#include <gtest/gtest.h>

#include <functional>

#include "net/ByteStream.h"
#include "net/TagText.h"
#include "platform/Tick.h"
#include "schedule/ScheduleCloseNotice.h"
#include "schedule/ScheduleEdit.h"
#include "support/LogCapture.h"

namespace velmora::schedule {
namespace {

constexpr int kOnce = 0;    // index of the one-off task in row 0
constexpr int kWeekly = 1;  // index of the repeating task in row 0

// Builds a fresh fixture: row "Stage" holds a one-off at 4 March 2026 09:05 with non-zero weekday,
// second and millisecond fields, and a weekly task at 18:30 on Monday, Wednesday and Friday with
// one override on 9 March at 19:00. Row "Lobby" holds one default item. Each call returns a new
// copy, so a test can change it and still compare against a fresh one.
std::vector<ScheduleRow> Rows() {
    ScheduleItem once;
    once.m_Start = {2026, 3, 3, 4, 9, 5, 3, 7};
    once.m_Caption = "Doors open";
    ScheduleItem weekly;
    weekly.m_Start = {0, 0, 0, 0, 18, 30, 0, 0};
    weekly.m_Repeat = 1;
    weekly.m_Weekdays = {0, 1, 0, 1, 0, 1, 0};
    weekly.m_Overrides = {{2026, 3, 0, 9, 19, 0, 0, 0}};
    weekly.m_Caption = "Rehearsal";
    return {ScheduleRow{"Stage", {once, weekly}}, ScheduleRow{"Lobby", {ScheduleItem{}}}};
}

// Reaches into row 0 only, with no bounds check; callers pass kOnce or kWeekly.
ScheduleItem& At(std::vector<ScheduleRow>& rows, int item) {
    return rows[0].m_Items[static_cast<std::size_t>(item)];
}

// One table row: complete is passed straight to ApplyScheduleEdit. expectedChange is applied to a
// fresh copy to build the rows the edit must leave, and whether it is set is also the expected
// value of outcome.changed. reportLine is the exact report text, or empty.
struct EditCase {
    const char* name;
    bool complete;
    ScheduleEdit edit;
    std::function<void(std::vector<ScheduleRow>&)> expectedChange;  // null: rows unchanged
    bool send;
    bool armClose;
    const char* reportLine;
};

// Thursday 12 March is not one of the weekly task's days and has no override, so an edit there
// appends one. Monday 9 March already has one, so an edit there replaces it.
constexpr CellDate kMar12{2026, 3, 12};
constexpr CellDate kMar9{2026, 3, 9};

TEST(ScheduleEditRules, Table) {
    const EditCase cases[] = {
        {"one-off moved to 14:30 on another date changes only its time",
         true,
         {EditSource::Drop, 0, kOnce, kMar12, 14 * 60 + 30},
         [](auto& rows) {
             // A one-off keeps its own date, weekday, seconds and milliseconds; only hour and
             // minute follow the edit, even though the drop names 12 March.
             At(rows, kOnce).m_Start.hour = 14;
             At(rows, kOnce).m_Start.minute = 30;
         },
         true,
         false,
         ""},
        {"one-off changed in place needs no date and arms the 159",
         true,
         {EditSource::InPlace, 0, kOnce, std::nullopt, 23 * 60 + 59},
         [](auto& rows) {
             // 23:59 is 1439 minutes, the last value accepted; 1440 appears below as refused.
             At(rows, kOnce).m_Start.hour = 23;
             At(rows, kOnce).m_Start.minute = 59;
         },
         true,
         true,
         ""},
        {"repeating on a new date appends an override",
         true,
         {EditSource::Drop, 0, kWeekly, kMar12, 7 * 60 + 15},
         [](auto& rows) {
             // The override is built from the target date and the minutes: 435 gives hour 7,
             // minute 15, with the weekday field left 0.
             At(rows, kWeekly).m_Overrides.push_back({2026, 3, 0, 12, 7, 15, 0, 0});
         },
         true,
         false,
         ""},
        {"repeating on a date with an override replaces it",
         true,
         {EditSource::InPlace, 0, kWeekly, kMar9, 20 * 60},
         [](auto& rows) { At(rows, kWeekly).m_Overrides[0] = {2026, 3, 0, 9, 20, 0, 0, 0}; },
         true,
         true,
         ""},
        {"time 0 sends nothing",
         true,
         {EditSource::Drop, 0, kOnce, kMar12, 0},
         nullptr,
         false,
         false,
         ""},
        {"time 0 in place sends nothing",
         true,
         {EditSource::InPlace, 0, kWeekly, kMar9, 0},
         nullptr,
         false,
         false,
         ""},
        {"a time past the day is refused",
         true,
         {EditSource::Drop, 0, kOnce, kMar12, 24 * 60},
         nullptr,
         false,
         false,
         ""},
        {"a negative time is refused",
         true,
         {EditSource::Drop, 0, kOnce, kMar12, -30},
         nullptr,
         false,
         false,
         ""},
        {"a drop on no cell sends nothing",
         true,
         {EditSource::Drop, 0, kOnce, std::nullopt, 600},
         nullptr,
         false,
         false,
         ""},
        {"repeating in place without a cell is refused",
         true,
         {EditSource::InPlace, 0, kWeekly, std::nullopt, 600},
         nullptr,
         false,
         false,
         ""},
        {"repeating on an impossible date is refused",
         true,
         {EditSource::Drop, 0, kWeekly, CellDate{2026, 2, 30}, 600},
         nullptr,
         false,
         false,
         ""},
        {"repeating on month 0 is refused",
         true,
         {EditSource::Drop, 0, kWeekly, CellDate{2026, 0, 1}, 600},
         nullptr,
         false,
         false,
         ""},
        {"a missing item on a drop sends the schedule as it is",
         true,
         {EditSource::Drop, 0, 7, kMar12, 600},
         nullptr,
         true,
         false,
         "Stage at:7"},
        {"a missing item in place sends nothing",
         true,
         {EditSource::InPlace, 1, -1, kMar12, 600},
         nullptr,
         false,
         false,
         "Lobby at:-1"},
        {"a missing row on a drop sends the schedule as it is",
         true,
         {EditSource::Drop, 2, 0, kMar12, 600},
         nullptr,
         true,
         false,
         ""},
        {"an incomplete schedule is never edited nor sent",
         false,
         {EditSource::Drop, 0, kOnce, kMar12, 600},
         nullptr,
         false,
         false,
         ""},
    };
    // Held for the whole loop; the lines logged by refusals are not inspected here, only in
    // RefusalsAreLogged.
    test::LogCapture log;
    for (const EditCase& c : cases) {
        // ApplyScheduleEdit changes rows in place, so each case starts from a new fixture.
        std::vector<ScheduleRow> rows = Rows();
        std::vector<ScheduleRow> expected = Rows();
        if (c.expectedChange) {
            c.expectedChange(expected);
        }
        const EditOutcome outcome = ApplyScheduleEdit(rows, c.complete, c.edit);
        EXPECT_EQ(rows, expected) << c.name;
        // changed must be true exactly for the cases that describe a change, and false for every
        // refusal and for the sends of an unchanged schedule.
        EXPECT_EQ(outcome.changed, static_cast<bool>(c.expectedChange)) << c.name;
        EXPECT_EQ(outcome.send, c.send) << c.name;
        EXPECT_EQ(outcome.armClose, c.armClose) << c.name;
        EXPECT_EQ(outcome.reportLine, c.reportLine) << c.name;
    }
}

// The first drop appends 12 March at 10:00; the second finds that date and replaces it with 11:45,
// so one override per date remains after 9 March.
TEST(ScheduleEditRules, DraggingARepeatingTaskTwiceOnOneDateLeavesOneOverride) {
    std::vector<ScheduleRow> rows = Rows();
    for (int minutes : {10 * 60, 11 * 60 + 45}) {
        EXPECT_TRUE(
            ApplyScheduleEdit(rows, true, {EditSource::Drop, 0, kWeekly, kMar12, minutes}).changed);
    }
    const std::vector<SystemTime> expected = {{2026, 3, 0, 9, 19, 0, 0, 0},
                                              {2026, 3, 0, 12, 11, 45, 0, 0}};
    EXPECT_EQ(At(rows, kWeekly).m_Overrides, expected);
    // The task's own 18:30 start is never touched by an override edit.
    EXPECT_EQ(At(rows, kWeekly).m_Start, Rows()[0].m_Items[kWeekly].m_Start);
}

// The server may have written a date twice; after an edit of that date it is there once, with
// the new time, and the other dates keep their place.
TEST(ScheduleEditRules, DuplicateOverridesOfTheEditedDateCollapse) {
    std::vector<ScheduleRow> rows = Rows();
    At(rows, kWeekly).m_Overrides = {
        {2026, 3, 0, 12, 8, 0, 0, 0}, {2026, 3, 0, 9, 19, 0, 0, 0}, {2026, 3, 0, 12, 9, 0, 0, 0}};
    // The first 12 March entry takes 06:00 in its place and the later 12 March entry at 09:00 is
    // dropped, leaving 9 March second.
    ApplyScheduleEdit(rows, true, {EditSource::Drop, 0, kWeekly, kMar12, 6 * 60});
    const std::vector<SystemTime> expected = {{2026, 3, 0, 12, 6, 0, 0, 0},
                                              {2026, 3, 0, 9, 19, 0, 0, 0}};
    EXPECT_EQ(At(rows, kWeekly).m_Overrides, expected);
}

// Three refusals: an incomplete schedule, a repeating task in place with no date, and item 9 on a
// drop, which the table shows is still sent but reported. Each must produce exactly one log line.
TEST(ScheduleEditRules, RefusalsAreLogged) {
    test::LogCapture log;
    std::vector<ScheduleRow> rows = Rows();
    ApplyScheduleEdit(rows, false, {EditSource::Drop, 0, kOnce, kMar12, 600});
    ApplyScheduleEdit(rows, true, {EditSource::InPlace, 0, kWeekly, std::nullopt, 600});
    ApplyScheduleEdit(rows, true, {EditSource::Drop, 0, 9, kMar12, 600});
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) {
        // rfind with start 0 can only match at position 0, so this is a prefix test.
        EXPECT_EQ(line.rfind("schedule: ", 0), 0u) << line;
    }
}

// The edit command must carry the entire schedule: reading its sized payload back gives rows equal
// to the edited ones, marked complete, with no bytes left over.
TEST(ScheduleCommands, EditCarriesTheWholeScheduleAndCloseIsAnEmptyText) {
    std::vector<ScheduleRow> rows = Rows();
    ApplyScheduleEdit(rows, true, {EditSource::Drop, 0, kWeekly, kMar12, 600});
    const std::string message = ComposeScheduleEditCommand(rows);
    EXPECT_EQ(message.rfind("Cmd:158:", 0), 0u);
    net::ByteStream payload;
    ASSERT_GT(net::ReadSizedPayload(payload, message), 0);
    ScheduleReadReport report;
    EXPECT_EQ(ReadScheduleRows(payload, &report), rows);
    EXPECT_TRUE(report.complete);
    EXPECT_TRUE(payload.AtEnd());

    net::ByteStream empty;
    // An empty schedule still produces a payload; its read size is 4.
    EXPECT_EQ(net::ReadSizedPayload(empty, ComposeScheduleEditCommand({})), 4);

    // The close command carries no schedule data and is always this fixed text.
    EXPECT_EQ(ComposeScheduleClosedCommand(), "Cmd:159: *E-EB");
}

// Each test drives the tick from 1,000,000 so time moves only through AdvanceTick; TearDown
// releases it so later tests do not see a driven clock.
class CloseNoticeTest : public ::testing::Test {
protected:
    void SetUp() override { platform::DriveTick(1'000'000); }
    void TearDown() override { platform::ReleaseTick(); }
};

TEST_F(CloseNoticeTest, DueOnceAfterTheDelaySinceTheLastChange) {
    ScheduleCloseNotice notice;
    EXPECT_FALSE(notice.TakeDue());  // never armed
    notice.Arm();
    platform::AdvanceTick(2000);
    EXPECT_FALSE(notice.TakeDue());
    notice.Arm();  // another change restarts the delay
    platform::AdvanceTick(2999);
    EXPECT_FALSE(notice.TakeDue());
    // 2999 ms after the second Arm, 1 ms remains, so the delay is 3000 ms counted from the most
    // recent Arm, not the first.
    EXPECT_EQ(notice.RemainingMs(), 1u);
    platform::AdvanceTick(1);
    EXPECT_TRUE(notice.TakeDue());
    // TakeDue reports the due notice once and disarms it, so a second call finds nothing.
    EXPECT_FALSE(notice.TakeDue());
    EXPECT_FALSE(notice.Armed());

    notice.Arm();
    // Cancel disarms, so even a full kDelayMs later nothing is due.
    notice.Cancel();
    platform::AdvanceTick(ScheduleCloseNotice::kDelayMs);
    EXPECT_FALSE(notice.TakeDue());
}

}  // namespace
}  // namespace velmora::schedule
