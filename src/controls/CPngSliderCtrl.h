#pragma once

#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "controls/ClockFields.h"
#include "controls/PictureList.h"
#include "controls/SliderTypes.h"
#include "controls/WidgetKind.h"
#include "controls/WidgetStyle.h"

class QObject;

namespace velmora::controls {

class SliderWindow;

// How long after the user touched a widget values arriving from the server leave it alone:
// sooner they would undo what the hand does.
inline constexpr std::uint64_t kTouchHoldOffMs = 500;

// The font the widget draws its caption with, as the page's LOGFONT gives it.
struct CaptionFont {
    std::string faceName;  // empty: the platform's sans-serif face
    int weight = 400;
    bool italic = false;
    int heightTenths = 0;  // point size in tenths, set by the layout
};

// Colours of the flat painting (styles 0 and 2).
struct FlatColors {
    std::uint32_t track = 0xFF787878;
    std::uint32_t thumb = 0xFF464646;
    std::uint32_t thumbEdge = 0xFF5A5A5A;
    std::array<std::uint32_t, 4> text{0xFF3C3C3C, 0xFF3C3C3C, 0xFF3C3C3C, 0xFF3C3C3C};
};

// What the owner sets directly on a widget: identity, flags, texts, images and look. A widget
// returned to the pool gets all of these back at their defaults.
struct SliderFields {
    int kind = 0;
    int style = 0;           // 0 and 2: flat painting with the value as text; 1: painted by kind
    int hostedId = -1;       // -1: a free widget in the pool
    std::uint32_t load = 0;  // the page load that showed it (notification keys)
    std::string caption;
    int textFormat = 0x25;
    int formatCode = 9;  // time display format (the item's widget byte)
    bool visible = true;
    bool enabled = true;
    int rotation = -1;  // -1 or degrees, turned about the centre of the given rectangle

    double defaultValue = -999.0;  // -999: no "Set to default"
    bool reversed = false;
    bool stepsLocal = true;
    bool showStepZones = false;
    double subRangeStart = 0.0;
    double subRangeEnd = 1.0;
    double fadeLevel = 0.0;

    WidgetStyle faceStyle;
    WidgetStyle thumbStyle;
    bool showThumb = true;
    double thumbRatio = 2.0;
    std::array<std::string, 3> imageSet;     // per state, drawn on the thumb of a fader
    std::string backgroundImage;             // stretched behind a fader
    std::array<std::string, 3> stateImages;  // per state: face pictures
    FlatColors flatColors;
    std::int64_t backColor = -1;  // -1: transparent
    CaptionFont font;
    std::uint32_t captionColor = 0xFFFFFFFF;
    bool showCaption = true;
    int flashTime = 0;
    double imageOpacity = 1.0;
    double padX = 50.0;  // percent, 50 = centre
    double padY = 50.0;
    double padRadius = 0.0;  // pixels from the pad's centre
    bool springBack = false;
    bool autoRepeat = false;
    bool linkedShown = false;  // a pop-up window of the widget is open

    std::optional<PictureList> pictureList;
    std::optional<ClockRecord> clock;
};

struct SliderValue {
    double minValue = 0.0;
    double maxValue = 100.0;
    double value = 0.0;
    double fraction = 0.0;
    double step = 0.01;
    double fractionStep = 0.1;
    bool fractionalStep = true;
    bool vertical = false;
};

// Everything SetWidgetRect works out.
struct SliderGeometry {
    IntRect givenRect;
    IntRect rect;  // centred on the origin when the widget is rotated
    IntRect arrowZone;
    BoxF faceRect;
    BoxF thumbBox;
    BoxF thumbRect;
    PointF trackOrigin;
    PointF trackLength;  // x: width, y: height of the thumb's travel
    double stepZoneSize = 0.0;
    BoxF stepZone1;
    BoxF stepZone2;
    BoxF hitRect;
};

struct SliderInteraction {
    bool pressed = false;
    bool hover = false;
    bool hasPressPoint = false;
    PointF pressPoint{-1.0, -1.0};
    bool pointRecorded = false;  // a press inside the widget is waiting for its release
    PointF movePoint;
    double fractionAtPress = 0.0;
    IntRect rectAtPress;
    bool tracking = false;
    bool moved = false;
    bool dragNotifying = false;
    bool valuePending = false;  // a dragged value not yet notified
    int repeatDir = 0;
    std::optional<std::uint64_t> lastPressTime;
    std::optional<std::uint64_t> lastDragTime;
    std::optional<std::uint64_t> lastReleaseTime;
    std::optional<std::uint64_t> lastRedrawTime;
    std::optional<std::uint64_t> lastHostedNotify;
    bool lastHandled = false;
    int zoneHover = 0;  // 0 none, 1 left half, 2 right half of the arrow zone
};

// One control of a panel: button, toggle, fader, knob, pad, clock, pie, label, picture or key,
// told apart by `kind`. It holds the value model, the geometry and the gesture state; hosted it
// has no window and its owner feeds it mouse messages, windowed a CPngSliderWnd does. Changes
// are reported as WM_PNGSLIDER_NOTIFY posted to the notification target. Window thread only.
class CPngSliderCtrl : public SliderFields {
public:
    using Observer = std::function<void(const CPngSliderCtrl& widget, int code)>;

