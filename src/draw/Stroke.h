#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace velmora::draw {

// A point relative to the canvas size: 0..1 across and down the canvas the stroke was drawn on,
// so a drawing scales to any window and to the exported picture. Laid out as the stroke stream
// carries it, x then y, two 32-bit floats.
struct StrokePoint {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const StrokePoint&, const StrokePoint&) = default;
};
static_assert(sizeof(StrokePoint) == 8, "the stream's points are copied as they lie");

// The kinds a stroke is drawn as. A file may hold any other number: such a stroke is kept and
// saved but not painted, and selected like a curve.
inline constexpr std::int32_t kStrokeCurve = 0;
inline constexpr std::int32_t kStrokeShape = 1;

// Bounds applied before a stroke is used. Coordinates far outside the canvas would overflow the
// integer polygon test (which scales by 1000) and the painter's pixel maths; a pen of thousands
// of pixels would stall the painter.
inline constexpr float kMinCoordinate = -10.0f;
inline constexpr float kMaxCoordinate = 10.0f;
inline constexpr std::int32_t kMinThickness = 1;
inline constexpr std::int32_t kMaxThickness = 100;

struct Stroke {
    std::vector<StrokePoint> m_Points;
    std::uint32_t m_Color = 0;  // 0x00BBGGRR
    std::int32_t m_Thickness = 3;
    std::int32_t m_Kind = kStrokeCurve;

    friend bool operator==(const Stroke&, const Stroke&) = default;
};

inline float ClampCoordinate(float v) {
    return std::clamp(v, kMinCoordinate, kMaxCoordinate);
}

inline std::int32_t ClampThickness(std::int32_t thickness) {
    return std::clamp(thickness, kMinThickness, kMaxThickness);
}

}  // namespace velmora::draw
