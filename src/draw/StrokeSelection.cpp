#include "draw/StrokeSelection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velmora::draw {
namespace {

struct GridPoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

GridPoint ToGrid(double x, double y) {
    // The clamp keeps the cursor in the same bounds as the stored points, so the products below
    // stay far inside 64 bits.
    const auto scale = [](double v) {
        return static_cast<std::int64_t>(
            std::clamp(v, double{kMinCoordinate}, double{kMaxCoordinate}) * 1000.0);
    };
    return {scale(x), scale(y)};
}

// > 0 when p lies left of the edge a -> b, < 0 right of it, 0 on its line.
std::int64_t Side(GridPoint a, GridPoint b, GridPoint p) {
    return (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
}

bool OnEdge(GridPoint a, GridPoint b, GridPoint p) {
    return Side(a, b, p) == 0 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) &&
           p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y);
}

}  // namespace

bool PolygonContains(const std::vector<StrokePoint>& vertices, double x, double y) {
    if (vertices.size() < 3 || !std::isfinite(x) || !std::isfinite(y)) {
        return false;
    }
    const GridPoint p = ToGrid(x, y);
    // Winding number with half-open edges (an edge owns its lower end only), so a ray through a
    // vertex is counted once, not twice.
    int winding = 0;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const StrokePoint& from = vertices[i];
        const StrokePoint& to = vertices[(i + 1) % vertices.size()];
        const GridPoint a = ToGrid(from.x, from.y);
        const GridPoint b = ToGrid(to.x, to.y);
        if (OnEdge(a, b, p)) {
            return true;
        }
        if (a.y <= p.y) {
            if (b.y > p.y && Side(a, b, p) > 0) {
                ++winding;
            }
        } else if (b.y <= p.y && Side(a, b, p) < 0) {
            --winding;
        }
    }
    return winding != 0;
}

int FindStrokeAt(const std::vector<Stroke>& strokes, double x, double y) {
    double best = kSelectDistance;
    int bestIndex = -1;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        const Stroke& stroke = strokes[i];
        if (stroke.m_Points.empty()) {
            continue;
        }
        if (stroke.m_Kind == kStrokeShape) {
            if (PolygonContains(stroke.m_Points, x, y)) {
                return static_cast<int>(i);
            }
            continue;
        }
        for (const StrokePoint& p : stroke.m_Points) {
            const double distance = std::hypot(double{p.x} - x, double{p.y} - y);
            if (distance < best) {
                best = distance;
                bestIndex = static_cast<int>(i);
            }
        }
    }
    return bestIndex;
}

}  // namespace velmora::draw