    CPngSliderCtrl();
    ~CPngSliderCtrl();
    CPngSliderCtrl(const CPngSliderCtrl&) = delete;
    CPngSliderCtrl& operator=(const CPngSliderCtrl&) = delete;

    // Where notifications are posted, keyed by Key(); the owner's object must outlive its
    // widgets' posts.
    void SetNotifyTarget(QObject* target);
    QObject* NotifyTarget() const;
    // Called with every notification as it is posted (tests and diagnostics).
    void SetNotifyObserver(Observer observer);
    WidgetKey Key() const { return WidgetKey{hostedId, load}; }
    // The window of a windowed widget; null for a hosted one.
    void AttachWindow(SliderWindow* window);

    // The value model.
    void SetRange(double minValue, double maxValue, double step);
    void SetValue(double v);
    void SetFraction(double f);
    void ValueFromFraction();
    // True when the track's position runs against the value: a reversed horizontal track, and a
    // flat upright one with a rising range, which shows (and takes) a higher value higher up.
    bool TrackRunsAgainstValue() const;
    // Places a pad's knob (kind 14) at a position in percent of the pad.
    void SetPadPosition(double xPercent, double yPercent);

    // Lays the widget out in the rectangle; call again after changing kind, style, rotation,
    // the style blocks or the step zones.
    void SetWidgetRect(int left, int top, int right, int bottom);
    // Fills the face style; a negative fraction leaves that field as it is.
    void SetAppearance(std::uint32_t color1, std::uint32_t color2, std::uint32_t color3,
                       double cornerFraction, std::uint32_t borderColor, double sizeFraction,
                       double borderFraction, double textFraction);

    // Hosted mode: one mouse message in the host's client pixels. True when the host should
    // repaint.
    bool ProcessHostedMessage(const HostedMessage& msg);

    // Handlers shared by both modes; points are in the widget's own (unrotated) frame.
    void OnLeftDown(double x, double y);
    bool OnMouseMove(double x, double y, bool leftDown);
    bool OnLeftUp(double x, double y);
    bool OnWheel(int delta);
    void OnRightDown();
    bool OnMouseLeave();
    void OnTimer(int id);

    // Back to a new widget's state, for reuse from the pool. The notification target, observer
    // and window stay.
    void ResetToDefaults();

    // Gives a time display (kind 7) its clock record and its millisecond range.
    ClockRecord& EnsureClock();

    // A hosted point turned into the widget's unrotated frame.
    PointF ToWidgetFrame(double x, double y) const;

    double Value() const { return m_Value.value; }
    double Fraction() const { return m_Value.fraction; }
    double MinValue() const { return m_Value.minValue; }
    double MaxValue() const { return m_Value.maxValue; }
    double Step() const { return m_Value.step; }
    double FractionStep() const { return m_Value.fractionStep; }
    bool FractionalStep() const { return m_Value.fractionalStep; }
    bool Vertical() const { return m_Value.vertical; }
    const SliderValue& ValueState() const { return m_Value; }
    const SliderGeometry& Geometry() const { return m_Geometry; }
    const SliderInteraction& Interaction() const { return m_Input; }
    // The state index that picks colours and images: 1 pressed, 2 hover, else 0.
    int StateIndex() const;
    // The kind code of `kind` by name.
    WidgetKind Kind() const { return ToWidgetKind(kind); }
    // The kind the widget is painted and handled as.
    WidgetKind EffectiveKind() const;

private:
    void ApplyValue(double v);
    void RefreshTrack();
    void PlaceThumb();
    void Notify(int code);
    void RepaintThrottled();
    void Repaint();
    bool StepPress(double x, double y);
    bool StepBy(double fractionDelta);
    bool TwoDimensionalMove(double x, double y);
    void ClockPress(double x);
    void ClockMove(double x);
    bool PictureListMove(double x);
    void PictureListTap();
    BoxF PressArea(bool hosted) const;

    SliderValue m_Value;
    SliderGeometry m_Geometry;
    SliderInteraction m_Input;
    QPointer<QObject> m_NotifyTarget;
    Observer m_Observer;
    SliderWindow* m_Window = nullptr;
};

}  // namespace velmora::controls
