/*
 * Tracks one pending delayed notice against platform::TickMs. Arm restamps the start, RemainingMs
 * counts down from it, and TakeDue reports expiry once and then disarms.
 */
#include "schedule/ScheduleCloseNotice.h"

#include "platform/Tick.h"

namespace velmora::schedule {

void ScheduleCloseNotice::Arm() {
    m_ArmedAt = platform::TickMs();
    m_Armed = true;
}

std::uint64_t ScheduleCloseNotice::RemainingMs() const {
    if (!m_Armed) {
        return 0;
    }
    const std::uint64_t elapsed = platform::TickMs() - m_ArmedAt;
    return elapsed >= m_DelayMs ? 0 : m_DelayMs - elapsed;
}

bool ScheduleCloseNotice::TakeDue() {
    if (!m_Armed || RemainingMs() > 0) {
        return false;
    }
    m_Armed = false;
    return true;
}

}  // namespace velmora::schedule
