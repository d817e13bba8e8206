#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <vector>

#include "draw/Stroke.h"

class QImage;
class QPainter;

namespace velmora::draw {

// How a drawing looks, wherever it is drawn: on the canvas and into the exported picture.

// The stroke's colour (0x00BBGGRR) opaque, or see-through (alpha 100) while it is selected.
QColor StrokeColor(std::uint32_t colorRef, bool selected);

// A cardinal spline of tension 0.5 through the points scaled to `area`: each piece between two
// points is a cubic whose tangents point from the neighbour before to the neighbour after (the
// end points are their own neighbours). One point gives a path of that point alone.
QPainterPath CurvePath(const std::vector<StrokePoint>& points, const QRectF& area);

// The pieces of that curve that may reach into `clip` when drawn with a pen `penWidth` wide,
// each run of them a subpath of its own. Stroked with round ends and joins, they cover inside
// `clip` exactly what the whole curve covers: a round end at a cut is within the round join the
// whole curve has there.
QPainterPath CurvePathWithin(const std::vector<StrokePoint>& points, const QRectF& area,
                             const QRectF& clip, double penWidth);

// The pen of a curve: its colour, its thickness in pixels, round ends and joins.
QPen CurvePen(const Stroke& stroke, bool selected);

// The shape's polygon scaled to `area`, filled by the nonzero winding rule.
QPainterPath ShapePath(const std::vector<StrokePoint>& points, const QRectF& area);

// The background picture stretched to `area` with its alpha scaled by `opacity` (0..1).
void PaintBackImage(QPainter& painter, const QImage& image, double opacity, const QRectF& area);

// The strokes from index `from` up to (not including) `to`, in drawing order: curves as splines
// with a pen of the stroke's thickness, shapes filled. Strokes of any other kind, and strokes
// without points, paint nothing. `selected` is the index (in the whole list) drawn see-through,
// or -1.
void PaintStrokes(QPainter& painter, const std::vector<Stroke>& strokes, int selected,
                  const QRectF& area, std::size_t from = 0,
                  std::size_t to = static_cast<std::size_t>(-1));

}  // namespace velmora::draw
