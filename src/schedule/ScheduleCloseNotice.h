#pragma once

#include <cstdint>

namespace velmora::schedule {

// The delayed command 159 after a time changed in place: armed by every such change, due once
// when the delay has passed since the last one (arming again restarts the delay, as restarting
// a window timer does), so a burst of changes ends in one 159. Time is the steady clock of
// platform/Tick.h. One thread (the scheduler window's) uses it.
class ScheduleCloseNotice {
public:
    static constexpr std::uint64_t kDelayMs = 3000;

    explicit ScheduleCloseNotice(std::uint64_t delayMs = kDelayMs) : m_DelayMs(delayMs) {}

    void Arm();
    void Cancel() { m_Armed = false; }
    bool Armed() const { return m_Armed; }
    // Milliseconds until due (0 when due or not armed), for the window's timer.
    std::uint64_t RemainingMs() const;
    // True once when armed and the delay has passed: send ComposeScheduleClosedCommand() then.
    bool TakeDue();

private:
    std::uint64_t m_DelayMs;
    std::uint64_t m_ArmedAt = 0;
    bool m_Armed = false;
};

}  // namespace velmora::schedule
