/*
 * Derives a slider's geometry from its given rectangle and its style fractions. ComputeLayout
 * centres the rectangle on the origin for a rotated widget and picks horizontal or vertical from
 * the aspect. It then sizes the face, thumb, borders, corners and caption height, and calls
 * ComputeTrack for the thumb's travel and step zones. PlaceThumbBox and FlatThumbBox later move
 * the thumb template along that travel for a value. Every style fraction passes through Finite and
 * Within first, so a non-finite or out-of-range number turns into a default or an edge value
 * rather than a size beyond the widget.
 */
#include "controls/SliderLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace velmora::controls {

namespace {

// Truncates toward zero into an int. A non-finite input gives 0, and the result is held within
// ±1e9, so the cast cannot overflow; 7.9 gives 7 and -7.9 gives -7.
int Trunc(double v) {
    if (!std::isfinite(v)) {
        return 0;
    }
    return static_cast<int>(std::clamp(std::trunc(v), -1.0e9, 1.0e9));
}

// Infinities and NaN take the fallback; finite values pass unchanged.
double Finite(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

// `v` kept within [lo, hi]; not a number gives `lo`.
double Within(double v, double lo, double hi) {
    // The NaN test comes first because std::clamp returns NaN unchanged, since every comparison
    // with it is false.
    return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

// Saturates to the int32 range, so edges computed from large rectangles clamp at the limits
// instead of wrapping.
std::int32_t ToInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// Only the seven listed kinds give true; any other code, including codes without a name, gives
// false.
bool HasSquareFace(WidgetKind kind) {
    switch (kind) {
        case WidgetKind::Knob:
        case WidgetKind::PieChart:
        case WidgetKind::RingGauge:
        case WidgetKind::NeedleClock:
        case WidgetKind::PolarPad:
        case WidgetKind::PictureStrip:
        case WidgetKind::FlatPictureStrip:
            return true;
        default:
            return false;
    }
}

// Width and height are taken in 64 bits and floored at zero, so an inverted rectangle lays out as
// empty and W - W / 2 cannot overflow.
SliderLayout ComputeLayout(const SliderFields& fields, const IntRect& given) {
    SliderLayout out;
    SliderGeometry& g = out.geometry;
    const std::int64_t W = std::max<std::int64_t>(0, given.Width());
    const std::int64_t H = std::max<std::int64_t>(0, given.Height());
    g.givenRect = given;
    // A rotated widget (rotation other than -1) is laid out around the origin, which RenderWidget
    // moves to the centre of the given rectangle before turning. An odd size puts the extra pixel
    // on the right and bottom: W 7 gives left -3 and right 4.
    if (fields.rotation != -1) {
        g.rect =
            IntRect{ToInt32(-(W / 2)), ToInt32(-(H / 2)), ToInt32(W - W / 2), ToInt32(H - H / 2)};
    } else {
        g.rect = given;
    }
    const IntRect& r = g.rect;
    // The arrow zone is the upper half of the laid-out rectangle.
    g.arrowZone = IntRect{r.left, r.top, r.right, ToInt32(std::int64_t{r.top} + H / 2)};

    const WidgetStyle& face = fields.faceStyle;
    const WidgetStyle& thumb = fields.thumbStyle;
    // Non-finite fractions fall back to a full-size face and thumb, and to a thumb twice as long
    // as it is thick.
    const double faceSize = Finite(face.sizeFraction, 1.0);
    const double thumbSize = Finite(thumb.sizeFraction, 1.0);
    const double ratio = Finite(fields.thumbRatio, 2.0);
    const double w = static_cast<double>(W);
    const double h = static_cast<double>(H);

    BoxF whole{double(r.left), double(r.top), w, h};
    g.faceRect = whole;
    g.thumbBox = whole;

    // Each size is kept within the widget: a face no larger than the widget, borders at most
    // half of what they edge, corners at most as round as the shape is thick.
    double thumbCross = 0.0;
    // A widget wider than tall is horizontal, and a pie chart always takes this branch; a square
    // or taller widget is vertical. For example, at 200x40 with faceSize 1, thumbSize 1 and ratio
    // 2, the face is 40 high and the thumb box 40 high and 80 wide, centred vertically.
    if (H < W || ToWidgetKind(fields.kind) == WidgetKind::PieChart) {
        g.faceRect.h = Within(h * faceSize, 0.0, h);
        g.faceRect.y = r.top + (h - g.faceRect.h) / 2.0;
        // A cornerFraction of 1 gives half the face height, a fully round end; the cap at the full
        // height lets fractions up to 2 take effect.
        out.faceCornerRadius =
            Trunc(Within(Finite(face.cornerFraction, 1.0) * g.faceRect.h / 2.0, 0.0, g.faceRect.h));
        out.faceBorderWidth = Trunc(
            Within(g.faceRect.h * Finite(face.borderFraction, 0.2) / 2.0, 0.0, g.faceRect.h / 2.0));
        out.thumbBorderWidth =
            Trunc(Within(Finite(thumb.borderFraction, 0.2) * h / 2.0, 0.0, h / 2.0));
        g.thumbBox.h = Within(h * thumbSize, 0.0, h);
        g.thumbBox.y = r.top + (h - g.thumbBox.h) / 2.0;
        // The flat level (style 2) travels with a thumb a fifth of the height wide.
        g.thumbBox.w = fields.style == 2 ? h / 5.0 : Within(ratio * g.thumbBox.h, 0.0, w);
        thumbCross = g.thumbBox.h;
    } else {
        // The same sizes, measured across the width; the thumb's length runs along the height.
        out.vertical = true;
        g.faceRect.w = Within(w * faceSize, 0.0, w);
        g.faceRect.x = r.left + (w - g.faceRect.w) / 2.0;
        out.faceCornerRadius =
            Trunc(Within(Finite(face.cornerFraction, 1.0) * g.faceRect.w / 2.0, 0.0, g.faceRect.w));
        out.faceBorderWidth = Trunc(
            Within(g.faceRect.w * Finite(face.borderFraction, 0.2) / 2.0, 0.0, g.faceRect.w / 2.0));
        out.thumbBorderWidth =
            Trunc(Within(Finite(thumb.borderFraction, 0.2) * w / 2.0, 0.0, w / 2.0));
        g.thumbBox.w = Within(w * thumbSize, 0.0, w);
        g.thumbBox.x = r.left + (w - g.thumbBox.w) / 2.0;
        g.thumbBox.h = Within(ratio * g.thumbBox.w, 0.0, h);
        thumbCross = g.thumbBox.w;
    }
    // The thumb's corner radius is relative to its cross size, the side that does not run along
    // the travel.
    out.thumbCornerRadius =
        Trunc(Within(thumbCross * Finite(thumb.cornerFraction, 1.0) / 2.0, 0.0, thumbCross));

    // A square-face kind shrinks the face to the largest square centred in it: a 100x60 face
    // becomes 60x60, 20 pixels in from its left.
    if (HasSquareFace(ToWidgetKind(fields.kind))) {
        const double side = std::min(g.faceRect.w, g.faceRect.h);
        g.faceRect =
            BoxF{g.faceRect.CenterX() - side / 2.0, g.faceRect.CenterY() - side / 2.0, side, side};
    }

    // ComputeTrack reads g.rect, so it runs after the rectangle is set. The placed thumb starts at
    // the template, and the hit area is the whole widget.
    ComputeTrack(fields, out.vertical, g);
    g.thumbRect = g.thumbBox;
    g.hitRect = whole;

    // In 64 bits: a tall widget's height in tenths of a point does not fit 32 bits.
    const double textFraction = Finite(face.textSizeFraction, 0.4);
    // The text height is truncated to whole units and multiplied by 10, or by 4 for a pie chart.
    // With h 50 and the default 0.4 this gives 20, then 200.
    const std::int64_t tenths = std::int64_t{Trunc(Within(h * textFraction, 0.0, h))} *
                                (ToWidgetKind(fields.kind) == WidgetKind::PieChart ? 4 : 10);
    out.fontHeightTenths = ToInt32(tenths);
    return out;
}

// The travel is the widget's length minus both step zones and one thumb length, starting half a
// thumb in, so the thumb's centre moves along it without leaving the widget. Horizontal example: W
// 200, H 20, ratio 2, zones shown: zone 20, thumb 40, origin left + 40, length 200 - 40 - 40 =
// 120.
void ComputeTrack(const SliderFields& fields, bool vertical, SliderGeometry& g) {
    const IntRect& r = g.rect;
    const double W = static_cast<double>(std::max<std::int64_t>(0, r.Width()));
    const double H = static_cast<double>(std::max<std::int64_t>(0, r.Height()));
    // A non-finite ratio falls back to 2, as in ComputeLayout.
    const double ratio = std::isfinite(fields.thumbRatio) ? fields.thumbRatio : 2.0;
    double zone = 0.0;
    if (vertical) {
        // Vertical step zones are squares of the width at the top and bottom; with showStepZones
        // off they have zero size and the travel spans the whole length.
        zone = fields.showStepZones ? W : 0.0;
        const double e = Within(ratio * W, 0.0, H);
        g.trackOrigin = PointF{double(r.left), r.top + zone + e / 2.0};
        g.trackLength = PointF{W, H - 2.0 * zone - e};
        g.stepZone1 = BoxF{double(r.left), double(r.top), W, zone};
        g.stepZone2 = BoxF{double(r.left), r.bottom - zone, W, zone};
    } else {
        // The flat level (style 2) never has step zones, and its thumb length is a fifth of the
        // height, matching the thumb box ComputeLayout gives it.
        zone = (fields.showStepZones && fields.style != 2) ? H : 0.0;
        const double d = fields.style == 2 ? H / 5.0 : Within(ratio * H, 0.0, W);
        g.trackOrigin = PointF{r.left + zone + d / 2.0, double(r.top)};
        g.trackLength = PointF{W - 2.0 * zone - d, H};
        g.stepZone1 = BoxF{double(r.left), double(r.top), zone, H};
        g.stepZone2 = BoxF{r.right - zone, double(r.top), zone, H};
    }
    g.stepZoneSize = zone;
    // Both ends are clamped to 0..1, and non-finite ends default to 0 and 1. Start 0.25 and end
    // 0.75 on a travel of 120 from 40 give a travel of 60 from 70.
    if (ToWidgetKind(fields.kind) == WidgetKind::Toggle) {
        // The part of the track a toggle uses lies on the track.
        const double start =
            std::isfinite(fields.subRangeStart) ? std::clamp(fields.subRangeStart, 0.0, 1.0) : 0.0;
        const double end =
            std::isfinite(fields.subRangeEnd) ? std::clamp(fields.subRangeEnd, 0.0, 1.0) : 1.0;
        if (vertical) {
            g.trackOrigin.y += g.trackLength.y * start;
            g.trackLength.y *= end - start;
        } else {
            g.trackOrigin.x += g.trackLength.x * start;
            g.trackLength.x *= end - start;
        }
    }
}

// Centres the thumb on the point at fraction f of the travel, truncating to whole pixels. With
// origin 40, length 120, f 0.5 and a thumb 40 wide, x = trunc(40 + 60 - 20) = 80. f is used as
// given; FlatThumbBox clamps it first.
BoxF PlaceThumbBox(const SliderGeometry& g, bool vertical, double f) {
    BoxF thumb = g.thumbBox;
    if (vertical) {
        // The integer half of the thumb's length, as the window system's integer maths has it.
        const double half = std::trunc(g.thumbBox.h / 2.0);
        thumb.y = std::trunc(g.trackOrigin.y + g.trackLength.y * f - half);
    } else {
        const double half = std::trunc(g.thumbBox.w / 2.0);
        thumb.x = std::trunc(g.trackOrigin.x + g.trackLength.x * f - half);
    }
    return thumb;
}

// A horizontal widget keeps the stored thumbRect. So does a vertical one whose range is empty,
// infinitely wide or holds a non-finite value.
BoxF FlatThumbBox(const SliderGeometry& g, const SliderValue& v) {
    if (!v.vertical) {
        return g.thumbRect;
    }
    // The bounds are ordered, so a range given high to low reads the same way. Min 100, max 0 and
    // value 75 give lo 0, hi 100 and fromTop 0.25, a thumb a quarter of the way down.
    const double lo = std::min(v.minValue, v.maxValue);
    const double hi = std::max(v.minValue, v.maxValue);
    if (!(hi > lo) || !std::isfinite(hi - lo) || !std::isfinite(v.value)) {
        return g.thumbRect;
    }
    // The travel runs down from its top: the share of the range above the value.
    const double fromTop = std::clamp((hi - v.value) / (hi - lo), 0.0, 1.0);
    return PlaceThumbBox(g, true, fromTop);
}

}  // namespace velmora::controls
