#include "platform/Log.h"

#include <atomic>
#include <cstdio>

namespace velmora::platform {
namespace {

std::atomic<LogSink> g_Sink{nullptr};

}  // namespace

void SetLogSink(LogSink sink) {
    g_Sink.store(sink);
}

void LogWarning(std::string_view subsystem, std::string_view line) {
    if (const LogSink sink = g_Sink.load()) {
        sink(subsystem, line);
        return;
    }
    // One write per line, so lines of different threads do not interleave.
    std::fprintf(stderr, "velmora.%.*s: %.*s\n", static_cast<int>(subsystem.size()),
                 subsystem.data(), static_cast<int>(line.size()), line.data());
}

}  // namespace velmora::platform
