#pragma once

#include <cstdint>

namespace velmora::draw {

// The canvas's notification to its parent: wParam one of the codes below, lParam the canvas's
// control id (an id, not a pointer, so a notification still queued when the canvas goes names
// nothing that dangles).
inline constexpr std::uint32_t WM_DRAWCTRL_NOTIFY = 0x2712;
enum DrawNotifyCode : int {
    kDrawPointAdded = 100,   // a point was appended to the stroke being drawn
    kDrawStrokeEnded = 101,  // left release in curve or shape mode
    kDrawSaveChosen = 102,   // "Save" from the context menu
    kDrawSelectPress = 103,  // left press in select mode
};

}  // namespace velmora::draw
