#pragma once

#include <ctime>

namespace velmora::platform {

// The calendar fields of a moment in the machine's time zone. Thread-safe where std::localtime
// is not: the connection's thread names recordings while the window thread draws calendars.
inline std::tm LocalTime(std::time_t moment) {
    std::tm local{};
#ifdef _WIN32
    ::localtime_s(&local, &moment);
#else
    ::localtime_r(&moment, &local);
#endif
    return local;
}

}  // namespace velmora::platform
