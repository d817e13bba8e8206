#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "schedule/ScheduleEdit.h"
#include "schedule/ScheduleModel.h"

namespace velmora::schedule {

// What the calendar shows, without any painting: the 42 day cells of a month, the entries each
// cell holds, the title, the colours of the tasks and the time a drop picks. The calendar
// control is a thin widget over these.

inline constexpr int kCellCount = 42;  // 6 weeks of 7 days, Sunday first
inline constexpr int kDaysPerWeek = 7;
inline constexpr int kWeekCount = kCellCount / kDaysPerWeek;
inline constexpr std::uint32_t kEntryFrameColour = 0x646464;  // timer 1 sets frames back to it

enum class CalendarView { Week, Month };

using CellDates = std::array<CellDate, kCellCount>;

// The grid of the month `year`/`month`: cell 0 is the Sunday on or before the month's first day,
// so the month's days all fall in the first five or six weeks and the weekday of cell i is
// i % 7 (Sunday 0), the order of ScheduleItem::m_Weekdays.
CellDates GridDates(int year, int month);
// The cell that shows `date` in `grid`, or -1.
int CellOf(const CellDates& grid, const CellDate& date);
// The date `days` after `date` (negative: before). An invalid date is returned as it is.
CellDate AddDays(const CellDate& date, int days);
// `date` moved by `months` whole months, its day kept within the target month (31 January plus
// one month is the last day of February).
CellDate AddMonths(const CellDate& date, int months);
bool IsValidDate(const CellDate& date);

// One task as one cell shows it.
struct CalendarEntry {
    std::string caption;  // m_Caption
    int minutes = 0;      // start as minutes of the day (an override's time where it has one)
    int row = -1;         // where the task is in the schedule
    int item = -1;
    std::uint8_t tag1 = 0;
    bool repeating = false;
    bool overridden = false;  // a repeating task shown at its override time for this date
    int task = 0;             // the task's number in the whole schedule: picks its colour
    std::uint32_t frameColour = kEntryFrameColour;

    friend bool operator==(const CalendarEntry&, const CalendarEntry&) = default;
};

using CellEntries = std::array<std::vector<CalendarEntry>, kCellCount>;

// The entries of every cell, each cell's in the order of their times (tasks at the same time in
// schedule order): a one-off task on the cell of its date, a repeating task on every cell whose
// weekday it repeats on, at the time of that date's override when it has one.
CellEntries BuildCellEntries(const std::vector<ScheduleRow>& rows, const CellDates& grid);

// The week of the 6-week grid that holds cell `cell`, 0-based; "Week:%d" shows it plus one, so
// the first row of the month's grid is week 1 whichever calendar week it is.
inline int WeekOfCell(int cell) {
    return cell / kDaysPerWeek;
}

// "March 2026" in month view, "March 2026\nWeek:2" in week view (weekIndex 0-based).
std::string CalendarTitle(CalendarView view, int year, int month, int weekIndex);
std::string MonthName(int month);
// Sunday first: "Sun" .. "Sat".
std::string WeekdayName(int weekday);

// "HH:MM", 24-hour clock.
std::string FormatMinutes(int minutes);

// The colour of task number `task` (0xRRGGBB): hues a golden angle apart, so that neighbouring
// tasks never look alike however many there are, light enough for dark text.
std::uint32_t TaskColour(int task);

// How a drop picks its time.
// - Week view: the day columns are a time axis from 00:00 at the top to 24:00 at the bottom; the
//   drop takes the time under the pointer, rounded to kDropStepMinutes. Midnight is the
//   calendar's "no time" (a drop with it sends nothing), so the earliest time a drop can pick is
//   00:15 and the latest 23:45.
// - Month view: a day cell has no time axis, so the entry keeps the time it shows (its override
//   time on a date that has one); moving a task to another day keeps it at its hour.
inline constexpr int kDropStepMinutes = 15;
int WeekViewDropMinutes(double fractionOfDay);
// Where `minutes` lies on the week view's time axis, 0..1.
double WeekViewFraction(int minutes);

// The edit the calendar's notification asks for: the notification's cell (0..41, -1 for no
// cell) turned into the date of `grid`.
ScheduleEdit EditFromNotice(EditSource source, int cell, int row, int item, int minutes,
                            const CellDates& grid);

}  // namespace velmora::schedule
