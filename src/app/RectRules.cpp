/*
 * Computes window rectangles and placements from saved, desktop and screen rectangles: the start
 * position, the rectangle after leaving full screen, and where a window requested by the server
 * may go. Every width, height and overlap is computed in 64 bits and clamped back to int32 at the
 * end. FitServerRect enforces minimum sizes, caps them to the extent of all screens, and moves the
 * window into one screen's available area only when no screen shows a large enough piece of it.
 */
#include "app/RectRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {
namespace {

constexpr std::int32_t kDefaultSizeOffset = 20;
constexpr std::int32_t kStartOffset = 100;

// Rectangles from outside can hold any int32 corners; their sizes need 64 bits.
struct Span {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;

    std::int64_t Width() const { return right - left; }
    std::int64_t Height() const { return bottom - top; }
};

Span ToSpan(const WindowRect& r) {
    return Span{r.left, r.top, r.right, r.bottom};
}

// Saturates: a value past the int32 range is pinned to the nearest limit instead of wrapping.
std::int32_t ToInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

WindowRect ToRect(const Span& s) {
    return WindowRect{ToInt32(s.left), ToInt32(s.top), ToInt32(s.right), ToInt32(s.bottom)};
}

// Length of the shared part of two ranges, or 0 when they only touch or lie apart: [0,100) and
// [80,200) share 20.
std::int64_t Overlap(std::int64_t lo1, std::int64_t hi1, std::int64_t lo2, std::int64_t hi2) {
    return std::max<std::int64_t>(0, std::min(hi1, hi2) - std::max(lo1, lo2));
}

// Distance between two ranges on one axis, or 0 when they overlap: [0,100) and [130,200) are 30
// apart.
std::int64_t Gap(std::int64_t lo1, std::int64_t hi1, std::int64_t lo2, std::int64_t hi2) {
    return std::max<std::int64_t>({0, lo2 - hi1, lo1 - hi2});
}

// The screen a misplaced window belongs on: the one it overlaps most, else the nearest.
const ScreenArea& TargetScreen(const Span& r, const std::vector<ScreenArea>& screens) {
    // Needs at least one screen. bestOverlap starts at -1, so the first screen is taken even with
    // no overlap; distance decides only while no screen overlaps at all, and ties keep the earlier
    // screen.
    const ScreenArea* best = &screens.front();
    std::int64_t bestOverlap = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const ScreenArea& screen : screens) {
        const Span g = ToSpan(screen.geometry);
        const std::int64_t overlap =
            Overlap(r.left, r.right, g.left, g.right) * Overlap(r.top, r.bottom, g.top, g.bottom);
        const double dx = static_cast<double>(Gap(r.left, r.right, g.left, g.right));
        const double dy = static_cast<double>(Gap(r.top, r.bottom, g.top, g.bottom));
        const double distance = std::hypot(dx, dy);
        if (overlap > bestOverlap ||
            (overlap == 0 && bestOverlap == 0 && distance < bestDistance)) {
            best = &screen;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    return *best;
}

// A window is reachable when a single screen shows at least the minimum width and the minimum
// height of it at once.
bool HasReachablePiece(const Span& r, const std::vector<ScreenArea>& screens) {
    return std::any_of(screens.begin(), screens.end(), [&r](const ScreenArea& screen) {
        const Span g = ToSpan(screen.geometry);
        return Overlap(r.left, r.right, g.left, g.right) >= kMinServerWindowWidth &&
               Overlap(r.top, r.bottom, g.top, g.bottom) >= kMinServerWindowHeight;
    });
}

}  // namespace

// Anchored at (20,20) whatever the desktop's origin: a 1920x1080 desktop gives {20,20,500,290}.
WindowRect DefaultSizeRect(const WindowRect& desktop) {
    return WindowRect{kDefaultSizeOffset, kDefaultSizeOffset,
                      ToInt32(desktop.Width() / 4 + kDefaultSizeOffset),
                      ToInt32(desktop.Height() / 4 + kDefaultSizeOffset)};
}

WindowRect StartWindowRect(const WindowRect& saved, const WindowRect& primary,
                           const std::vector<ScreenArea>& screens) {
    const Span r = ToSpan(saved);
    auto overlaps = [&r](const WindowRect& screen) {
        const Span g = ToSpan(screen);
        return Overlap(r.left, r.right, g.left, g.right) > 0 &&
               Overlap(r.top, r.bottom, g.top, g.bottom) > 0;
    };
    // With no screen list only the primary is tested. The unset coordinates of fresh settings give
    // zero width, so they always fall to the default.
    bool onScreen = false;
    if (screens.empty()) {
        onScreen = overlaps(primary);
    } else {
        onScreen = std::any_of(screens.begin(), screens.end(),
                               [&overlaps](const ScreenArea& s) { return overlaps(s.geometry); });
    }
    if (r.Width() > 0 && r.Height() > 0 && onScreen) {
        return saved;
    }
    // The fallback is a quarter of the primary at (100,100): 1920x1080 gives {100,100,580,370}.
    return WindowRect{kStartOffset, kStartOffset, ToInt32(primary.Width() / 4 + kStartOffset),
                      ToInt32(primary.Height() / 4 + kStartOffset)};
}

WindowPlacement OuterPlacement(const WindowRect& rect) {
    const Span r = ToSpan(rect);
    // Width and height are at least 1, so an empty or inverted rectangle still gives a positive
    // size.
    return WindowPlacement{rect.left, rect.top, ToInt32(std::max<std::int64_t>(r.Width(), 1)),
                           ToInt32(std::max<std::int64_t>(r.Height(), 1))};
}

WindowPlacement HalfPositionPlacement(const WindowRect& rect) {
    const Span r = ToSpan(rect);
    // Integer division truncates toward zero: left 201 becomes 100, and left -201 becomes -100.
    return WindowPlacement{rect.left / 2, rect.top / 2, ToInt32(r.Width()), ToInt32(r.Height())};
}

WindowRect LeaveFullScreenRect(const WindowRect& saved, const WindowRect& desktop) {
    const Span r = ToSpan(saved);
    const Span d = ToSpan(desktop);
    // Falls back to the default when the saved rectangle reaches past the desktop's right or
    // bottom, lies wholly left of or above it, or is empty or larger than it.
    const bool beyond =
        r.right > d.right || r.bottom > d.bottom || r.left > d.right || r.top > d.bottom;
    const bool before = r.right <= d.left || r.bottom <= d.top;
    const bool unusable =
        r.Width() <= 0 || r.Height() <= 0 || r.Width() > d.Width() || r.Height() > d.Height();
    return beyond || before || unusable ? DefaultSizeRect(desktop) : saved;
}

bool IsFullScreenClient(const WindowRect& client, const WindowRect& screen) {
    // Exact equality is required, so a one-pixel difference in any corner is not full screen.
    return client == screen;
}

WindowRect FitServerRect(const WindowRect& requested, const WindowRect& current,
                         const std::vector<ScreenArea>& screens) {
    const Span asked = ToSpan(requested);
    const Span now = ToSpan(current);
    // A non-positive requested size takes the current size, and each side is then raised to the
    // server window minimum.
    std::int64_t width = asked.Width() > 0 ? asked.Width() : now.Width();
    std::int64_t height = asked.Height() > 0 ? asked.Height() : now.Height();
    width = std::max<std::int64_t>(width, kMinServerWindowWidth);
    height = std::max<std::int64_t>(height, kMinServerWindowHeight);
    // Without screens the window keeps the position it asked for.
    if (screens.empty()) {
        return ToRect(Span{asked.left, asked.top, asked.left + width, asked.top + height});
    }

    // The bounding box of all screens, gaps included, caps the size, but never below the minimum.
    Span extent = ToSpan(screens.front().geometry);
    for (const ScreenArea& screen : screens) {
        const Span g = ToSpan(screen.geometry);
        extent = Span{std::min(extent.left, g.left), std::min(extent.top, g.top),
                      std::max(extent.right, g.right), std::max(extent.bottom, g.bottom)};
    }
    width = std::min(width, std::max<std::int64_t>(extent.Width(), kMinServerWindowWidth));
    height = std::min(height, std::max<std::int64_t>(extent.Height(), kMinServerWindowHeight));

    Span fitted{asked.left, asked.top, asked.left + width, asked.top + height};
    // A window that shows a large enough piece stays where it asked to be, even when partly off
    // screen.
    if (HasReachablePiece(fitted, screens)) {
        return ToRect(fitted);
    }

    // Otherwise it shrinks to fit the target screen's available area and slides inside it: width
    // 800 asked at left 3000 in an area 0..1920 ends at left 1120.
    const Span area = ToSpan(TargetScreen(fitted, screens).available);
    width = std::min(width, std::max<std::int64_t>(area.Width(), 1));
    height = std::min(height, std::max<std::int64_t>(area.Height(), 1));
    const std::int64_t left = std::max(area.left, std::min(fitted.left, area.right - width));
    const std::int64_t top = std::max(area.top, std::min(fitted.top, area.bottom - height));
    return ToRect(Span{left, top, left + width, top + height});
}

WindowPlacement AppearancePlacement(const WindowRect& requested, const WindowRect& current,
                                    const std::vector<ScreenArea>& screens) {
    const WindowRect fitted = FitServerRect(requested, current, screens);
    const Span r = ToSpan(fitted);
    // A positive requested height adds one pixel to the placed height; otherwise the fitted height
    // is used as it is.
    const std::int64_t lower = ToSpan(requested).Height() > 0 ? 1 : 0;
    return WindowPlacement{fitted.left, fitted.top, ToInt32(r.Width()),
                           ToInt32(r.Height() + lower)};
}

}  // namespace velmora
