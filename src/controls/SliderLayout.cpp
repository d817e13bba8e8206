#include "controls/SliderLayout.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

int Trunc(double v) {
    if (!std::isfinite(v)) {
        return 0;
    }
    return static_cast<int>(std::clamp(std::trunc(v), -1.0e9, 1.0e9));
}

double Finite(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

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

SliderLayout ComputeLayout(const SliderFields& fields, const IntRect& given) {
    SliderLayout out;
    SliderGeometry& g = out.geometry;
    const int W = given.Width();
    const int H = given.Height();
    g.givenRect = given;
    if (fields.rotation != -1) {
        g.rect = IntRect{-(W / 2), -(H / 2), W - W / 2, H - H / 2};
    } else {
        g.rect = given;
    }
    const IntRect& r = g.rect;
    g.arrowZone = IntRect{r.left, r.top, r.right, r.top + H / 2};

    const WidgetStyle& face = fields.faceStyle;
    const WidgetStyle& thumb = fields.thumbStyle;
    const double faceSize = Finite(face.sizeFraction, 1.0);
    const double thumbSize = Finite(thumb.sizeFraction, 1.0);
    const double ratio = Finite(fields.thumbRatio, 2.0);

    BoxF whole{double(r.left), double(r.top), double(W), double(H)};
    g.faceRect = whole;
    g.thumbBox = whole;

    double thumbCross = 0.0;
    if (H < W || ToWidgetKind(fields.kind) == WidgetKind::PieChart) {
        g.faceRect.h = H * faceSize;
        g.faceRect.y = r.top + (H - g.faceRect.h) / 2.0;
        out.faceCornerRadius = Trunc(Finite(face.cornerFraction, 1.0) * g.faceRect.h / 2.0);
        out.faceBorderWidth = Trunc(g.faceRect.h * Finite(face.borderFraction, 0.2) / 2.0);
        out.thumbBorderWidth = Trunc(Finite(thumb.borderFraction, 0.2) * H / 2.0);
        g.thumbBox.h = H * thumbSize;
        g.thumbBox.y = r.top + (H - g.thumbBox.h) / 2.0;
        // The flat level (style 2) travels with a thumb a fifth of the height wide.
        g.thumbBox.w = fields.style == 2 ? H / 5.0 : ratio * g.thumbBox.h;
        thumbCross = g.thumbBox.h;
    } else {
        out.vertical = true;
        g.faceRect.w = W * faceSize;
        g.faceRect.x = r.left + (W - g.faceRect.w) / 2.0;
        out.faceCornerRadius = Trunc(Finite(face.cornerFraction, 1.0) * g.faceRect.w / 2.0);
        out.faceBorderWidth = Trunc(g.faceRect.w * Finite(face.borderFraction, 0.2) / 2.0);
        out.thumbBorderWidth = Trunc(Finite(thumb.borderFraction, 0.2) * W / 2.0);
        g.thumbBox.w = W * thumbSize;
        g.thumbBox.x = r.left + (W - g.thumbBox.w) / 2.0;
        g.thumbBox.h = ratio * g.thumbBox.w;
        thumbCross = g.thumbBox.w;
    }
    out.thumbCornerRadius = Trunc(thumbCross * Finite(thumb.cornerFraction, 1.0) / 2.0);

    if (HasSquareFace(ToWidgetKind(fields.kind))) {
        const double side = std::min(g.faceRect.w, g.faceRect.h);
        g.faceRect =
            BoxF{g.faceRect.CenterX() - side / 2.0, g.faceRect.CenterY() - side / 2.0, side, side};
    }

    ComputeTrack(fields, out.vertical, g);
    g.thumbRect = g.thumbBox;
    g.hitRect = whole;

    const double textFraction = Finite(face.textSizeFraction, 0.4);
    out.fontHeightTenths =
        Trunc(H * textFraction) * (ToWidgetKind(fields.kind) == WidgetKind::PieChart ? 4 : 10);
    return out;
}

void ComputeTrack(const SliderFields& fields, bool vertical, SliderGeometry& g) {
    const IntRect& r = g.rect;
    const double W = r.Width();
    const double H = r.Height();
    const double ratio = std::isfinite(fields.thumbRatio) ? fields.thumbRatio : 2.0;
    double zone = 0.0;
    if (vertical) {
        zone = fields.showStepZones ? W : 0.0;
        const double e = ratio * W;
        g.trackOrigin = PointF{double(r.left), r.top + zone + e / 2.0};
        g.trackLength = PointF{W, H - 2.0 * zone - e};
        g.stepZone1 = BoxF{double(r.left), double(r.top), W, zone};
        g.stepZone2 = BoxF{double(r.left), r.bottom - zone, W, zone};
    } else {
        zone = (fields.showStepZones && fields.style != 2) ? H : 0.0;
        const double d = fields.style == 2 ? H / 5.0 : ratio * H;
        g.trackOrigin = PointF{r.left + zone + d / 2.0, double(r.top)};
        g.trackLength = PointF{W - 2.0 * zone - d, H};
        g.stepZone1 = BoxF{double(r.left), double(r.top), zone, H};
        g.stepZone2 = BoxF{r.right - zone, double(r.top), zone, H};
    }
    g.stepZoneSize = zone;
    if (ToWidgetKind(fields.kind) == WidgetKind::Toggle) {
        const double start = std::isfinite(fields.subRangeStart) ? fields.subRangeStart : 0.0;
        const double end = std::isfinite(fields.subRangeEnd) ? fields.subRangeEnd : 1.0;
        if (vertical) {
            g.trackOrigin.y += g.trackLength.y * start;
            g.trackLength.y *= end - start;
        } else {
            g.trackOrigin.x += g.trackLength.x * start;
            g.trackLength.x *= end - start;
        }
    }
}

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

}  // namespace velmora
