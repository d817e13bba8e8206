#pragma once

#include <vector>

#include "draw/Stroke.h"

namespace velmora::draw {

// A curve is selected by a point of it nearer to the cursor than this, in canvas-relative units;
// a point exactly this far does not select.
inline constexpr double kSelectDistance = 0.06;

// Whether the point (canvas-relative) lies inside the polygon of `vertices`, its edges included.
// Vertices and point are scaled by 1000 and truncated to integers first, so a point on an edge
// counts as inside however the floats round. Inside is by the nonzero winding rule, the rule the
// shape is filled with, so a self-crossing shape is selected wherever it shows filled. Fewer than
// 3 vertices never contain a point.
bool PolygonContains(const std::vector<StrokePoint>& vertices, double x, double y);

// The stroke the cursor (canvas-relative) selects, or -1. Walking in drawing order, the first
// filled shape that contains the cursor wins at once, even over a nearer curve earlier in the
// list; otherwise the stroke with the nearest point under kSelectDistance (the earliest of equal
// ones). Shapes are tested only as areas; strokes without points are never selected.
int FindStrokeAt(const std::vector<Stroke>& strokes, double x, double y);

}  // namespace velmora::draw
