#pragma once

#include <cstdint>

namespace velmora::platform {

// The one integer rectangle of the program: left, top, right, bottom, with right and bottom
// just outside, as the window system gives them. Window rectangles, widget and layer rectangles
// and item pixels are all this type under the name their unit calls for. Width and height are
// computed in 64 bits, so no pair of coordinates overflows.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int64_t Width() const { return std::int64_t{right} - left; }
    std::int64_t Height() const { return std::int64_t{bottom} - top; }
    bool ContainsStrictly(double x, double y) const {
        return x > left && x < right && y > top && y < bottom;
    }
    bool ContainsWithEdges(double x, double y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The one floating point.
struct PointF {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const PointF&, const PointF&) = default;
};

}  // namespace velmora::platform
