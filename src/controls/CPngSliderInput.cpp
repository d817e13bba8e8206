// Press, move, release, wheel, right press, leave, hosted messages and the windowed timers of
// the panel widget. Both modes run these handlers; window calls are skipped when hosted.
#include <algorithm>
#include <cmath>

#include "controls/CPngSliderCtrl.h"
#include "controls/PointerAngle.h"
#include "controls/SliderWindow.h"
#include "platform/Tick.h"

namespace velmora::controls {

namespace {

// A press within this many milliseconds of the last accepted one is dropped, which also swallows
// the second press of a fast double tap.
constexpr std::uint64_t kPressHoldOffMs = 499;
// Hosted drags have no timer, so their value notifications are spaced by more than this many
// milliseconds instead.
constexpr std::uint64_t kHostedNotifyMs = 40;
// A dragged picture strip scrolls at most once per this interval; moves in between only mark a
// scroll as still owed.
constexpr std::uint64_t kPictureScrollMs = 201;
// A release within this many pixels of the press on both axes is a tap on a picture strip rather
// than a scroll.
constexpr double kTapDistance = 10.0;

// Milliseconds since a recorded tick. With no record it gives UINT64_MAX, so every "long enough
// ago" test passes; a tick newer than now gives 0 rather than wrapping.
std::uint64_t ElapsedSince(const std::optional<std::uint64_t>& when) {
    if (!when) {
        return UINT64_MAX;
    }
    const std::uint64_t now = platform::TickMs();
    return now >= *when ? now - *when : 0;
}

// Only these kinds get hover and drag handling in OnMouseMove; any other kind returns false there
// at once.
bool ReactsToMoves(WidgetKind kind) {
    switch (kind) {
        case WidgetKind::Fader:
        case WidgetKind::Toggle:
        case WidgetKind::Knob:
        case WidgetKind::TimeDisplay:
        case WidgetKind::LevelBar:
        case WidgetKind::Picture:
        case WidgetKind::PieChart:
        case WidgetKind::PolarPad:
        case WidgetKind::PictureStrip:
        case WidgetKind::FlatPictureStrip:
            return true;
        default:
            return false;
    }
}

// Step zones hold both ends of the track; a press inside one is a point-in-rectangle test with
// the right and bottom edges outside, as window rectangles have them.
bool InZone(const BoxF& zone, double x, double y) {
    // A zone with no width or height never matches, so step zones that layout leaves empty cannot
    // catch presses.
    return zone.w > 0.0 && zone.h > 0.0 && x >= zone.x && x < zone.x + zone.w && y >= zone.y &&
           y < zone.y + zone.h;
}

}  // namespace

// The rectangle a press must fall strictly inside. Hosted strips widen it: a 90 by 40 strip gets
// 30 px more on each side, 10 above and 20 below, giving an area of 150 by 70.
BoxF CPngSliderCtrl::PressArea(bool hosted) const {
    const IntRect& r = m_Geometry.rect;
    BoxF area{double(r.left), double(r.top), double(r.Width()), double(r.Height())};
    const WidgetKind k = EffectiveKind();
    if (hosted && (k == WidgetKind::PictureStrip || k == WidgetKind::FlatPictureStrip)) {
        // Picture strips are easy to miss with a finger: a third of the width more on each
        // side, a quarter of the height above and half of it below.
        const double w = area.w;
        const double h = area.h;
        area = BoxF{area.x - w / 3.0, area.y - h / 4.0, w + 2.0 * w / 3.0, h + h / 4.0 + h / 2.0};
    }
    return area;
}

void CPngSliderCtrl::OnLeftDown(double x, double y) {
    if (!enabled || !visible) {
        return;
    }
    if (ElapsedSince(m_Input.lastPressTime) <= kPressHoldOffMs) {
        return;
    }
    // The tick is stored before the area test, so a press that misses or hits a lamp still starts
    // a new hold-off.
    m_Input.lastPressTime = platform::TickMs();
    // Lamps take no presses. A widget with no window is hosted and uses the enlarged hosted area.
    if (Kind() == WidgetKind::Lamp || !PressArea(m_Window == nullptr).ContainsStrictly(x, y)) {
        return;
    }
    m_Input.movePoint = PointF{x, y};
    // pointRecorded pairs this press with one release; OnLeftUp ignores a release that has no
    // recorded point.
    m_Input.pointRecorded = true;
    // Toggles keep no press point, so a drag over them changes nothing.
    if (Kind() == WidgetKind::Toggle) {
        return;  // a toggle acts at release
    }

    m_Input.pressPoint = PointF{x, y};
    m_Input.hasPressPoint = true;
    m_Input.moved = false;
    if (pictureList) {
        // Clears the strip's mark and saves the scroll position at press.
        pictureList->mark = -1;
        pictureList->scrollAtPress = pictureList->scroll;
    }
    RefreshTrack();

    m_Input.lastDragTime.reset();
    if (m_Window != nullptr) {
        // A one-second timer that plays a release itself if the button is found up without one
        // (see OnTimer).
        m_Window->SetTimer(kTimerLostRelease, 1000);
        if (!m_Window->IsWindowEnabled()) {
            // A disabled window keeps the timer but takes no capture and sends no press.
            return;
        }
        m_Window->CaptureMouse();
    }
    // Labels and panels record the point but are never marked pressed or notified.
    if (Kind() == WidgetKind::Label || Kind() == WidgetKind::Panel) {
        return;
    }

    if (Kind() == WidgetKind::Fader || Kind() == WidgetKind::LevelBar) {
        // A press beyond either end of a fader's track steps the value, then still continues as a
        // normal press.
        StepPress(x, y);
    }

    // The fraction and rectangle at press are the base that drag deltas are measured from.
    m_Input.fractionAtPress = m_Value.fraction;
    m_Input.rectAtPress = m_Geometry.rect;
    // A partly faded widget, with a level strictly between 0 and 1, becomes unfaded when pressed;
    // levels of 0 and 1 stay.
    if (fadeLevel > 0.0 && fadeLevel < 1.0) {
        fadeLevel = 0.0;
    }
    m_Input.pressed = true;
    Notify(kNotifyPress);

    // Time displays pick the field under the pointer after the press is notified.
    if (Kind() == WidgetKind::TimeDisplay) {
        ClockPress(x);
    }
}

bool CPngSliderCtrl::StepPress(double x, double y) {
    const SliderGeometry& g = m_Geometry;
    // The travel length on the widget's axis. Zero or NaN means there is no usable layout, so no
    // step is taken.
    const double length = m_Value.vertical ? g.trackLength.y : g.trackLength.x;
    if (!(length > 0.0)) {
        return false;
    }
    const double along =
        m_Value.vertical ? (y - g.trackOrigin.y) / length : (x - g.trackOrigin.x) / length;
    // Position along the track as a share of its length. Values from 0 to 1 are on the track, so
    // only presses past either end step.
    if (along >= 0.0 && along <= 1.0) {
        return false;
    }
    // Zone 1 raises the fraction on an upright track and lowers it on a horizontal one. With
    // fractionStep 0.1, a horizontal press there moves 0.5 to 0.4.
    const double dir = m_Value.vertical ? 1.0 : -1.0;
    if (InZone(g.stepZone1, x, y)) {
        if (stepsLocal) {
            StepBy(m_Value.fractionStep * dir);
            // repeatDir keeps the direction for the repeat timer, which multiplies it by the same
            // axis sign, so repeats go the way the first step went.
            m_Input.repeatDir = 1;
            if (m_Window != nullptr) {
                // The step repeats every 500 ms while the button or a step key stays down.
                m_Window->SetTimer(kTimerStepRepeat, 500);
            }
            Notify(kNotifyValueChanged);
        } else {
            // When steps are not local, the owner is asked to step and the value is left untouched
            // here.
            Notify(kNotifyStepZone1Request);
        }
        return true;
    }
    if (InZone(g.stepZone2, x, y)) {
        if (stepsLocal) {
            StepBy(-m_Value.fractionStep * dir);
            m_Input.repeatDir = -1;
            if (m_Window != nullptr) {
                m_Window->SetTimer(kTimerStepRepeat, 500);
            }
            Notify(kNotifyValueChanged);
        } else {
            Notify(kNotifyStepZone2Request);
        }
        return true;
    }
    return false;
}

// Moves the fraction, recomputes the value from it and schedules a throttled repaint. Returns true
// only when the fraction differs afterwards.
bool CPngSliderCtrl::StepBy(double fractionDelta) {
    const double before = m_Value.fraction;
    SetFraction(m_Value.fraction + fractionDelta);
    ValueFromFraction();
    RepaintThrottled();
    return m_Value.fraction != before;
}

void CPngSliderCtrl::ClockPress(double x) {
    ClockRecord& c = EnsureClock();
    const IntRect& r = m_Geometry.rect;
    // The field is picked by the press's horizontal position across the rectangle. The current
    // value is then split into the clock fields, so a drag edits from them.
    c.selectedField = ClockFieldAt(x, r.left, r.Width());
    const ClockSplit t = SplitDuration(m_Value.value);
    c.hours = t.hours;
    c.minutes = t.minutes;
    c.seconds = t.seconds;
    c.milliseconds = t.milliseconds;
    // ClockMove ignores fields above 3, so field 4 is notified on press instead.
    if (c.selectedField == 4) {
        Notify(kNotifyValueChanged);
    }
}

bool CPngSliderCtrl::OnMouseMove(double x, double y, bool leftDown) {
    const WidgetKind k = EffectiveKind();
    if (!ReactsToMoves(k) || !enabled || !visible) {
        return false;
    }
    bool changed = false;
    // The first move after a leave starts tracking and, when windowed, takes focus once rather
    // than on every move.
    if (!m_Input.tracking) {
        m_Input.tracking = true;
        if (m_Window != nullptr) {
            m_Window->TakeFocus();
        }
    }
    m_Input.movePoint = PointF{x, y};

    // Without the button down this is only hover: state changes are repainted and returned, and
    // the value stays.
    if (!leftDown) {
        const bool inside = m_Geometry.hitRect.ContainsStrictly(x, y);
        if (inside != m_Input.hover) {
            m_Input.hover = inside;
            changed = true;
        }
        if (inside) {
            Notify(kNotifyHover);
        }
        int zone = 0;
        const IntRect& a = m_Geometry.arrowZone;
        if (showStepZones && a.ContainsStrictly(x, y)) {
            // The arrow zone is split at its midpoint. With left 100 and right 140 the split is at
            // 120, so x 110 is zone 1 and x 130 is zone 2.
            zone = x < (a.left + a.right) / 2.0 ? 1 : 2;
        }
        if (zone != m_Input.zoneHover) {
            m_Input.zoneHover = zone;
            changed = true;
        }
        if (changed) {
            Repaint();
        }
        return changed;
    }

    // A button held down over a widget that was not pressed is another widget's drag.
    if (!m_Input.hasPressPoint) {
        return false;
    }
    // From here on, the move is a drag of this pressed widget.
    m_Input.lastDragTime = platform::TickMs();
    m_Input.moved = true;
    bool notifiedNow = false;
    // Windowed widgets start a 25 ms notify timer once per drag. Hosted ones notify inline, when
    // more than 40 ms have passed since the last hosted notify.
    if (!m_Input.dragNotifying && k != WidgetKind::TimeDisplay) {
        if (m_Window == nullptr) {
            if (ElapsedSince(m_Input.lastHostedNotify) > kHostedNotifyMs) {
                m_Input.lastHostedNotify = platform::TickMs();
                Notify(kNotifyValueChanged);
                notifiedNow = true;
            }
        } else {
            m_Input.dragNotifying = true;
            m_Window->SetTimer(kTimerDragNotify, 25);
        }
    }

    // Knobs, pies and pads take the pointer's position rather than a delta, and only while
    // pressed; each change is notified and repainted at once.
    if (k == WidgetKind::Knob || k == WidgetKind::PieChart || k == WidgetKind::PolarPad) {
        if (m_Input.pressed && TwoDimensionalMove(x, y)) {
            Notify(kNotifyValueChanged);
            Repaint();
            return true;
        }
        return false;
    }
    // Time displays return whether the joined duration changed; they never start drag notifying.
    if (k == WidgetKind::TimeDisplay) {
        const double before = m_Value.value;
        ClockMove(x);
        return m_Value.value != before;
    }
    if (k == WidgetKind::Toggle) {
        return false;
    }

    // Picture strips scroll instead of changing the value.
    if (pictureList) {
        return PictureListMove(x);
    }
    const SliderGeometry& g = m_Geometry;
    const double length = m_Value.vertical ? g.trackLength.y : g.trackLength.x;
    if (!(length > 0.0)) {
        return false;
    }
    // The delta is taken from the press point, not the last move. Horizontal example: length 200,
    // press at x 50 with fraction 0.3, pointer at 90 gives delta -0.2 and fraction 0.5. On an
    // upright track, moving down raises the fraction in the same way.
    const double delta = m_Value.vertical ? (m_Input.pressPoint.y - y) / length
                                          : (m_Input.pressPoint.x - x) / length;
    const double before = m_Value.fraction;
    SetFraction(m_Input.fractionAtPress - delta);
    ValueFromFraction();
    changed = m_Value.fraction != before;
    if (changed && !notifiedNow) {
        // Hosted moves are notified at most every 40 ms; the release delivers what is left.
        m_Input.valuePending = true;
    }
    return changed;
}

bool CPngSliderCtrl::TwoDimensionalMove(double x, double y) {
    const BoxF& face = m_Geometry.faceRect;
    // These offsets from the face's centre drive both the pad position and the angle.
    const double dx = x - face.CenterX();
    const double dy = y - face.CenterY();
    const WidgetKind k = EffectiveKind();
    bool changed = false;
    if (k == WidgetKind::PolarPad) {
        // A pad's position is updated even when no angle results.
        const PadPosition pad = PadPositionFor(dx, dy, face.w, face.h);
        changed = pad.radius != padRadius || pad.x != padX || pad.y != padY;
        padRadius = pad.radius;
        padX = pad.x;
        padY = pad.y;
    }
    const std::optional<double> angle = PointerAngle(dx, dy);
    if (!angle) {
        return changed;
    }
    // The angle in degrees becomes a fraction of a turn: 90 gives 0.25.
    const double f = *angle / 360.0;
    // A knob keeps its fraction when KnobAcceptsJump rejects the move from the current fraction to
    // the new one.
    if (k == WidgetKind::Knob && !KnobAcceptsJump(m_Value.fraction, f)) {
        return changed;
    }
    if (f != m_Value.fraction) {
        SetFraction(f);
        ValueFromFraction();
        changed = true;
    }
    return changed;
}

void CPngSliderCtrl::ClockMove(double x) {
    // Only fields 0 to 3 are dragged. The duration is rebuilt from all four, with the selected
    // field changed by the horizontal distance from the press.
    if (!clock || clock->selectedField > 3) {
        return;
    }
    const ClockRecord& c = *clock;
    int fields[4] = {c.hours, c.minutes, c.seconds, c.milliseconds};
    const int i = c.selectedField;
    fields[i] = DragClockField(i, fields[i], m_Input.pressPoint.x - x);
    ApplyValue(JoinDuration(fields[0], fields[1], fields[2], fields[3]));
}

bool CPngSliderCtrl::PictureListMove(double x) {
    PictureList& list = *pictureList;
    list.scrolledSinceNotice = true;
    const std::uint64_t now = platform::TickMs();
    // A lastScrollTime of 0 means the strip has never scrolled, so the first move scrolls at once.
    // Within 201 ms of the last scroll, a move only leaves scrolledSinceNotice set for the release
    // to settle.
    if (list.lastScrollTime != 0 && now - list.lastScrollTime <= kPictureScrollMs) {
        return false;
    }
    list.lastScrollTime = now;
    const double before = list.scroll;
    // Scrolls by the horizontal distance from the press, with the cell width derived from the
    // widget's height.
    ScrollPictures(list, m_Input.pressPoint.x - x, PictureCellWidth(m_Geometry.rect.Height()));
    list.scrolledSinceNotice = false;
    return list.scroll != before;
}

void CPngSliderCtrl::PictureListTap() {
    PictureList& list = *pictureList;
    const IntRect& r = m_Geometry.rect;
    const int at = PictureAt(list, m_Input.pressPoint.x, r.left, PictureCellWidth(r.Height()));
    // A negative index means there is no picture at the press point, and the selection stays as it
    // was.
    if (at >= 0) {
        list.selected = at;
    }
}

bool CPngSliderCtrl::OnLeftUp(double x, double y) {
    if (!enabled || !visible) {
        return false;
    }
    // pressed is cleared first, so a release with no recorded point still reports whether the
    // widget had been pressed.
    const bool wasPressed = m_Input.pressed;
    m_Input.pressed = false;
    if (!m_Input.pointRecorded) {
        return wasPressed;
    }
    m_Input.pointRecorded = false;
    if (m_Window != nullptr) {
        m_Window->KillTimer(kTimerLostRelease);
    }

    if (Kind() == WidgetKind::Toggle) {
        // The toggle flips on release: a value below 50, such as 30, becomes 100, and 50 or more
        // becomes 0. Only the release is notified.
        SetValue(m_Value.value < 50.0 ? 100.0 : 0.0);
        m_Input.hasPressPoint = false;
        m_Input.pressPoint = PointF{-1.0, -1.0};
        Notify(kNotifyRelease);
        return true;
    }

    m_Input.lastReleaseTime = platform::TickMs();
    if (pictureList && m_Input.hasPressPoint) {
        const double dx = x - m_Input.pressPoint.x;
        const double dy = y - m_Input.pressPoint.y;
        // A press at (100,20) and a release at (108,25) is a tap, since both offsets are under 10.
        // Otherwise, a scroll held back by the throttle is caught up.
        if (std::abs(dx) < kTapDistance && std::abs(dy) < kTapDistance) {
            PictureListTap();
        } else if (pictureList->scrolledSinceNotice) {
            // The scroll throttle may have held back the last move: land where the finger did.
            ScrollPictures(*pictureList, m_Input.pressPoint.x - x,
                           PictureCellWidth(m_Geometry.rect.Height()));
            pictureList->scrolledSinceNotice = false;
        }
    }

    // Clearing the press point ends this drag, so later moves with the button down are taken as
    // another widget's drag.
    m_Input.repeatDir = 0;
    m_Input.dragNotifying = false;
    m_Input.hasPressPoint = false;
    m_Input.pressPoint = PointF{-1.0, -1.0};
    // Spring-back pads return to the centre: 50 percent on both axes, radius 0.
    if (EffectiveKind() == WidgetKind::PolarPad && springBack) {
        padRadius = 0.0;
        padX = 50.0;
        padY = 50.0;
    }
    if (m_Window != nullptr) {
        m_Window->ReleaseMouse();
    }
    // A fader sends nothing on release: the last dragged value must not stay behind.
    if (m_Input.valuePending) {
        Notify(kNotifyValueChanged);
    }
    // Every release that had a recorded point is notified, after any pending value.
    Notify(kNotifyRelease);
    return true;
}

bool CPngSliderCtrl::OnWheel(int delta) {
    if (!enabled || !visible || delta == 0) {
        return false;
    }
    // One wheel message moves one notch whatever its delta: the value step as a share of the span,
    // negated for upright tracks. A range of 0 to 100 with step 1 gives 0.01.
    const double span = std::abs(m_Value.minValue - m_Value.maxValue);
    // An empty span gives a zero notch, so the wheel still notifies but moves nothing.
    const double notch = span > 0.0 ? m_Value.step / span * (m_Value.vertical ? -1.0 : 1.0) : 0.0;
    if (stepsLocal) {
        StepBy(delta > 0 ? notch : -notch);
        Notify(kNotifyWheelDone);
    } else {
        // With non-local steps, the owner is asked to step by direction and the value is left
        // alone.
        Notify(delta > 0 ? kNotifyWheelUpRequest : kNotifyWheelDownRequest);
    }
    return true;
}

void CPngSliderCtrl::OnRightDown() {
    // A default of -999 means there is none. Hosted widgets have no window, so they never offer
    // the menu.
    if (defaultValue != -999.0 && m_Window != nullptr && m_Window->ChooseSetToDefault()) {
        ApplyValue(defaultValue);
        Notify(kNotifyValueChanged);
        Repaint();
    }
    // The right press is notified whether or not the menu was shown or chosen.
    Notify(kNotifyRightPress);
}

bool CPngSliderCtrl::OnMouseLeave() {
    m_Input.tracking = false;
    // Returns true only when hover or an arrow-zone half was lit, so the caller repaints only
    // then.
    const bool changed = m_Input.zoneHover != 0 || m_Input.hover;
    m_Input.zoneHover = 0;
    m_Input.hover = false;
    if (changed) {
        Repaint();
    }
    return changed;
}

void CPngSliderCtrl::OnTimer(int id) {
    // Only windows have timers, so hosted widgets ignore this call.
    if (m_Window == nullptr) {
        return;
    }
    switch (id) {
        // Notifies and repaints on each tick of a windowed drag, and stops itself once the button
        // is up.
        case kTimerDragNotify:
            Notify(kNotifyValueChanged);
            Repaint();
            if (!m_Window->LeftButtonDown()) {
                m_Input.dragNotifying = false;
                m_Window->KillTimer(kTimerDragNotify);
            }
            break;
        case kTimerStepRepeat:
            // The timer lives while the button or a step key is down, but it steps only while the
            // window holds capture and a direction is set.
            if (!m_Window->LeftButtonDown() && !m_Window->StepKeysDown()) {
                m_Input.repeatDir = 0;
                m_Window->KillTimer(kTimerStepRepeat);
            } else if (m_Window->HasCapture() && m_Input.repeatDir != 0) {
                const double dir = m_Value.vertical ? 1.0 : -1.0;
                StepBy(m_Input.repeatDir * dir * m_Value.fractionStep);
                Notify(kNotifyValueChanged);
            }
            break;
        case kTimerLinkedWindow:
            // The linked window is forgotten once it has been destroyed. It is closed once focus
            // is on neither it nor the widget.
            if (!m_Window->LinkedWindowAlive()) {
                m_Window->KillTimer(kTimerLinkedWindow);
                linkedShown = false;
            } else if (!m_Window->FocusOnWidgetOrLinked()) {
                m_Window->DestroyLinkedWindow();
                m_Window->KillTimer(kTimerLinkedWindow);
                linkedShown = false;
                Repaint();
            }
            break;
        case kTimerLostRelease:
            // This handles a press whose release never arrived: once the button is up, a release
            // is played at the last move point.
            if (!m_Window->LeftButtonDown()) {
                m_Window->KillTimer(kTimerLostRelease);
                OnLeftUp(m_Input.movePoint.x, m_Input.movePoint.y);
            }
            break;
        default:
            break;
    }
}

bool CPngSliderCtrl::ProcessHostedMessage(const HostedMessage& msg) {
    // Host coordinates are turned into the unrotated frame before any test.
    const PointF p = ToWidgetFrame(msg.x, msg.y);
    const IntRect& r = m_Geometry.rect;
    bool handled = false;
    switch (msg.message) {
        case MouseMessage::kMove: {
            const bool inside = r.ContainsStrictly(p.x, p.y);
            if (inside && visible && enabled) {
                Notify(kNotifyHover);
            }
            // A pressed widget keeps following the pointer outside its rectangle, so drags
            // continue past the edge.
            if (m_Input.pressed || inside) {
                handled = OnMouseMove(p.x, p.y, msg.leftDown);
            } else if (m_Input.hover || m_Input.zoneHover != 0 || m_Input.tracking) {
                // Hosted widgets get no leave message: leaving is the first move outside.
                handled = OnMouseLeave();
            }
            break;
        }
        case MouseMessage::kLeftDown:
            // Presses use the enlarged hosted area; disabled widgets still reach OnLeftDown and
            // are dropped there.
            if (visible && PressArea(true).ContainsStrictly(p.x, p.y)) {
                OnLeftDown(p.x, p.y);
                handled = true;
            }
            break;
        case MouseMessage::kLeftUp:
            handled = OnLeftUp(p.x, p.y);
            break;
        case MouseMessage::kLeftDoubleClick:
            // Double clicks are only claimed, with no action taken.
            handled = visible && r.ContainsStrictly(p.x, p.y);
            break;
        case MouseMessage::kWheel:
            // The wheel test counts the edges, unlike the strict tests of the other messages.
            if (visible && r.ContainsWithEdges(p.x, p.y)) {
                OnWheel(msg.wheelDelta);
                handled = true;
            }
            break;
    }
    // Also returns true when handling flips from the last message, so the host repaints once after
    // a widget stops handling.
    if (handled != m_Input.lastHandled) {
        m_Input.lastHandled = handled;
        return true;
    }
    return handled;
}

}  // namespace velmora::controls
