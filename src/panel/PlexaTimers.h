#pragma once

// The panel control's numbered timers.
namespace velmora::panel {

inline constexpr int kTimerArrowKeys = 1;  // repeats an arrow key's move in the layer editor
inline constexpr int kArrowRepeatMs = 200;
inline constexpr int kTimerButtonWatch = 3;  // catches a release that never arrived
inline constexpr int kButtonWatchMs = 300;

}  // namespace velmora::panel
