#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "draw/Stroke.h"

namespace velmora::net {
class ByteStream;
}

namespace velmora::draw {

// The stroke stream, the ".tng" file and the payload of the live drawing alike (little-endian,
// no header): int32 stroke count, then per stroke the colour, thickness, kind and point count
// (32 bits each) and that many x, y float pairs. An empty drawing is 4 bytes; a stroke without
// points is 16 more.

// What a read left out.
struct StrokeReadReport {
    bool cut = false;                // the stream ended before the strokes it announced
    std::size_t nonFiniteDrops = 0;  // whole strokes dropped for a NaN or infinite coordinate
};

// Reads the stroke stream from the stream's cursor. Counts are never trusted: reading stops at
// the end of the stream, keeping every whole stroke read so far and dropping a stroke cut short,
// and nothing is allocated for more points than the stream still holds. A negative count is
// none. A stroke with a non-finite coordinate is read past and dropped; the others come back
// with coordinates clamped to kMinCoordinate..kMaxCoordinate and thickness to
// kMinThickness..kMaxThickness. Unknown kinds are kept as they are.
std::vector<Stroke> ReadStrokes(net::ByteStream& stream, StrokeReadReport* report = nullptr);

// Appends the stroke stream of `strokes`.
void WriteStrokes(net::ByteStream& stream, const std::vector<Stroke>& strokes);
std::string WriteStrokes(const std::vector<Stroke>& strokes);

}  // namespace velmora::draw
