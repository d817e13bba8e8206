/*
 * Turns strokes into Qt paths and pens and paints them on any painter. Every point is scaled from
 * canvas-relative 0..1 into a target rectangle; ForEachPiece turns a point list into cubic pieces,
 * which CurvePath joins whole and CurvePathWithin keeps only where they can reach a clip
 * rectangle. Shapes become closed polygons filled by the winding rule, and PaintStrokes picks
 * curve or shape per stroke and restores the painter's state when done.
 */
#include "draw/StrokePainter.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <algorithm>

namespace velmora::draw {
namespace {

// With k = tension / 3, each control point lies one sixth of the neighbour-to-neighbour span away
// from its end point.
constexpr double kTension = 0.5;

// Point (0.5, 0.25) in the area (200, 10, 790 x 586) lands at (595, 156.5).
QPointF Scaled(const StrokePoint& p, const QRectF& area) {
    return {area.left() + double{p.x} * area.width(), area.top() + double{p.y} * area.height()};
}

}  // namespace

// The low byte is red: 255 gives opaque pure red, and 100 as alpha while selected.
QColor StrokeColor(std::uint32_t colorRef, bool selected) {
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF), selected ? 100 : 255);
}

namespace {

// Calls `piece(from, c1, c2, to)` for each cubic of the curve through the points.
template <typename Piece>
void ForEachPiece(const std::vector<StrokePoint>& points, const QRectF& area, Piece&& piece) {
    const std::size_t n = points.size();
    const double k = kTension / 3.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // Before the first point and after the last the index is held at the end point, so the end
        // tangents use the point itself.
        const QPointF before = Scaled(points[i == 0 ? 0 : i - 1], area);
        const QPointF at = Scaled(points[i], area);
        const QPointF to = Scaled(points[i + 1], area);
        const QPointF after = Scaled(points[i + 2 < n ? i + 2 : n - 1], area);
        // For scaled points at x 0, 60 and 120, the first piece has c1 = 0 + (60 - 0) / 6 = 10 and
        // c2 = 60 - (120 - 0) / 6 = 40.
        piece(at, at + (to - before) * k, to - (after - at) * k, to);
    }
}

}  // namespace

QPainterPath CurvePath(const std::vector<StrokePoint>& points, const QRectF& area) {
    QPainterPath path;
    if (points.empty()) {
        return path;
    }
    path.moveTo(Scaled(points[0], area));
    // A lone moveTo gives the path no segment; the zero-length line gives it one at that point.
    if (points.size() == 1) {
        path.lineTo(Scaled(points[0], area));
        return path;
    }
    ForEachPiece(points, area,
                 [&](const QPointF&, const QPointF& c1, const QPointF& c2, const QPointF& to) {
                     path.cubicTo(c1, c2, to);
                 });
    return path;
}

QPainterPath CurvePathWithin(const std::vector<StrokePoint>& points, const QRectF& area,
                             const QRectF& clip, double penWidth) {
    // With fewer than two points there are no pieces to cull, so the whole path is returned.
    if (points.size() < 2) {
        return CurvePath(points, area);
    }
    QPainterPath path;
    // The hull is widened by half the pen plus one pixel, so a piece whose pen could touch the
    // clip is kept.
    const double margin = penWidth / 2.0 + 1.0;
    bool joined = false;
    ForEachPiece(points, area,
                 [&](const QPointF& from, const QPointF& c1, const QPointF& c2, const QPointF& to) {
                     // A cubic lies within the hull of its four control points.
                     const double left = std::min({from.x(), c1.x(), c2.x(), to.x()}) - margin;
                     const double right = std::max({from.x(), c1.x(), c2.x(), to.x()}) + margin;
                     const double top = std::min({from.y(), c1.y(), c2.y(), to.y()}) - margin;
                     const double bottom = std::max({from.y(), c1.y(), c2.y(), to.y()}) + margin;
                     if (!QRectF(QPointF(left, top), QPointF(right, bottom)).intersects(clip)) {
                         // A skipped piece breaks the run, so the next kept piece starts a new
                         // subpath instead of being joined by a straight line across the gap.
                         joined = false;
                         return;
                     }
                     if (!joined) {
                         path.moveTo(from);
                         joined = true;
                     }
                     path.cubicTo(c1, c2, to);
                 });
    return path;
}

// The thickness is clamped to 1..100 here, so an out-of-range stored value cannot make a huge pen.
QPen CurvePen(const Stroke& stroke, bool selected) {
    return QPen(StrokeColor(stroke.m_Color, selected), ClampThickness(stroke.m_Thickness),
                Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPainterPath ShapePath(const std::vector<StrokePoint>& points, const QRectF& area) {
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const StrokePoint& p : points) {
        polygon << Scaled(p, area);
    }
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    // Winding fill matches the rule PolygonContains uses, so a shape is selectable wherever it
    // shows filled.
    path.setFillRule(Qt::WindingFill);
    return path;
}

void PaintBackImage(QPainter& painter, const QImage& image, double opacity, const QRectF& area) {
    // A null picture or an opacity of zero or less draws nothing; an opacity above 1 is capped at
    // 1.
    if (image.isNull() || opacity <= 0.0) {
        return;
    }
    // Saving and restoring keeps the opacity and the smoothing hint from leaking into later
    // painting.
    painter.save();
    painter.setOpacity(std::min(opacity, 1.0));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(area, image);
    painter.restore();
}

void PaintStrokes(QPainter& painter, const std::vector<Stroke>& strokes, int selected,
                  const QRectF& area, std::size_t from, std::size_t to) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Clamping `to` to the list size makes the default end mean "to the last stroke"; a `from` at
    // or beyond it paints nothing.
    for (std::size_t i = from; i < std::min(to, strokes.size()); ++i) {
        const Stroke& stroke = strokes[i];
        if (stroke.m_Points.empty() ||
            (stroke.m_Kind != kStrokeCurve && stroke.m_Kind != kStrokeShape)) {
            continue;
        }
        // The index is compared as int, so a selection of -1 matches no stroke.
        const QColor color = StrokeColor(stroke.m_Color, static_cast<int>(i) == selected);
        if (stroke.m_Kind == kStrokeCurve) {
            painter.strokePath(CurvePath(stroke.m_Points, area),
                               CurvePen(stroke, static_cast<int>(i) == selected));
        } else if (stroke.m_Points.size() >= 3) {
            painter.fillPath(ShapePath(stroke.m_Points, area), color);
        }
    }
    painter.restore();
}

}  // namespace velmora::draw
