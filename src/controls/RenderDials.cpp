// Round controls drawn about their centre: knob (4), ring gauge (12), needle or clock (13) and
// polar pad (14).
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "controls/ClockFields.h"
#include "controls/RenderParts.h"
#include "controls/ShapeCache.h"
#include "controls/WidgetRenderer.h"

namespace velmora::controls::render {

namespace {

// Moves the painter to the face centre, so "about the origin" holds for rotated and unrotated
// widgets alike (a rotated widget's face is already centred there).
class CentreOnFace {
public:
    explicit CentreOnFace(Frame& f) : m_P(f.p) {
        m_P.save();
        m_P.translate(f.face.center());
    }
    ~CentreOnFace() { m_P.restore(); }
    CentreOnFace(const CentreOnFace&) = delete;
    CentreOnFace& operator=(const CentreOnFace&) = delete;

private:
    QPainter& m_P;
};

// A size from the style, at least 0 and at most `limit` (a size within the widget).
double PenWithin(double size, double limit) {
    return std::isnan(size) ? 0.0 : std::clamp(size, 0.0, std::max(0.0, limit));
}

double SafeAngle(double degrees) {
    return std::isfinite(degrees) ? std::fmod(degrees, 360.0) : 0.0;
}

QRectF AroundOrigin(double reach) {
    return QRectF(-reach - 1, -reach - 1, 2 * reach + 2, 2 * reach + 2);
}

// Shapes that look the same at any angle about the origin are drawn unturned: a turned painter
// would keep them from the shape cache. Only a turn is taken off, never a scale or a shear.
class UnturnedAtOrigin {
public:
    explicit UnturnedAtOrigin(QPainter& p) : m_P(p) {
        const QTransform& t = p.transform();
        const bool turnOnly = t.type() == QTransform::TxRotate &&
                              std::abs(t.m11() - t.m22()) < 1e-9 &&
                              std::abs(t.m12() + t.m21()) < 1e-9 &&
                              std::abs(t.m11() * t.m11() + t.m12() * t.m12() - 1.0) < 1e-9;
        if (turnOnly) {
            m_Saved = true;
            const QPointF origin = t.map(QPointF(0, 0));
            p.save();
            p.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
        }
    }
    ~UnturnedAtOrigin() {
        if (m_Saved) {
            m_P.restore();
        }
    }
    UnturnedAtOrigin(const UnturnedAtOrigin&) = delete;
    UnturnedAtOrigin& operator=(const UnturnedAtOrigin&) = delete;

private:
    QPainter& m_P;
    bool m_Saved = false;
};

void Disc(QPainter& p, std::uint32_t argb, double radius) {
    if (!(radius > 0.0)) {
        return;
    }
    UnturnedAtOrigin unturned(p);
    const ShapeKey key = ShapeKey("disc").Add(argb).Add(radius);
    ShapeCache::Draw(p, AroundOrigin(radius), key.Str(), [&](QPainter& target) {
        target.setPen(Qt::NoPen);
        target.setBrush(ArgbColor(argb));
        target.drawEllipse(QPointF(0, 0), radius, radius);
    });
}

// A ring of `width` centred on `radius`, filled rather than stroked (strokes cost far more).
void Ring(QPainter& p, std::uint32_t argb, double radius, double width) {
    if (!(radius > 0.0) || !(width > 0.0)) {
        return;
    }
    if ((argb >> 24) == 0) {
        return;
    }
    UnturnedAtOrigin unturned(p);
    const ShapeKey key = ShapeKey("ring").Add(argb).Add(radius).Add(width);
    ShapeCache::Draw(p, AroundOrigin(radius + width / 2.0), key.Str(), [&](QPainter& target) {
        QPainterPath ring;
        ring.addEllipse(QPointF(0, 0), radius + width / 2.0, radius + width / 2.0);
        const double inner = radius - width / 2.0;
        if (inner > 0.0) {
            ring.addEllipse(QPointF(0, 0), inner, inner);
        }
        ring.setFillRule(Qt::OddEvenFill);
        target.fillPath(ring, ArgbColor(argb));
    });
}

// A band of `width` along the circle of `radius`, from `startDeg` over `sweepDeg` (Qt angles:
// counter-clockwise from three o'clock), with flat ends.
void Arc(QPainter& p, std::uint32_t argb, double radius, double width, double startDeg,
         double sweepDeg) {
    if (!(radius > 0.0) || !(width > 0.0) || sweepDeg == 0.0) {
        return;
    }
    const double outer = radius + width / 2.0;
    const double inner = std::max(0.0, radius - width / 2.0);
    QPainterPath band;
    band.arcMoveTo(QRectF(-outer, -outer, 2 * outer, 2 * outer), startDeg);
    band.arcTo(QRectF(-outer, -outer, 2 * outer, 2 * outer), startDeg, sweepDeg);
    band.arcTo(QRectF(-inner, -inner, 2 * inner, 2 * inner), startDeg + sweepDeg, -sweepDeg);
    band.closeSubpath();
    p.fillPath(band, ArgbColor(argb));
}

}  // namespace

void PaintKnob(Frame& f) {
    const CPngSliderCtrl& w = f.w;
    const double side = f.face.height();
    CentreOnFace centre(f);
    const double turn = SafeAngle(360.0 - 360.0 * w.Fraction());
    const bool pressed = w.Interaction().pressed;
    const QRectF square(-side / 2, -side / 2, side, side);
    const QImage image = f.StateImage(pressed ? 1 : 0, square.size());
    if (!image.isNull()) {
        f.p.rotate(turn);
        DrawStateImage(f.p, image, w, 1.0, square);
        return;
    }
    // The disc looks the same at any angle: only the pointer turns.
    const double discRadius = std::min(w.thumbRatio * side / 3.0, side) / 2.0;
    Disc(f.p, w.faceStyle.color1, discRadius);
    // The ring is at least a pixel wide and, where the disc leaves room, stays on the face.
    Ring(f.p, w.faceStyle.border, discRadius,
         std::max(1.0, PenWithin(w.faceStyle.borderWidth, side - 2.0 * discRadius)));
    f.p.rotate(turn);
    // The pointer runs from inside the disc to the edge of the face; at rest it points down,
    // where the value's angle starts.
    const double pw = std::max(2.0, side / 10.0);
    const double from = discRadius * 0.35;
    const double to = side / 2.0 - 1.0;
    const QRectF pointer(-pw / 2, from, pw, std::max(0.0, to - from));
    FillRoundRect(f.p, pressed ? w.thumbStyle.color2 : w.thumbStyle.color1, pw / 2, pointer.x(),
                  pointer.y(), pointer.width(), pointer.height());
    if (w.faceStyle.textSizeFraction > 0.0) {
        DrawRoundRectOutline(f.p, QPen(ArgbColor(w.thumbStyle.border), 1.0), pw / 2, pointer);
    }
}

void PaintRingGauge(Frame& f) {
    const CPngSliderCtrl& w = f.w;
    const double side = f.face.height();
    // Pen widths from the style, at most the face's radius.
    const double trackWidth = PenWithin(double(w.thumbStyle.sizeFraction) * 20.0, side / 2.0);
    const double valueWidth = PenWithin(double(w.thumbStyle.borderFraction) * 60.0, side / 2.0);
    {
        CentreOnFace centre(f);
        const double radius = side / 2.0 - std::max(trackWidth, valueWidth) / 2.0;
        if (radius > 0.0) {
            const double valueAngle = SafeAngle(360.0 - 360.0 * w.Fraction());
            // Both arcs start at twelve o'clock: the value clockwise in thumb colour 0, the
            // rest of the ring (the value angle) counter-clockwise in thumb colour 1.
            if (valueAngle > 0.0) {
                Arc(f.p, w.thumbStyle.color2, radius, trackWidth, 90.0, valueAngle);
            }
            if (valueAngle < 360.0) {
                Arc(f.p, w.thumbStyle.color1, radius, valueWidth, 90.0, -(360.0 - valueAngle));
            }
        }
    }
    DrawCaption(f.p, w, w.caption, f.face, w.captionColor, w.textFormat);
}

void PaintNeedle(Frame& f) {
    const CPngSliderCtrl& w = f.w;
    const double side = f.face.height();
    const double radius = side / 2.0;
    const double fraction = w.Fraction();
    const double value = w.Value();
    if (!std::isfinite(value)) {
        return;
    }
    CentreOnFace centre(f);
    Disc(f.p, w.faceStyle.color1, radius);
    if (value > 100.0) {
        // A time of day or duration in milliseconds: hours, minutes and seconds hands.
        const ClockSplit t = SplitDuration(value);
        const ShapeKey key = ShapeKey("ticks").Add(w.faceStyle.color3).Add(radius);
        ShapeCache::Draw(f.p, AroundOrigin(radius), key.Str(), [&](QPainter& target) {
            target.setPen(QPen(ArgbColor(w.faceStyle.color3), std::max(1.0, side / 80.0)));
            for (int i = 0; i < 12; ++i) {
                const double a = i * 30.0 * std::numbers::pi / 180.0;
                const double inner = radius * (i % 3 == 0 ? 0.78 : 0.86);
                target.drawLine(QPointF(std::sin(a) * inner, -std::cos(a) * inner),
                                QPointF(std::sin(a) * radius * 0.94, -std::cos(a) * radius * 0.94));
            }
        });
        struct Hand {
            double angle;
            double length;
            double width;
            std::uint32_t color;
        };
        const Hand hands[3] = {
            {((t.hours % 12) + t.minutes / 60.0) * 30.0, radius * 0.5, side / 22.0,
             w.thumbStyle.color1},
            {(t.minutes + t.seconds / 60.0) * 6.0, radius * 0.75, side / 32.0, w.thumbStyle.color2},
            {t.seconds * 6.0, radius * 0.85, side / 70.0, w.thumbStyle.color3},
        };
        for (const Hand& hand : hands) {
            f.p.save();
            f.p.rotate(hand.angle);
            f.p.setPen(QPen(ArgbColor(hand.color), std::max(1.0, hand.width), Qt::SolidLine,
                            Qt::RoundCap));
            f.p.drawLine(QPointF(0, radius * 0.1), QPointF(0, -hand.length));
            f.p.restore();
        }
        Disc(f.p, w.thumbStyle.color1, std::max(2.0, side / 30.0));
        return;
    }
    if (fraction < 0.0 || fraction > 100.0) {
        return;
    }
    f.p.rotate(SafeAngle(360.0 * (100.0 - fraction)));
    const double half = std::max(1.5, side / 30.0);
    QPainterPath needle;
    needle.moveTo(0, -radius * 0.9);
    needle.lineTo(half, 0);
    needle.lineTo(0, radius * 0.15);
    needle.lineTo(-half, 0);
    needle.closeSubpath();
    // Thin enough that the needle's round ends stay on the face.
    const double pen = PenWithin(w.faceStyle.sizeFraction * side / 20.0, side / 10.0);
    f.p.setPen(pen > 0.0 ? QPen(ArgbColor(w.thumbStyle.color1), pen, Qt::SolidLine, Qt::RoundCap,
                                Qt::RoundJoin)
                         : QPen(Qt::NoPen));
    f.p.setBrush(ArgbColor(w.thumbStyle.color1));
    f.p.drawPath(needle);
}

void PaintPolarPad(Frame& f) {
    const CPngSliderCtrl& w = f.w;
    const double width = f.rect.width();
    const double radius = f.face.height() / 2.0;
    CentreOnFace centre(f);
    Disc(f.p, w.faceStyle.color1, radius);
    // The ring lies inside the disc's edge, so a wide ring never spills over the widget.
    const double ring = std::min(w.faceStyle.sizeFraction * width / 5.0, radius);
    Ring(f.p, w.faceStyle.border, radius - ring / 2.0, ring);
    f.p.rotate(SafeAngle(360.0 - 360.0 * w.Fraction()));
    // The knob with its edge is at most as large as the face.
    const double pen = PenWithin(w.faceStyle.textSizeFraction * width / 20.0, radius / 2.0);
    const double knob =
        PenWithin(w.thumbStyle.sizeFraction * (width / 2.0) * 0.5, 2.0 * radius - pen);
    // On a pad wider than high the knob still stays on the round face.
    const double distance = std::isfinite(w.padRadius)
                                ? std::clamp(w.padRadius, 0.0, std::min(width, 2.0 * radius) / 2.0)
                                : 0.0;
    if (knob > 0.0) {
        f.p.setBrush(ArgbColor(Frame::Color(w.thumbStyle, f.state)));
        f.p.setPen(pen > 0.0 ? QPen(ArgbColor(w.thumbStyle.border), pen) : QPen(Qt::NoPen));
        f.p.drawEllipse(QPointF(0, distance), knob / 2.0, knob / 2.0);
    }
}

}  // namespace velmora::controls::render
