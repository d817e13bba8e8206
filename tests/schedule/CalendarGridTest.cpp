// What the calendar shows, without a widget: the 6-week grid, the entries of each cell, the
// title, the colours of the tasks and the time a drop picks.
#include <gtest/gtest.h>

#include <set>

#include "schedule/CalendarGrid.h"

namespace velmora::schedule {
namespace {

TEST(CalendarGrid, StartsOnTheSundayOnOrBeforeTheFirst) {
    struct Case {
        int year, month;
        CellDate first, last;
    };
    const Case cases[] = {
        // 1 March 2026 is a Sunday: the grid starts on it.
        {2026, 3, {2026, 3, 1}, {2026, 4, 11}},
        // 1 January 2026 is a Thursday: the grid starts in the old year.
        {2026, 1, {2025, 12, 28}, {2026, 2, 7}},
        // February of a leap year, starting on a Thursday.
        {2024, 2, {2024, 1, 28}, {2024, 3, 9}},
    };
    for (const Case& c : cases) {
        const CellDates grid = GridDates(c.year, c.month);
        EXPECT_EQ(grid.front(), c.first) << c.year << "-" << c.month;
        EXPECT_EQ(grid.back(), c.last) << c.year << "-" << c.month;
        for (int i = 1; i < kCellCount; ++i) {
            EXPECT_EQ(grid[static_cast<std::size_t>(i)],
                      AddDays(grid[static_cast<std::size_t>(i - 1)], 1));
        }
    }
}

TEST(CalendarGrid, DatesMoveByDaysAndWholeMonths) {
    EXPECT_EQ(AddDays({2026, 2, 28}, 1), (CellDate{2026, 3, 1}));
    EXPECT_EQ(AddDays({2026, 1, 3}, -7), (CellDate{2025, 12, 27}));
    EXPECT_EQ(AddMonths({2026, 1, 31}, 1), (CellDate{2026, 2, 28}));
    EXPECT_EQ(AddMonths({2024, 3, 31}, -1), (CellDate{2024, 2, 29}));
    EXPECT_EQ(AddMonths({2026, 12, 15}, 1), (CellDate{2027, 1, 15}));
    EXPECT_EQ(AddDays({2026, 2, 30}, 1), (CellDate{2026, 2, 30}));  // no date: as it was
}

ScheduleItem Once(int y, int m, int d, int hour, int minute, const char* caption) {
    ScheduleItem item;
    item.m_Start = {static_cast<std::uint16_t>(y),
                    static_cast<std::uint16_t>(m),
                    0,
                    static_cast<std::uint16_t>(d),
                    static_cast<std::uint16_t>(hour),
                    static_cast<std::uint16_t>(minute),
                    0,
                    0};
    item.m_Caption = caption;
    return item;
}

TEST(CalendarEntries, OneOffOnItsDateRepeatingOnItsWeekdaysAtTheirOverrides) {
    ScheduleItem weekly = Once(0, 0, 0, 18, 30, "Rehearsal");
    weekly.m_Repeat = 1;
    weekly.m_Weekdays = {0, 1, 0, 1, 0, 0, 0};           // Monday and Wednesday
    weekly.m_Overrides = {{2026, 3, 0, 9, 19, 0, 0, 0},  // Monday 9 March at 19:00
                          {2026, 5, 0, 4, 7, 0, 0, 0}};  // a date outside the grid
    weekly.m_Tag1 = 7;
    const std::vector<ScheduleRow> rows = {
        {"Stage", {Once(2026, 3, 4, 9, 5, "Doors open"), weekly}},
        {"Lobby", {Once(2026, 3, 4, 8, 0, "Bar opens"), Once(2026, 7, 1, 8, 0, "Elsewhere")}},
    };
    const CellDates grid = GridDates(2026, 3);
    const CellEntries cells = BuildCellEntries(rows, grid);

    // Wednesday 4 March (cell 3): the repeating task and both one-off tasks, by time.
    const auto& wed = cells[3];
    ASSERT_EQ(wed.size(), 3u);
    EXPECT_EQ(wed[0].caption, "Bar opens");
    EXPECT_EQ(wed[0].minutes, 8 * 60);
    EXPECT_EQ(wed[1].caption, "Doors open");
    EXPECT_EQ(wed[1].minutes, 9 * 60 + 5);
    EXPECT_FALSE(wed[1].repeating);
    EXPECT_EQ(wed[2].caption, "Rehearsal");
    EXPECT_EQ(wed[2].minutes, 18 * 60 + 30);
    EXPECT_EQ(wed[2].tag1, 7);
    EXPECT_EQ(wed[2].row, 0);
    EXPECT_EQ(wed[2].item, 1);

    // Monday 9 March (cell 8) shows the override's time, marked as such.
    ASSERT_EQ(cells[8].size(), 1u);
    EXPECT_EQ(cells[8][0].minutes, 19 * 60);
    EXPECT_TRUE(cells[8][0].overridden);
    ASSERT_EQ(cells[1].size(), 1u);  // Monday 2 March: the task's own time
    EXPECT_EQ(cells[1][0].minutes, 18 * 60 + 30);
    EXPECT_FALSE(cells[1][0].overridden);

    // Every Monday and Wednesday of the 6 weeks, nothing on the other days; the task outside
    // the grid nowhere.
    int weeklyCount = 0;
    std::set<int> colours;
    for (int cell = 0; cell < kCellCount; ++cell) {
        for (const CalendarEntry& e : cells[static_cast<std::size_t>(cell)]) {
            EXPECT_NE(e.caption, "Elsewhere");
            if (e.caption == "Rehearsal") {
                ++weeklyCount;
                EXPECT_TRUE(cell % 7 == 1 || cell % 7 == 3) << cell;
                colours.insert(e.task);
            }
        }
    }
    EXPECT_EQ(weeklyCount, 12);
    EXPECT_EQ(colours.size(), 1u);  // one task, one colour on every day it appears
}

TEST(CalendarLook, TitlesTimesAndColours) {
    EXPECT_EQ(CalendarTitle(CalendarView::Month, 2026, 3, 4), "March 2026");
    EXPECT_EQ(CalendarTitle(CalendarView::Week, 2026, 3, 0), "March 2026\nWeek:1");
    EXPECT_EQ(CalendarTitle(CalendarView::Week, 2026, 12, 5), "December 2026\nWeek:6");

    EXPECT_EQ(FormatMinutes(0), "00:00");
    EXPECT_EQ(FormatMinutes(14 * 60 + 30), "14:30");
    EXPECT_EQ(FormatMinutes(23 * 60 + 59), "23:59");

    // Neighbouring tasks never share a colour, and the colours are light enough for dark text.
    for (int task = 0; task < 64; ++task) {
        const std::uint32_t c = TaskColour(task);
        const int r = static_cast<int>(c >> 16 & 0xFF);
        const int g = static_cast<int>(c >> 8 & 0xFF);
        const int b = static_cast<int>(c & 0xFF);
        EXPECT_GT(0.299 * r + 0.587 * g + 0.114 * b, 140) << task;
        for (int other = std::max(0, task - 4); other < task; ++other) {
            EXPECT_NE(TaskColour(other), c) << task << " " << other;
        }
    }
    EXPECT_EQ(TaskColour(5), TaskColour(5));
}

TEST(CalendarDrop, WeekViewTimeFollowsThePointerAndNeverPicksMidnight) {
    struct Case {
        double fraction;
        int minutes;
    };
    const Case cases[] = {
        {14.5 / 24, 14 * 60 + 30},
        {(14 * 60 + 37) / 1440.0, 14 * 60 + 30},
        {(14 * 60 + 38) / 1440.0, 14 * 60 + 45},
        {0.0, 15},  // the top of the day is 00:15, not the "no time" midnight
        {-0.3, 15},
        {1.0, 23 * 60 + 45},
        {2.0, 23 * 60 + 45},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WeekViewDropMinutes(c.fraction), c.minutes) << c.fraction;
    }
}

TEST(CalendarDrop, NoticeCellsBecomeDates) {
    const CellDates grid = GridDates(2026, 3);
    const ScheduleEdit onCell = EditFromNotice(EditSource::Drop, 11, 0, 1, 870, grid);
    ASSERT_TRUE(onCell.date.has_value());
    EXPECT_EQ(*onCell.date, (CellDate{2026, 3, 12}));
    EXPECT_EQ(onCell.minutes, 870);
    for (int cell : {-1, 42, 1000}) {
        EXPECT_FALSE(EditFromNotice(EditSource::Drop, cell, 0, 1, 870, grid).date) << cell;
    }
}

}  // namespace
}  // namespace velmora::schedule
