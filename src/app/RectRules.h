#pragma once

#include <cstdint>
#include <vector>

#include "app/PanelSettings.h"

namespace velmora {

// Where a top-level window goes: its outer (frame) top-left corner and outer size.
struct WindowPlacement {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// One screen of the desktop: its whole area and the part that desktop panels leave free.
struct ScreenArea {
    WindowRect geometry;
    WindowRect available;
};

// The rectangle the window opens at from the one the settings file holds. A rectangle with
// no width or height, or with no part on any screen, becomes (100, 100, W/4 + 100, H/4 + 100)
// of the W x H primary screen; any other stays as saved, also one on a second screen left of,
// above or beyond the primary one. Without screens the primary screen is the only one.
WindowRect StartWindowRect(const WindowRect& saved, const WindowRect& primary,
                           const std::vector<ScreenArea>& screens);

// Where a window with this outer rectangle goes: at least one pixel each way.
WindowPlacement OuterPlacement(const WindowRect& rect);

// "Original Window size": (20, 20, W/4 + 20, H/4 + 20) for a W x H desktop.
WindowRect DefaultSizeRect(const WindowRect& desktop);

// The window modes place a rectangle at half its left and top, keeping its size (integer
// division toward zero).
WindowPlacement HalfPositionPlacement(const WindowRect& rect);

// The rectangle "Exit Full Screen" returns to: the saved one, unless it reaches beyond the
// desktop's right or bottom edge or starts beyond them; then the default-size rectangle. The
// same goes for a rectangle that ends before the desktop's left or top edge, has no area, or
// is larger than the desktop: a damaged settings file would otherwise leave a window nobody
// can see or grab.
WindowRect LeaveFullScreenRect(const WindowRect& saved, const WindowRect& desktop);

// The window counts as full screen when its client area covers exactly its screen.
bool IsFullScreenClient(const WindowRect& client, const WindowRect& screen);

// The smallest window the server can ask for; anything smaller cannot be seen or grabbed.
inline constexpr std::int32_t kMinServerWindowWidth = 48;
inline constexpr std::int32_t kMinServerWindowHeight = 48;

// Makes the rectangle of an appearance request usable before it is applied:
// 1. an empty or inverted width or height takes the window's current one (`current`);
// 2. each side is at least the minimum above and at most the extent of all screens together;
// 3. when less than a minimum-sized piece of it lies on any screen, it moves onto the screen it
//    overlaps most (or, overlapping none, the nearest one) and is shrunk to fit and shifted
//    inside that screen's available area.
// A rectangle that passes these rules stays as it is, so a window deliberately spread across
// screens or covering desktop panels is left alone. Without screens only rules 1 and 2's
// minimum apply.
WindowRect FitServerRect(const WindowRect& requested, const WindowRect& current,
                         const std::vector<ScreenArea>& screens);

// Where an appearance request puts the window: FitServerRect's rectangle with its bottom one
// pixel lower. A height kept from the window (an empty or inverted request) is not made one
// pixel taller, or every such request would grow the window.
WindowPlacement AppearancePlacement(const WindowRect& requested, const WindowRect& current,
                                    const std::vector<ScreenArea>& screens);

}  // namespace velmora
