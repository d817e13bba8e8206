// The value model, layout glue and notifications of the panel widget. Input handling lives in
// CPngSliderInput.cpp.
#include "controls/CPngSliderCtrl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "controls/PointerAngle.h"
#include "controls/SliderLayout.h"
#include "controls/SliderWindow.h"
#include "platform/Tick.h"
#include "winmsg/PostedMessage.h"

namespace velmora::controls {

namespace {

// Milliseconds of a time display's range: 60 hours.
constexpr double kClockRangeMs = 216000000.0;
// Within this many milliseconds of the last repaint, RepaintThrottled schedules a later repaint
// rather than repainting at once.
constexpr int kRedrawThrottleMs = 50;

}  // namespace

CPngSliderCtrl::CPngSliderCtrl() = default;
CPngSliderCtrl::~CPngSliderCtrl() = default;

void CPngSliderCtrl::SetNotifyTarget(QObject* target) {
    m_NotifyTarget = target;
}

QObject* CPngSliderCtrl::NotifyTarget() const {
    return m_NotifyTarget.data();
}

void CPngSliderCtrl::SetNotifyObserver(Observer observer) {
    m_Observer = std::move(observer);
}

// While no window is attached (null), Repaint, RepaintThrottled and ResetToDefaults skip every
// window call.
void CPngSliderCtrl::AttachWindow(SliderWindow* window) {
    m_Window = window;
}

// If any argument is not finite, the whole range stays as it was. fractionStep is recomputed only
// when both step and span are non-zero. A zero step with a bound above 1 becomes one part of the
// span: 0..200 gives a step of 0.005.
void CPngSliderCtrl::SetRange(double minValue, double maxValue, double step) {
    if (!std::isfinite(minValue) || !std::isfinite(maxValue) || !std::isfinite(step)) {
        return;
    }
    m_Value.minValue = minValue;
    m_Value.maxValue = maxValue;
    m_Value.step = step;
    const double span = maxValue - minValue;
    if (step != 0.0) {
        if (span != 0.0) {
            m_Value.fractionStep = step / span;
        }
        // This is true for a step with a fractional part, such as 0.5, and false for one like 2.
        m_Value.fractionalStep = step != std::trunc(step);
    } else if ((maxValue > 1.0 || minValue > 1.0) && span != 0.0) {
        m_Value.step = 1.0 / span;
    }
}

void CPngSliderCtrl::SetValue(double v) {
    if (!std::isfinite(v)) {
        return;
    }
    // A knob stores the raw value as it comes, with no clamping, fraction or repaint.
    if (Kind() == WidgetKind::Knob) {
        m_Value.value = v;
        return;
    }
    // The user's hand wins over values arriving from the server.
    if (Kind() != WidgetKind::Toggle && m_Input.lastDragTime &&
        platform::TickMs() - *m_Input.lastDragTime < kTouchHoldOffMs) {
        return;
    }
    ApplyValue(v);
}

// SetValue without the hold-off after a drag: for values the user's own gestures produce.
void CPngSliderCtrl::ApplyValue(double v) {
    // Polar pads, disabled widgets and hidden widgets ignore values here. A pad is positioned
    // through SetPadPosition.
    if (!std::isfinite(v) || Kind() == WidgetKind::PolarPad || !enabled || !visible) {
        return;
    }
    if (Kind() == WidgetKind::NeedleClock) {
        m_Value.value = v;
        return;
    }
    if (Kind() == WidgetKind::TimeDisplay) {
        // EnsureClock may reset the range to 0..kClockRangeMs, so lo and hi below must be read
        // after this call.
        EnsureClock();
    }
    const double lo = std::min(m_Value.minValue, m_Value.maxValue);
    const double hi = std::max(m_Value.minValue, m_Value.maxValue);
    if (Kind() == WidgetKind::Toggle) {
        // The test compares against half the span, not the midpoint between the bounds. For a
        // range of 0..1, 0.6 becomes 1 and 0.4 becomes 0.
        v = v > (m_Value.maxValue - m_Value.minValue) * 0.5 ? m_Value.maxValue : m_Value.minValue;
    }
    // Sorting the bounds first lets a range with min above max clamp correctly. For min 10 and max
    // 0, v 2.5 gives f = (2.5-10)/-10 = 0.75.
    v = std::clamp(v, lo, hi);
    const double span = m_Value.maxValue - m_Value.minValue;
    double f = span != 0.0 ? (v - m_Value.minValue) / span : 0.0;
    if (TrackRunsAgainstValue()) {
        f = 1.0 - f;
    }
    SetFraction(f);
    // The value is stored after SetFraction, which clamps the fraction to 0..1 and moves the
    // thumb.
    m_Value.value = v;
    RepaintThrottled();
}

void CPngSliderCtrl::SetFraction(double f) {
    // The track is refreshed before the finite check, so a NaN still updates the track geometry
    // but leaves the fraction and thumb as they were.
    RefreshTrack();
    if (!std::isfinite(f)) {
        return;
    }
    m_Value.fraction = std::clamp(f, 0.0, 1.0);
    PlaceThumb();
}

void CPngSliderCtrl::ValueFromFraction() {
    const double span = m_Value.maxValue - m_Value.minValue;
    double f = m_Value.fraction;
    if (TrackRunsAgainstValue()) {
        f = 1.0 - f;
    }
    m_Value.value = m_Value.minValue + span * f;
}

bool CPngSliderCtrl::TrackRunsAgainstValue() const {
    if (!m_Value.vertical) {
        // A horizontal track is flipped by the reversed flag, except in style 2.
        return style != 2 && reversed;
    }
    // Turning kinds take their fraction from an angle, not from a place on a track.
    const WidgetKind k = EffectiveKind();
    if (k == WidgetKind::Knob || k == WidgetKind::PieChart || k == WidgetKind::PolarPad) {
        return false;
    }
    // A vertical track runs against the value unless its style is 1 or max is not above min.
    return style != 1 && m_Value.maxValue > m_Value.minValue;
}

void CPngSliderCtrl::SetPadPosition(double xPercent, double yPercent) {
    if (!std::isfinite(xPercent) || !std::isfinite(yPercent)) {
        return;
    }
    padX = xPercent;
    padY = yPercent;
    const BoxF& face = m_Geometry.faceRect;
    // The percentages are of the face, with 50/50 at its centre. On a face 200 wide, x 75 gives dx
    // 50.
    const double dx = (xPercent - 50.0) * face.w / 100.0;
    const double dy = (yPercent - 50.0) * face.h / 100.0;
    padRadius = std::hypot(dx, dy);
    // When PointerAngle yields no angle, only padX, padY and padRadius change. Otherwise the angle
    // in degrees over 360 becomes the fraction and then the value.
    if (auto angle = PointerAngle(dx, dy)) {
        SetFraction(*angle / 360.0);
        ValueFromFraction();
    }
}

void CPngSliderCtrl::SetWidgetRect(int left, int top, int right, int bottom) {
    const SliderLayout layout = ComputeLayout(*this, IntRect{left, top, right, bottom});
    m_Geometry = layout.geometry;
    // The direction must be read before m_Value.vertical changes, to tell whether the new
    // orientation flips it.
    const bool againstBefore = TrackRunsAgainstValue();
    m_Value.vertical = layout.vertical;
    if (TrackRunsAgainstValue() != againstBefore) {
        // Turned upright or on its side: the same value now sits at the other end.
        m_Value.fraction = 1.0 - m_Value.fraction;
    }
    faceStyle.cornerRadius = layout.faceCornerRadius;
    faceStyle.borderWidth = layout.faceBorderWidth;
    thumbStyle.cornerRadius = layout.thumbCornerRadius;
    thumbStyle.borderWidth = layout.thumbBorderWidth;
    font.heightTenths = layout.fontHeightTenths;
    // Called last so that the track and thumb are rebuilt from the new geometry and styles.
    SetFraction(m_Value.fraction);
}

void CPngSliderCtrl::SetAppearance(std::uint32_t color1, std::uint32_t color2, std::uint32_t color3,
                                   double cornerFraction, std::uint32_t borderColor,
                                   double sizeFraction, double borderFraction,
                                   double textFraction) {
    faceStyle.color1 = color1;
    faceStyle.color2 = color2;
    faceStyle.color3 = color3;
    faceStyle.border = borderColor;
    // A negative or non-finite fraction keeps its field's previous value. The colours are always
    // taken.
    auto take = [](float& field, double fraction) {
        if (std::isfinite(fraction) && fraction >= 0.0) {
            field = static_cast<float>(fraction);
        }
    };
    take(faceStyle.cornerFraction, cornerFraction);
    take(faceStyle.sizeFraction, sizeFraction);
    take(faceStyle.borderFraction, borderFraction);
    take(faceStyle.textSizeFraction, textFraction);
}

void CPngSliderCtrl::RefreshTrack() {
    ComputeTrack(*this, m_Value.vertical, m_Geometry);
}

void CPngSliderCtrl::PlaceThumb() {
    const bool flat = style != 1;
    const WidgetKind k = Kind();
    // The thumb box moves for faders, toggles and any style other than 1. A toggle places it by
    // the opposite fraction.
    if (k == WidgetKind::Fader || k == WidgetKind::Toggle || flat) {
        const double f = k == WidgetKind::Toggle ? 1.0 - m_Value.fraction : m_Value.fraction;
        m_Geometry.thumbRect = PlaceThumbBox(m_Geometry, m_Value.vertical, f);
    }
    if (flat) {
        m_Geometry.hitRect = m_Geometry.thumbRect;
    } else if (k == WidgetKind::Fader &&
               std::any_of(imageSet.begin(), imageSet.end(),
                           [](const std::string& f) { return !f.empty(); })) {
        // A fader drawn from an image set reacts to hovering over the drawn thumb only.
        const double inset = thumbStyle.borderWidth;
        const BoxF& t = m_Geometry.thumbRect;
        // The box is shrunk by the border width on each side: a 40x20 thumb with border 2 reacts
        // over 36x16.
        m_Geometry.hitRect = BoxF{t.x + inset, t.y + inset, t.w - 2 * inset, t.h - 2 * inset};
    } else {
        const IntRect& r = m_Geometry.rect;
        m_Geometry.hitRect =
            BoxF{double(r.left), double(r.top), double(r.Width()), double(r.Height())};
    }
}

ClockRecord& CPngSliderCtrl::EnsureClock() {
    if (!clock) {
        clock.emplace();
    }
    // A time display counts milliseconds; a range set for other kinds would cut its values.
    if (m_Value.minValue != 0.0 || m_Value.maxValue != kClockRangeMs) {
        SetRange(0.0, kClockRangeMs, 1.0);
    }
    return *clock;
}

int CPngSliderCtrl::StateIndex() const {
    // While the linked window is shown, the normal state wins over pressed and hover.
    if (linkedShown) {
        return 0;
    }
    if (m_Input.pressed) {
        return 1;
    }
    return m_Input.hover ? 2 : 0;
}

WidgetKind CPngSliderCtrl::EffectiveKind() const {
    if (Kind() == WidgetKind::PictureStrip && pictureList &&
        ToWidgetKind(pictureList->kind) == WidgetKind::FlatPictureStrip) {
        return WidgetKind::FlatPictureStrip;
    }
    return Kind();
}

PointF CPngSliderCtrl::ToWidgetFrame(double x, double y) const {
    // A rotation of -1 means the widget is not turned, so the point is returned unchanged.
    if (rotation == -1) {
        return PointF{x, y};
    }
    // The painter turns the widget about the centre of the given rectangle (integer halves,
    // as the layout centres the rectangle); undo that turn.
    const IntRect& g = m_Geometry.givenRect;
    // Integer halves: a width of 101 puts the centre 50 in from the left.
    const double cx = g.left + g.Width() / 2;
    const double cy = g.top + g.Height() / 2;
    const double dx = x - cx;
    const double dy = y - cy;
    const double a = rotation * std::numbers::pi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    // The result is an offset from the centre, not an absolute point. At rotation 90, a point 10
    // right of the centre maps to (0, -10).
    return PointF{dx * c + dy * s, -dx * s + dy * c};
}

void CPngSliderCtrl::ResetToDefaults() {
    // The timers and the mouse grab are released before the state is wiped, because the pressed
    // flags that say a grab is held are lost afterwards.
    if (m_Window != nullptr) {
        for (int id : {kTimerDragNotify, kTimerStepRepeat, kTimerLinkedWindow, kTimerLostRelease}) {
            m_Window->KillTimer(id);
        }
        if (m_Input.pressed || m_Input.hasPressPoint) {
            m_Window->ReleaseMouse();
        }
    }
    static_cast<SliderFields&>(*this) = SliderFields{};
    m_Value = SliderValue{};
    m_Geometry = SliderGeometry{};
    m_Input = SliderInteraction{};
}

void CPngSliderCtrl::Notify(int code) {
    if (code == kNotifyValueChanged) {
        // Clearing the pending flag here marks the value as reported, whichever path calls Notify.
        m_Input.valuePending = false;
    }
    // The widget is named by its packed key, and the observer is called only after the post.
    winmsg::PostMessageTo(m_NotifyTarget.data(), WM_PNGSLIDER_NOTIFY, code, PackWidgetKey(Key()));
    if (m_Observer) {
        m_Observer(*this, code);
    }
}

void CPngSliderCtrl::Repaint() {
    if (m_Window != nullptr) {
        // The time is recorded only when a window exists; RepaintThrottled measures its interval
        // from it.
        m_Input.lastRedrawTime = platform::TickMs();
        m_Window->Repaint();
    }
}

// Repaints at most every 50 ms while values stream in; a held-back repaint still happens once
// the interval is over, so the last value is always shown.
void CPngSliderCtrl::RepaintThrottled() {
    if (m_Window == nullptr) {
        return;
    }
    const std::uint64_t now = platform::TickMs();
    if (!m_Input.lastRedrawTime || now - *m_Input.lastRedrawTime > kRedrawThrottleMs) {
        Repaint();
        return;
    }
    const auto waited = static_cast<int>(now - *m_Input.lastRedrawTime);
    // With the last repaint at 1000 and now 1030, waited is 30, so the repaint is scheduled 21 ms
    // later. At exactly 50 ms it is deferred by 1 ms.
    m_Window->RepaintLater(kRedrawThrottleMs + 1 - waited);
}

}  // namespace velmora::controls
