/*
 * Computes what the calendar shows, with no painting: the 42 dates of a month grid, the entries in
 * each cell, titles, time labels, task colours and the time a week-view drop picks. Date
 * arithmetic goes through std::chrono year_month_day and sys_days, so month lengths, leap years
 * and year changes come from the library. GridDates builds the grid that CellOf, BuildCellEntries
 * and EditFromNotice then index by cell number. A cell index only means the same date in each of
 * them when they are all given the same grid. No function keeps state between calls.
 */
#include "schedule/CalendarGrid.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace velmora::schedule {
namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr int kMinutesPerDay = 24 * 60;

// Performs no range check of its own; IsValidDate checks month and day before it calls this,
// through short-circuit evaluation.
year_month_day ToYmd(const CellDate& date) {
    return year_month_day{std::chrono::year{date.year},
                          std::chrono::month{static_cast<unsigned>(date.month)},
                          std::chrono::day{static_cast<unsigned>(date.day)}};
}

CellDate FromYmd(const year_month_day& ymd) {
    return CellDate{static_cast<int>(ymd.year()), static_cast<int>(unsigned(ymd.month())),
                    static_cast<int>(unsigned(ymd.day()))};
}

bool SameDate(const SystemTime& t, const CellDate& d) {
    return t.year == d.year && t.month == d.month && t.day == d.day;
}

// Seconds are ignored: 09:30:45 gives 9 * 60 + 30 = 570.
int MinutesOf(const SystemTime& t) {
    return t.hour * 60 + t.minute;
}

}  // namespace

// The month and day bounds are tested before ToYmd runs, so std::chrono never sees a month outside
// 1..12. ok() then checks the day against the month's length: 29 February 2024 passes, 29 February
// 2023 fails.
bool IsValidDate(const CellDate& date) {
    return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 &&
           date.day >= 1 && ToYmd(date).ok();
}

CellDate AddDays(const CellDate& date, int days) {
    if (!IsValidDate(date)) {
        return date;
    }
    // Converting to a serial day count and back lets the addition cross month and year ends: 31
    // December 2025 plus 1 gives 1 January 2026.
    return FromYmd(year_month_day{sys_days(ToYmd(date)) + std::chrono::days{days}});
}

CellDate AddMonths(const CellDate& date, int months) {
    if (!IsValidDate(date)) {
        return date;
    }
    // The day is set to 1 here so the month arithmetic never works on an invalid day. year_month
    // plus months carries into the year: November 2025 plus 3 gives February 2026.
    const auto first =
        std::chrono::year{date.year} / std::chrono::month{static_cast<unsigned>(date.month)} / 1;
    const std::chrono::year_month moved =
        std::chrono::year_month{first.year(), first.month()} + std::chrono::months{months};
    const unsigned last = unsigned((moved / std::chrono::last).day());
    // The day is clamped to the target month's last day: 31 January 2025 plus one month gives last
    // = 28, so the result is 28 February 2025.
    const unsigned day = std::min(static_cast<unsigned>(date.day), last);
    return FromYmd(moved / std::chrono::day{day});
}

CellDates GridDates(int year, int month) {
    CellDates grid{};
    const CellDate first{year, month, 1};
    // An invalid year or month leaves every cell value-initialised. IsValidDate rejects such
    // cells, so EditFromNotice gives no date for any of them.
    if (!IsValidDate(first)) {
        return grid;
    }
    const sys_days firstDay{ToYmd(first)};
    const unsigned weekday = std::chrono::weekday{firstDay}.c_encoding();  // Sunday 0
    // The grid backs up by the first day's weekday. If the 1st is a Wednesday (3), start is three
    // days earlier and the 1st lands in cell 3. Forty-two cells hold even a 31-day month starting
    // on a Saturday, which ends in cell 36.
    const sys_days start = firstDay - std::chrono::days{weekday};
    for (int i = 0; i < kCellCount; ++i) {
        grid[static_cast<std::size_t>(i)] = FromYmd(year_month_day{start + std::chrono::days{i}});
    }
    return grid;
}

// Grid dates are consecutive, so a date appears at most once. Any date outside the six weeks,
// including other days of neighbouring months, gives -1.
int CellOf(const CellDates& grid, const CellDate& date) {
    const auto found = std::find(grid.begin(), grid.end(), date);
    return found == grid.end() ? -1 : static_cast<int>(found - grid.begin());
}

