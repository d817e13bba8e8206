#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"

namespace velmora::test {

// Collects the lines the libraries log (platform::LogWarning) while it lives, as
// "subsystem: line"; standard error stays quiet meanwhile.
class LogCapture {
public:
    LogCapture() { platform::SetLogSink(&Collect); }
    ~LogCapture() {
        platform::SetLogSink(nullptr);
        std::lock_guard lock(Mutex());
        Lines().clear();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Taken() const {
        std::lock_guard lock(Mutex());
        return Lines();
    }
    // Returns the lines so far and starts afresh.
    std::vector<std::string> Take() {
        std::lock_guard lock(Mutex());
        std::vector<std::string> taken;
        taken.swap(Lines());
        return taken;
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Collect(std::string_view subsystem, std::string_view line) {
        std::lock_guard lock(Mutex());
        Lines().push_back(std::string(subsystem) + ": " + std::string(line));
    }
};

}  // namespace velmora::test
