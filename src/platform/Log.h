#pragma once

#include <string_view>

namespace velmora::platform {

// Where input was dropped, a file refused or a write failed, the library that noticed says so
// in one line. Libraries without Qt log through here; the program routes the lines into its
// logging categories ("velmora.<subsystem>"), and without a sink they go to standard error.
using LogSink = void (*)(std::string_view subsystem, std::string_view line);

// nullptr restores standard error. Safe to call while other threads log.
void SetLogSink(LogSink sink);

// `subsystem` is the folder of the caller: "net", "panel", "audio", "schedule", "platform".
void LogWarning(std::string_view subsystem, std::string_view line);

}  // namespace velmora::platform
