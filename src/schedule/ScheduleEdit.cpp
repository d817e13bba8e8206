/*
 * Applies one calendar edit to the in-memory schedule rows and composes the two commands that
 * follow it. ApplyScheduleEdit checks, in order, completeness, time, cell, row and item. It then
 * changes either a one-off task's start time or, through SetOverride, a repeating task's override
 * for one date. The EditOutcome it returns tells the caller whether to send
 * ComposeScheduleEditCommand and whether to arm the close notice, whose expiry sends
 * ComposeScheduleClosedCommand. The caller owns the rows.
 */
#include "schedule/ScheduleEdit.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

#include "net/CommandNumbers.h"
#include "net/CommandText.h"
#include "platform/Log.h"
#include "schedule/ScheduleReport.h"

namespace velmora::schedule {
namespace {

constexpr int kMinutesPerDay = 24 * 60;

bool ValidDate(const CellDate& date) {
    // The upper bound is that of the 16-bit SystemTime fields the date is written into.
    // IsValidDate in CalendarGrid stops at 9999 instead.
    if (date.year < 1 || date.year > std::numeric_limits<std::uint16_t>::max()) {
        return false;
    }
    const std::chrono::year_month_day ymd{std::chrono::year{date.year},
                                          std::chrono::month{static_cast<unsigned>(date.month)},
                                          std::chrono::day{static_cast<unsigned>(date.day)}};
    return date.month >= 1 && date.day >= 1 && ymd.ok();
}

bool SameDate(const SystemTime& t, const SystemTime& u) {
    return t.year == u.year && t.month == u.month && t.day == u.day;
}

// Callers pass minutes of 1..1439, so 570 becomes hour 9, minute 30. dayOfWeek, second and
// milliseconds keep their default 0.
void SetOverride(ScheduleItem& item, const CellDate& date, int minutes) {
    SystemTime when;
    when.year = static_cast<std::uint16_t>(date.year);
    when.month = static_cast<std::uint16_t>(date.month);
    when.day = static_cast<std::uint16_t>(date.day);
    when.hour = static_cast<std::uint16_t>(minutes / 60);
    when.minute = static_cast<std::uint16_t>(minutes % 60);
    auto& overrides = item.m_Overrides;
    const auto first = std::find_if(overrides.begin(), overrides.end(),
                                    [&](const SystemTime& t) { return SameDate(t, when); });
    // Replacing the first match in place keeps the overrides in order. BuildCellEntries shows the
    // first match for a date, so the shown time is the edited one.
    if (first == overrides.end()) {
        overrides.push_back(when);
        return;
    }
    *first = when;
    // One date, one time: a duplicate the server sent would otherwise win or lose at random.
    overrides.erase(std::remove_if(std::next(first), overrides.end(),
                                   [&](const SystemTime& t) { return SameDate(t, when); }),
                    overrides.end());
}

}  // namespace

EditOutcome ApplyScheduleEdit(std::vector<ScheduleRow>& rows, bool complete,
                              const ScheduleEdit& edit) {
    EditOutcome outcome;
    // Completeness is checked first, so no path can send a schedule that the read left incomplete.
    if (!complete) {
        platform::LogWarning("schedule",
                             "edit refused: the schedule was not read completely, and sending "
                             "it back would delete the tasks left out");
        return outcome;
    }
    // Returns without a log, unlike the refusals below.
    if (edit.minutes == 0) {
        return outcome;  // the calendar's "no time": nothing was moved
    }
    if (edit.minutes < 0 || edit.minutes >= kMinutesPerDay) {
        platform::LogWarning("schedule", "edit refused: time " + std::to_string(edit.minutes) +
                                             " is not a minute of the day");
        return outcome;
    }
    // A drop with no cell returns before the row check, so it sends nothing.
    if (edit.source == EditSource::Drop && !edit.date) {
        return outcome;  // dropped on no cell
    }
    const bool drop = edit.source == EditSource::Drop;
    if (edit.row < 0 || static_cast<std::size_t>(edit.row) >= rows.size()) {
        platform::LogWarning("schedule", "edit of row " + std::to_string(edit.row) + " of " +
                                             std::to_string(rows.size()) + ": no such row");
        // For a drop, the rows go back unchanged; changed stays false.
        outcome.send = drop;
        return outcome;
    }
    ScheduleRow& row = rows[static_cast<std::size_t>(edit.row)];
    if (edit.item < 0 || static_cast<std::size_t>(edit.item) >= row.m_Items.size()) {
        platform::LogWarning("schedule", "edit of item " + std::to_string(edit.item) +
                                             " of row \"" + row.m_Name + "\": no such item");
        outcome.reportLine = MissingItemLine(row.m_Name, edit.item);
        outcome.send = drop;
        return outcome;
    }
    ScheduleItem& item = row.m_Items[static_cast<std::size_t>(edit.item)];
    // Only hour and minute change; the date, seconds and milliseconds of m_Start stay as read.
    if (item.m_Repeat == 0) {
        item.m_Start.hour = static_cast<std::uint16_t>(edit.minutes / 60);
        item.m_Start.minute = static_cast<std::uint16_t>(edit.minutes % 60);
    } else {
        // Without a valid date, send stays false, so even a drop sends nothing here.
        if (!edit.date || !ValidDate(*edit.date)) {
            platform::LogWarning("schedule", "edit of repeating task \"" + item.m_Caption +
                                                 "\" refused: no valid date for its override");
            return outcome;
        }
        SetOverride(item, *edit.date, edit.minutes);
    }
    outcome.changed = true;
    outcome.send = true;
    // Only an in-place change arms the delayed closing command; a drop does not.
    outcome.armClose = edit.source == EditSource::InPlace;
    return outcome;
}

std::string ComposeScheduleEditCommand(const std::vector<ScheduleRow>& rows) {
    // The payload is the whole schedule, not just the edited item.
    return net::ComposeBinaryCommand(net::cmd::kScheduleEdit, "", WriteScheduleRows(rows));
}

std::string ComposeScheduleClosedCommand() {
    return net::ComposeCommand(net::cmd::kScheduleClosed, "");
}

}  // namespace velmora::schedule
