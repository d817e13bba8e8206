#pragma once

#include <cstdint>

namespace velmora::winmsg {

// A drag label tells the window under the pointer, and the window it was started for, where a
// drag is: every window that takes drops (the panel control, its layer editor, the paint
// dialog) reads this one message. wParam kDragMoving while the pointer moves, kDragDropped on
// the drop; lParam the drag source object, whose "dragText" property holds the text it drags,
// or 0 for a label that drags no text (the paint dialog's "Save").
inline constexpr std::uint32_t WM_DRAG_NOTIFY = 0x24D3;
inline constexpr int kDragMoving = 0;
inline constexpr int kDragDropped = 1;

}  // namespace velmora::winmsg
