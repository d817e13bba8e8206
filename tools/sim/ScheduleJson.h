#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "schedule/ScheduleModel.h"

namespace velmora::sim {

// Schedules as JSON, for the "schedule" script command and for logging the schedules the panel
// sends back:
//   {"rows": [{"name": "Stage", "items": [{"start": "2026-03-04 09:05", "repeat": 0,
//     "weekdays": [0,1,0,1,0,1,0], "overrides": ["2026-03-09 19:00"], "opaque8": [8 bytes],
//     "tag1": 0, "tag2": 0, "text1": "", "text2": "", "text3": "", "text4": "",
//     "caption": "Doors open"}]}]}
// A time is "YYYY-MM-DD HH:MM[:SS]", "HH:MM[:SS]" or an object of the SYSTEMTIME fields
// (year, month, dayOfWeek, day, hour, minute, second, milliseconds).
std::optional<std::vector<schedule::ScheduleRow>> ParseScheduleJson(const QByteArray& json,
                                                                    const QString& fileName,
                                                                    std::string& error);
std::optional<std::vector<schedule::ScheduleRow>> LoadScheduleJson(const QString& fileName,
                                                                   std::string& error);

// The rows in the same form.
QJsonArray ScheduleRowsToJson(const std::vector<schedule::ScheduleRow>& rows);

}  // namespace velmora::sim
