// Which stroke a cursor selects: filled shapes by area first, curves by their nearest point under
// the selection distance, and the polygon test at its edges and vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "draw/StrokeSelection.h"

namespace velmora::draw {
namespace {

// Table-driven checks of stroke hit-testing. Small builders make curves and shapes with a fixed
// colour value and thickness, and each case gives a drawing, a cursor in canvas units and the
// expected result. FindStrokeAt is checked for the index it returns, or -1 when nothing is
// selected. PolygonContains is checked against edges, vertices, a concave L, a self-crossing star
// and non-finite cursors. Each case's name is streamed into its failure message, so a failing row
// can be told apart from the others.
Stroke Curve(std::vector<StrokePoint> points, std::int32_t kind = kStrokeCurve) {
    return Stroke{std::move(points), 255, 3, kind};
}

// Unlike Curve, the kind here is fixed, so these strokes are tested as filled polygons by their
// area.
Stroke Shape(std::vector<StrokePoint> points) {
    return Stroke{std::move(points), 255, 3, kStrokeShape};
}

// A square from 0.2 to 0.6 in both directions.
Stroke Square() {
    return Shape({{0.2f, 0.2f}, {0.6f, 0.2f}, {0.6f, 0.6f}, {0.2f, 0.6f}});
}

TEST(StrokeSelection, Table) {
    struct Case {
        const char* name;
        std::vector<Stroke> strokes;
        double x;
        double y;
        int expected;
    };
    // Order within each drawing matters: several cases fix which index wins when a shape and a
    // curve, or two curves, both qualify.
    const Case cases[] = {
        {"shape under the cursor wins over a nearer curve later in the list",
         {Square(), Curve({{0.4f, 0.4f}})},
         0.4,
         0.4,
         0},
        {"a later shape under the cursor overrides an earlier curve",
         {Curve({{0.4f, 0.4f}}), Square()},
         0.4,
         0.4,
         1},
        {"a curve point exactly at the selection distance does not select",
         {Curve({{0.0f, 0.5f}})},
         0.06,
         0.5,
         -1},
        {"a curve point just inside the selection distance selects",
         {Curve({{0.0f, 0.5f}})},
         0.05,
         0.5,
         0},
        {"the nearest curve point wins",
         {Curve({{0.5f, 0.5f}}), Curve({{0.52f, 0.5f}})},
         0.53,
         0.5,
         1},
        {"of two equally near curves the earlier wins",
         {Curve({{0.5f, 0.5f}}), Curve({{0.5f, 0.5f}})},
         0.52,
         0.5,
         0},
        {"a shape is selected by its area, not by a vertex near the cursor",
         {Square()},
         0.62,
         0.62,
         -1},
        {"a shape of two points contains nothing",
         {Shape({{0.4f, 0.4f}, {0.5f, 0.5f}})},
         0.4,
         0.4,
         -1},
        {"an unknown kind is selected like a curve", {Curve({{0.3f, 0.3f}}, 7)}, 0.31, 0.31, 0},
        {"strokes without points are passed over",
         {Curve({}), Shape({}), Curve({{0.3f, 0.3f}})},
         0.3,
         0.3,
         2},
        {"an empty drawing selects nothing", {}, 0.5, 0.5, -1},
    };
    // Expected values are indices into c.strokes, so reordering a drawing changes its expected
    // result.
    for (const Case& c : cases) {
        EXPECT_EQ(FindStrokeAt(c.strokes, c.x, c.y), c.expected) << c.name;
    }
}

std::vector<StrokePoint> Pentagram() {
    std::vector<StrokePoint> star;
    for (int k = 0; k < 5; ++k) {
        // Stepping 144 degrees visits every second vertex of a regular pentagon: k = 0..4 gives
        // -90, 54, 198, 342 and 486 degrees. The edges therefore cross, and the centre pentagon is
        // wound twice. It counts as outside by even-odd counting but inside by non-zero winding.
        const double angle = (-90.0 + 144.0 * k) * 3.14159265358979 / 180.0;
        star.push_back({static_cast<float>(0.5 + 0.4 * std::cos(angle)),
                        static_cast<float>(0.5 + 0.4 * std::sin(angle))});
    }
    return star;
}

TEST(PolygonContains, Table) {
    // Only the square's four vertices are used here, not the stroke around them.
    const std::vector<StrokePoint> square = Square().m_Points;
    // A triangle pointing right: a ray to the right from its middle leaves through the tip.
    const std::vector<StrokePoint> arrow = {{0.2f, 0.2f}, {0.9f, 0.5f}, {0.2f, 0.8f}};
    // An L: the notch at the top right is outside.
    const std::vector<StrokePoint> ell = {{0.1f, 0.1f}, {0.3f, 0.1f}, {0.3f, 0.7f},
                                          {0.8f, 0.7f}, {0.8f, 0.9f}, {0.1f, 0.9f}};
    struct Case {
        const char* name;
        // A reference, so each row names an existing vertex list instead of copying it.
        const std::vector<StrokePoint>& polygon;
        double x;
        double y;
        bool inside;
    };
    const Case cases[] = {
        {"middle of the square", square, 0.4, 0.4, true},
        {"left of the square", square, 0.1, 0.4, false},
        {"right of the square", square, 0.7, 0.4, false},
        {"on an edge", square, 0.6, 0.4, true},
        {"on a vertex", square, 0.2, 0.2, true},
        {"level with the top edge, left of it", square, 0.1, 0.2, false},
        {"the ray leaves through a vertex", arrow, 0.5, 0.5, true},
        {"the ray touches a vertex from outside", arrow, 0.1, 0.5, false},
        {"inside the L", ell, 0.2, 0.5, true},
        {"in the L's notch", ell, 0.5, 0.5, false},
        {"in the L's foot", ell, 0.6, 0.8, true},
        // The shape is filled by the winding rule, so its middle shows filled and selects.
        {"the pentagram's middle", Pentagram(), 0.5, 0.5, true},
        {"beside the pentagram", Pentagram(), 0.05, 0.95, false},
        {"cursor far outside the canvas", square, 1e300, 0.4, false},
        {"cursor not a number", square, std::nan(""), 0.4, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PolygonContains(c.polygon, c.x, c.y), c.inside) << c.name;
    }
    // A polygon without vertices contains nothing.
    EXPECT_FALSE(PolygonContains({}, 0.5, 0.5));
    // Two coincident vertices enclose no area, so even the point they sit on is outside.
    EXPECT_FALSE(PolygonContains({{0.5f, 0.5f}, {0.5f, 0.5f}}, 0.5, 0.5));
}

}  // namespace
}  // namespace velmora::draw
