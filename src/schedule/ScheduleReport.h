#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/ScheduleModel.h"

namespace velmora::schedule {

// The report file keeps growing only while it is small: once it holds more than this many bytes
// nothing more is written, so a server that keeps sending an overfull schedule cannot fill the
// disk.
inline constexpr std::size_t kReportFileLimit = 5000;

// "%s 1000": a row that had more items than a row keeps.
std::string OverfullRowLine(std::string_view rowName);
// "%s at:%d": an item index that the row does not have.
std::string MissingItemLine(std::string_view rowName, int index);

// The report lines of a read, one per overfull row, in the order of the rows.
std::vector<std::string> ReportLines(const ScheduleReadReport& report);

// The report file's contents after `line` is added: the old contents, "\n " and the line. None
// when the old contents are over kReportFileLimit bytes.
std::optional<std::string> AppendReportLine(std::string_view oldContents, std::string_view line);

// Adds each line to the report file (kScheduleReportFile under the drive root), each under the
// size rule, and replaces the file whole, so a reader never sees half a line. A file that is
// over the limit, is not a regular file or cannot be written is left as it is and said in the
// log. False when a line was not written.
bool AppendToReportFile(const std::vector<std::string>& lines);

// What the panel does with a read's report: every fault is logged, and the overfull rows go to
// the report file.
void RecordReadReport(const ScheduleReadReport& report);

}  // namespace velmora::schedule
