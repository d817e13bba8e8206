#pragma once

#include "platform/Geometry.h"

#include <cstdint>

namespace velmora::controls {

// The widget's notification message and its codes (wParam); lParam is the widget's key.
inline constexpr std::uint32_t WM_PNGSLIDER_NOTIFY = 0x28B8;

// What a notification is about: the widget's item id and the page load that showed it. Widgets
// are pooled and reused by the next page, so a notification that is still queued when its page
// goes must never be taken for the new page's widget: the key, not the object, says which.
struct WidgetKey {
    int id = -1;
    std::uint32_t load = 0;

    bool operator==(const WidgetKey&) const = default;
};

static_assert(sizeof(std::intptr_t) >= 8, "a widget key fills a 64-bit message parameter");

inline std::intptr_t PackWidgetKey(WidgetKey key) {
    return static_cast<std::intptr_t>((std::uint64_t{key.load} << 32) |
                                      static_cast<std::uint32_t>(key.id));
}

inline WidgetKey UnpackWidgetKey(std::intptr_t lParam) {
    const auto bits = static_cast<std::uint64_t>(lParam);
    return WidgetKey{static_cast<int>(static_cast<std::uint32_t>(bits)),
                     static_cast<std::uint32_t>(bits >> 32)};
}

enum SliderNotifyCode : int {
    kNotifyValueChanged = 1,
    kNotifyHover = 3,
    kNotifyWheelDone = 5,
    kNotifyWheelUpRequest = 6,
    kNotifyWheelDownRequest = 7,
    kNotifyStepZone2Request = 8,
    kNotifyStepZone1Request = 9,
    kNotifyPress = 0x201,
    kNotifyRelease = 0x202,
    kNotifyRightPress = 0x204,
};

// The windowed widget's timers.
enum SliderTimerId : int {
    kTimerDragNotify = 1000,    // 25 ms while dragging
    kTimerStepRepeat = 1001,    // 500 ms after a step press
    kTimerLinkedWindow = 1002,  // period chosen by the owner
    kTimerLostRelease = 1003,   // 1000 ms after a press
};

// Mouse messages a host forwards to a hosted widget, with the window message ids.
enum class MouseMessage : std::uint32_t {
    kMove = 0x200,
    kLeftDown = 0x201,
    kLeftUp = 0x202,
    kLeftDoubleClick = 0x203,
    kWheel = 0x20A,
};

struct HostedMessage {
    MouseMessage message = MouseMessage::kMove;
    int x = 0;  // client pixels of the window that paints the widget
    int y = 0;
    bool leftDown = false;  // the left button is held (MK_LBUTTON)
    int wheelDelta = 0;     // multiples of 120, positive away from the user
};

// A widget rectangle in pixels of its window.
using IntRect = platform::Rect;

// x, y, width, height.
struct BoxF {
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;

    double CenterX() const { return x + w / 2.0; }
    double CenterY() const { return y + h / 2.0; }
    bool ContainsStrictly(double px, double py) const {
        return px > x && px < x + w && py > y && py < y + h;
    }
    friend bool operator==(const BoxF&, const BoxF&) = default;
};

using PointF = platform::PointF;

}  // namespace velmora::controls
