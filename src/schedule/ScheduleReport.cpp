/*
 * Turns read and edit faults into log warnings and lines of the schedule report file.
 * OverfullRowLine and MissingItemLine build the lines. AppendToReportFile reads the existing file
 * up to one byte past kReportFileLimit, appends lines while the contents before each append are
 * within the limit, and replaces the file whole. RecordReadReport is the entry point after a read:
 * it logs each fault, then appends a line for each overfull row.
 */
#include "schedule/ScheduleReport.h"

#include <filesystem>
#include <system_error>

#include "platform/FileAccess.h"
#include "platform/FixedFolders.h"
#include "platform/Log.h"
#include "platform/PathMap.h"

namespace velmora::schedule {

std::string OverfullRowLine(std::string_view rowName) {
    // Example: row "Work" gives "Work 1000".
    return std::string(rowName) + " " + std::to_string(ScheduleRow::kMaxItems);
}

std::string MissingItemLine(std::string_view rowName, int index) {
    // Example: row "Work" and index 5 give "Work at:5".
    return std::string(rowName) + " at:" + std::to_string(index);
}

// Only overfull rows make lines; truncation is logged but gets no line.
std::vector<std::string> ReportLines(const ScheduleReadReport& report) {
    std::vector<std::string> lines;
    lines.reserve(report.overfullRows.size());
    for (const std::string& row : report.overfullRows) {
        lines.push_back(OverfullRowLine(row));
    }
    return lines;
}

std::optional<std::string> AppendReportLine(std::string_view oldContents, std::string_view line) {
    // The limit applies to the contents before the append, so the result can pass it by one line,
    // and a file already over it takes nothing more. Each line is prefixed with a newline and a
    // space: empty contents plus "Work at:5" give "\n Work at:5".
    if (oldContents.size() > kReportFileLimit) {
        return std::nullopt;
    }
    std::string contents;
    contents.reserve(oldContents.size() + 2 + line.size());
    contents.append(oldContents).append("\n ").append(line);
    return contents;
}

bool AppendToReportFile(const std::vector<std::string>& lines) {
    if (lines.empty()) {
        // No lines means nothing to do; the file is not touched.
        return true;
    }
    const std::string target = platform::PathMap::ToNative(platform::kScheduleReportFile);
    std::string contents;
    std::string why;
    // One byte past the limit is enough to know the file is over it.
    if (!platform::ReadRegularFile(target, kReportFileLimit + 1, contents, &why)) {
        std::error_code ec;
        // A failed read counts as a missing file only when it gave no reason, the file does not
        // exist and the existence check itself did not fail. Otherwise the lines are not written,
        // so an unreadable report is never overwritten.
        if (!why.empty() || std::filesystem::exists(target, ec) || ec) {
            if (why.empty()) {
                why = "cannot be read";
            }
            platform::LogWarning("schedule", "report file " + target + " " + why + "; " +
                                                 std::to_string(lines.size()) +
                                                 " line(s) not written");
            return false;
        }
        contents.clear();  // no report yet: the first line starts it
    }
    // Lines are appended in order until one is refused; written counts those taken.
    std::size_t written = 0;
    for (const std::string& line : lines) {
        std::optional<std::string> next = AppendReportLine(contents, line);
        if (!next) {
            break;
        }
        contents = std::move(*next);
        ++written;
    }
    // A failed replace counts every line as unwritten.
    if (written > 0 && !platform::ReplaceFileWhole(target, contents)) {
        written = 0;
    }
    if (written < lines.size()) {
        platform::LogWarning(
            "schedule", "report file " + target + ": " + std::to_string(lines.size() - written) +
                            " line(s) not written (over " + std::to_string(kReportFileLimit) +
                            " bytes or not writable)");
        return false;
    }
    return true;
}

void RecordReadReport(const ScheduleReadReport& report) {
    for (const std::string& row : report.overfullRows) {
        platform::LogWarning("schedule", "row \"" + row + "\": items past " +
                                             std::to_string(ScheduleRow::kMaxItems) +
                                             " dropped; edits of this schedule are refused");
    }
    if (report.truncated) {
        platform::LogWarning("schedule",
                             "schedule stream cut short or with a negative count; showing what "
                             "could be read; edits of it are refused");
    }
    // The result is ignored here; AppendToReportFile logs its own failures.
    AppendToReportFile(ReportLines(report));
}

}  // namespace velmora::schedule