CellEntries BuildCellEntries(const std::vector<ScheduleRow>& rows, const CellDates& grid) {
    CellEntries cells;
    // The task number advances for every item of every row, even items that land on no cell. A
    // task therefore keeps the same number, and the same colour, whichever month is shown.
    int task = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<ScheduleItem>& items = rows[r].m_Items;
        for (std::size_t i = 0; i < items.size(); ++i, ++task) {
            const ScheduleItem& item = items[i];
            CalendarEntry entry;
            entry.caption = item.m_Caption;
            entry.minutes = MinutesOf(item.m_Start);
            entry.row = static_cast<int>(r);
            entry.item = static_cast<int>(i);
            entry.tag1 = item.m_Tag1;
            entry.repeating = item.m_Repeat != 0;
            entry.task = task;
            // A one-off task is placed only by the date of m_Start. If that date is outside the
            // grid, the task is not shown, and continue skips the weekday loop.
            if (!entry.repeating) {
                const int cell =
                    CellOf(grid, CellDate{item.m_Start.year, item.m_Start.month, item.m_Start.day});
                if (cell >= 0) {
                    cells[static_cast<std::size_t>(cell)].push_back(entry);
                }
                continue;
            }
            // A repeating task goes on every cell whose weekday flag is set, across all 42 cells,
            // including days of the neighbouring months. Its m_Start date plays no part in which
            // cells it appears on.
            for (int cell = 0; cell < kCellCount; ++cell) {
                if (item.m_Weekdays[static_cast<std::size_t>(cell % kDaysPerWeek)] == 0) {
                    continue;
                }
                // Each cell gets its own copy, so an override found for one date does not carry
                // over to the cells after it.
                CalendarEntry shown = entry;
                const CellDate& date = grid[static_cast<std::size_t>(cell)];
                // The first override of a date is the one an edit replaces, so it is the one
                // shown.
                const auto override =
                    std::find_if(item.m_Overrides.begin(), item.m_Overrides.end(),
                                 [&](const SystemTime& t) { return SameDate(t, date); });
                if (override != item.m_Overrides.end()) {
                    shown.minutes = MinutesOf(*override);
                    shown.overridden = true;
                }
                cells[static_cast<std::size_t>(cell)].push_back(std::move(shown));
            }
        }
    }
    // Entries were appended in row and item order, and the sort is stable. Two tasks at 09:00 in
    // one cell therefore stay in schedule order.
    for (std::vector<CalendarEntry>& cell : cells) {
        std::stable_sort(
            cell.begin(), cell.end(),
            [](const CalendarEntry& a, const CalendarEntry& b) { return a.minutes < b.minutes; });
    }
    return cells;
}

std::string MonthName(int month) {
    static const char* const kNames[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    // An out-of-range month gives an empty name, so CalendarTitle would start with a bare space.
    return month >= 1 && month <= 12 ? kNames[month - 1] : std::string();
}

std::string WeekdayName(int weekday) {
    static const char* const kNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    return weekday >= 0 && weekday < kDaysPerWeek ? kNames[weekday] : std::string();
}

// weekIndex is 0-based: 0 shows "Week:1".
std::string CalendarTitle(CalendarView view, int year, int month, int weekIndex) {
    std::string title = MonthName(month) + " " + std::to_string(year);
    if (view == CalendarView::Week) {
        title += "\nWeek:" + std::to_string(weekIndex + 1);
    }
    return title;
}

std::string FormatMinutes(int minutes) {
    // Clamping to 0..1439 keeps the hour at two digits. 570 gives "09:30", 1440 gives "23:59" and
    // -5 gives "00:00".
    const int clamped = std::clamp(minutes, 0, kMinutesPerDay - 1);
    const auto two = [](int v) {
        return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    };
    return two(clamped / 60) + ":" + two(clamped % 60);
}

std::uint32_t TaskColour(int task) {
    // Golden-angle hue steps, at a saturation and value that keep black text readable.
    const double hue = std::fmod(std::abs(task) * 137.50776405, 360.0);
    const double s = 0.45;
    const double v = 0.93;
    // This is the standard HSV to RGB conversion. Here c = 0.4185 and m = 0.5115, so every channel
    // lies between about 130 and 237 out of 255.
    const double c = v * s;
    const double x = c * (1 - std::fabs(std::fmod(hue / 60.0, 2.0) - 1));
    const double m = v - c;
    double r = 0;
    double g = 0;
    double b = 0;
    // hue is below 360, so the sector is 0..5, and default covers sector 5. Task 0 has hue 0,
    // which gives r = c and x = 0, so the colour is 0xED8282.
    switch (static_cast<int>(hue / 60.0)) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    // Each channel is offset by m, scaled to 0..255 and rounded, then packed into 0xRRGGBB.
    const auto channel = [m](double f) {
        return static_cast<std::uint32_t>(std::lround((f + m) * 255.0)) & 0xFFu;
    };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

int WeekViewDropMinutes(double fractionOfDay) {
    // A non-finite fraction falls back to the earliest pickable time, 00:15.
    if (!std::isfinite(fractionOfDay)) {
        return kDropStepMinutes;
    }
    // Example: a fraction of 0.5 gives 720 minutes, which is 48 steps exactly, so 12:00. A
    // fraction of 0.004 gives 5.76 minutes, which rounds to 0.
    const double minutes = std::clamp(fractionOfDay, 0.0, 1.0) * kMinutesPerDay;
    const int snapped =
        static_cast<int>(std::lround(minutes / kDropStepMinutes)) * kDropStepMinutes;
    // This clamp keeps a drop off 0, the "no time" that ApplyScheduleEdit ignores, and off 1440.
    // The 0.004 case above becomes 15, and a fraction of 1.0 becomes 1425.
    return std::clamp(snapped, kDropStepMinutes, kMinutesPerDay - kDropStepMinutes);
}

double WeekViewFraction(int minutes) {
    // Clamped to 0..1440 inclusive, so 1440 maps to 1.0 and 720 to 0.5.
    return std::clamp(minutes, 0, kMinutesPerDay) / static_cast<double>(kMinutesPerDay);
}

// minutes is passed through unchecked; ApplyScheduleEdit validates it. The date stays empty for a
// cell outside 0..41 or an invalid grid cell. An empty date makes a drop do nothing, and makes an
// edit of a repeating task be refused.
ScheduleEdit EditFromNotice(EditSource source, int cell, int row, int item, int minutes,
                            const CellDates& grid) {
    ScheduleEdit edit;
    edit.source = source;
    edit.row = row;
    edit.item = item;
    edit.minutes = minutes;
    if (cell >= 0 && cell < kCellCount && IsValidDate(grid[static_cast<std::size_t>(cell)])) {
        edit.date = grid[static_cast<std::size_t>(cell)];
    }
    return edit;
}

}  // namespace velmora::schedule
