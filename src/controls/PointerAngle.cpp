/*
 * Pure geometry for dials, knobs and pads, with no shared state.
 */
#include "controls/PointerAngle.h"

#include <cmath>
#include <numbers>

namespace velmora::controls {

std::optional<double> PointerAngle(double dx, double dy) {
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.0 && dy == 0.0)) {
        return std::nullopt;
    }
    double angle = 0.0;
    if (dx == 0.0) {
        angle = dy > 0.0 ? 0.0 : 180.0;
    } else {
        // atan gives (-90, 90) degrees, so the right half maps into (0, 180), and the left half
        // gets 180 added. Examples: dx 1, dy 0 gives 90; dx -1, dy 0 gives 270; dx 1, dy -1 gives
        // 135.
        angle = 90.0 - std::atan(dy / dx) * 180.0 / std::numbers::pi;
        if (dx < 0.0) {
            angle += 180.0;
        }
    }
    angle = std::fmod(angle, 360.0);
    if (angle < 0.0) {
        angle += 360.0;
    }
    return angle;
}

bool KnobAcceptsJump(double fromFraction, double toFraction) {
    // Example: going from 0.1 to 0.9 is refused, while 0.4 to 0.8 is accepted.
    const bool wrapsUp = fromFraction < 0.3 && toFraction > 0.7;
    const bool wrapsDown = fromFraction > 0.7 && toFraction < 0.3;
    return !wrapsUp && !wrapsDown;
}

PadPosition PadPositionFor(double dx, double dy, double width, double height) {
    PadPosition pad;
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        return pad;
    }
    pad.radius = std::hypot(dx, dy);
    // cos and sin of the point's direction times its distance are the offsets themselves.
    if (width > 0.0) {
        pad.x = 50.0 + dx * 100.0 / width;
    }
    if (height > 0.0) {
        pad.y = 50.0 + dy * 100.0 / height;
    }
    return pad;
}

}  // namespace velmora::controls
