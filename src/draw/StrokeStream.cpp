/*
 * Reads and writes the stroke stream: a 32-bit stroke count, then for each stroke its colour,
 * thickness, kind, point count and points as x, y float pairs. ReadStrokes checks every field,
 * stops at the first stroke cut short and drops it, and passes each whole stroke through
 * MakeUsable, which clamps its values and rejects non-finite coordinates. The optional report
 * counts both kinds of loss. On little-endian hosts points are copied as one block; elsewhere they
 * go float by float.
 */
#include "draw/StrokeStream.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "net/ByteStream.h"

namespace velmora::draw {
namespace {

constexpr std::size_t kPointBytes = sizeof(StrokePoint);

// Reads n points, all or none. The vector is sized only once the stream is known to hold them.
bool ReadPoints(net::ByteStream& stream, std::size_t n, std::vector<StrokePoint>& points) {
    // Dividing instead of multiplying keeps a huge count from overflowing: with 100 bytes left, 12
    // points fit and 13 fail.
    if (n > stream.remaining() / kPointBytes) {
        stream.SkipToEnd();
        return false;
    }
    points.resize(n);
    // The block copy relies on StrokePoint being exactly two floats laid out as the stream carries
    // them.
    if constexpr (std::endian::native == std::endian::little) {
        return stream.Read(points.data(), n * kPointBytes);
    } else {
        for (StrokePoint& p : points) {
            stream.ReadFloat(p.x);
            stream.ReadFloat(p.y);
        }
        return true;
    }
}

// False when a coordinate is not a number or infinite; otherwise clamps them all.
bool MakeUsable(Stroke& stroke) {
    bool finite = true;
    for (StrokePoint& p : stroke.m_Points) {
        // The flag gathers over all points, and a stroke with any non-finite coordinate is dropped
        // by the caller.
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        p.x = ClampCoordinate(p.x);
        p.y = ClampCoordinate(p.y);
    }
    stroke.m_Thickness = ClampThickness(stroke.m_Thickness);
    return finite;
}

}  // namespace

std::vector<Stroke> ReadStrokes(net::ByteStream& stream, StrokeReadReport* report) {
    StrokeReadReport local;
    // A null report is written to a local one; resetting it clears counts left from an earlier
    // read.
    StrokeReadReport& out = report != nullptr ? *report : local;
    out = {};
    std::vector<Stroke> strokes;
    std::int32_t count = 0;
    // Without a count there is nothing to read: no strokes, marked as cut.
    if (!stream.ReadInt32(count)) {
        out.cut = true;
        return strokes;
    }
    // A zero or negative count reads no strokes and is not marked as cut.
    for (std::int32_t i = 0; i < count; ++i) {
        Stroke stroke;
        std::int32_t pointCount = 0;
        if (!stream.ReadValue(stroke.m_Color) || !stream.ReadInt32(stroke.m_Thickness) ||
            !stream.ReadInt32(stroke.m_Kind) || !stream.ReadInt32(pointCount) ||
            !ReadPoints(stream, pointCount < 0 ? 0 : static_cast<std::size_t>(pointCount),
                        stroke.m_Points)) {
            // A stroke cut short is dropped whole; what it holds cannot be told from garbage.
            stream.SkipToEnd();
            out.cut = true;
            break;
        }
        // A dropped non-finite stroke does not stop the loop; later strokes are still read.
        if (MakeUsable(stroke)) {
            strokes.push_back(std::move(stroke));
        } else {
            ++out.nonFiniteDrops;
        }
    }
    return strokes;
}

void WriteStrokes(net::ByteStream& stream, const std::vector<Stroke>& strokes) {
    stream.AppendInt32(static_cast<std::int32_t>(strokes.size()));
    for (const Stroke& stroke : strokes) {
        stream.AppendValue(stroke.m_Color);
        stream.AppendInt32(stroke.m_Thickness);
        stream.AppendInt32(stroke.m_Kind);
        stream.AppendInt32(static_cast<std::int32_t>(stroke.m_Points.size()));
        if constexpr (std::endian::native == std::endian::little) {
            stream.Append(stroke.m_Points.data(), stroke.m_Points.size() * kPointBytes);
        } else {
            for (const StrokePoint& p : stroke.m_Points) {
                stream.AppendFloat(p.x);
                stream.AppendFloat(p.y);
            }
        }
    }
}

// Builds the whole stream in a fresh ByteStream and returns its bytes as a string.
std::string WriteStrokes(const std::vector<Stroke>& strokes) {
    net::ByteStream stream;
    WriteStrokes(stream, strokes);
    return std::string(stream.bytes());
}

}  // namespace velmora::draw
