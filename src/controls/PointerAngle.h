#pragma once

#include <optional>

namespace velmora::controls {

// The angle in degrees (0 to below 360) of a point `dx`, `dy` pixels from a dial's centre
// (y grows downward): 0 straight below, 90 right, 180 above, 270 left. None at the exact centre,
// where a pointer has no direction.
std::optional<double> PointerAngle(double dx, double dy);

// A knob's fraction follows the pointer, except that it never jumps across the gap at the
// bottom: from below 30 % to above 70 % of the range or back.
bool KnobAcceptsJump(double fromFraction, double toFraction);

// Where a pad's knob sits for a point `dx`, `dy` from the centre of a pad `width` x `height`.
struct PadPosition {
    double radius = 0.0;  // pixels from the centre
    double x = 50.0;      // percent, 50 = centre
    double y = 50.0;
};
PadPosition PadPositionFor(double dx, double dy, double width, double height);

}  // namespace velmora::controls
