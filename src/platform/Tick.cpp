/*
 * Gives a millisecond clock that tests can override. While g_driven is set, TickMs returns the
 * stored value instead of steady_clock. DriveTick fixes that value, AdvanceTick moves it forward,
 * and ReleaseTick returns to the real clock.
 */
#include "platform/Tick.h"

#include <atomic>
#include <chrono>

namespace velmora::platform {
namespace {

std::atomic<bool> g_driven{false};
std::atomic<std::uint64_t> g_drivenMs{0};

}  // namespace

std::uint64_t TickMs() {
    if (g_driven.load(std::memory_order_acquire)) {
        return g_drivenMs.load(std::memory_order_acquire);
    }
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void DriveTick(std::uint64_t ms) {
    // The value is stored before the flag, so a reader that sees the flag also sees the value.
    g_drivenMs.store(ms, std::memory_order_release);
    g_driven.store(true, std::memory_order_release);
}

void AdvanceTick(std::uint64_t ms) {
    if (!g_driven.load(std::memory_order_acquire)) {
        // Seeds the driven value from the real clock, so advancing starts from now rather than
        // zero.
        DriveTick(TickMs());
    }
    g_drivenMs.fetch_add(ms, std::memory_order_acq_rel);
}

void ReleaseTick() {
    g_driven.store(false, std::memory_order_release);
}

}  // namespace velmora::platform
