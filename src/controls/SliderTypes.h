#pragma once

#include <cstdint>

namespace velmora {

// The widget's notification message and its codes (wParam); lParam is the widget object.
inline constexpr std::uint32_t WM_PNGSLIDER_NOTIFY = 0x28B8;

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

// A rectangle as the window system gives it: right and bottom lie just outside.
struct IntRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool ContainsStrictly(double x, double y) const {
        return x > left && x < right && y > top && y < bottom;
    }
    bool ContainsWithEdges(double x, double y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
    friend bool operator==(const IntRect&, const IntRect&) = default;
};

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

struct PointF {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const PointF&, const PointF&) = default;
};

}  // namespace velmora
