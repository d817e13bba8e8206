#pragma once

#include <cstdint>

namespace velmora::platform {

// Milliseconds of a steady clock: the one source of time for every rule that counts
// milliseconds (touch hold-offs, watchdogs, throttles), so tests can drive it.
std::uint64_t TickMs();

// Test control: while driven, TickMs() returns the driven value instead of the clock.
void DriveTick(std::uint64_t ms);
void AdvanceTick(std::uint64_t ms);
void ReleaseTick();

}  // namespace velmora::platform
