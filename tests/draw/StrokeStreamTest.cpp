// The stroke stream in both directions: its exact bytes, what is written reads back unchanged,
// and a stream that is cut short, lies about its counts or holds unusable numbers yields the
// whole strokes it really holds, within bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "draw/StrokeStream.h"
#include "net/ByteStream.h"

namespace velmora::draw {
namespace {

// Encodes one integer through the same ByteStream that the reader uses, so expected bytes follow
// the stream's own encoding; the last check of BytesAreTheStoredLayout pins that encoding to
// little-endian.
std::string Int32(std::int32_t v) {
    net::ByteStream s;
    s.AppendInt32(v);
    return std::string(s.bytes());
}

std::string Float(float v) {
    net::ByteStream s;
    s.AppendFloat(v);
    return std::string(s.bytes());
}

// A stroke header is four 4-byte fields, in the order color, thickness, kind, point count: 16
// bytes, followed by 8 bytes per point. Color goes through a signed cast, which keeps its bits, so
// 0x00112233 is stored as is.
std::string StrokeHeader(std::uint32_t color, std::int32_t thickness, std::int32_t kind,
                         std::int32_t points) {
    return Int32(static_cast<std::int32_t>(color)) + Int32(thickness) + Int32(kind) + Int32(points);
}

// The four strokes have 3, 0, 3 and 1 points, so the written stream is 4 + 4·16 + 7·8 = 124 bytes.
// The last stroke's -0.5, 1.5 and thickness 100 lie inside the read-time clamp ranges, so it reads
// back unchanged.
std::vector<Stroke> SampleDrawing() {
    return {
        Stroke{{{0.1f, 0.2f}, {0.5f, 0.25f}, {0.9f, 1.0f}}, 0x00241CEC, 3, kStrokeCurve},
        Stroke{{}, 255, 1, kStrokeCurve},  // a tap: kept, counted, paints nothing
        Stroke{{{0.2f, 0.2f}, {0.6f, 0.2f}, {0.4f, 0.7f}}, 0x00CC483F, 20, kStrokeShape},
        Stroke{{{-0.5f, 1.5f}}, 0, 100, 7},  // an unknown kind survives a round trip
    };
}

// The report is optional, and stays null where a test does not check it.
std::vector<Stroke> ReadAll(const std::string& bytes, StrokeReadReport* report = nullptr) {
    net::ByteStream stream(bytes);
    return ReadStrokes(stream, report);
}

TEST(StrokeStream, BytesAreTheStoredLayout) {
    struct Case {
        const char* name;
        std::vector<Stroke> strokes;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty drawing is a zero count", {}, std::string(4, '\0')},
        {"stroke without points is 20 bytes",
         {Stroke{{}, 0x00112233, 5, kStrokeShape}},
         Int32(1) + StrokeHeader(0x00112233, 5, 1, 0)},
        {"points follow as x, y floats",
         {Stroke{{{0.5f, 0.25f}, {1.0f, 0.0f}}, 255, 3, kStrokeCurve}},
         Int32(1) + StrokeHeader(255, 3, 0, 2) + Float(0.5f) + Float(0.25f) + Float(1.0f) +
             Float(0.0f)},
    };
    // Each case is checked in both directions: writing gives the bytes, and reading them gives the
    // strokes.
    for (const Case& c : cases) {
        EXPECT_EQ(WriteStrokes(c.strokes), c.bytes) << c.name;
        EXPECT_EQ(ReadAll(c.bytes), c.strokes) << c.name;
    }
    // A default stroke has no points: the 4-byte count plus the 16-byte header.
    EXPECT_EQ(WriteStrokes({Stroke{}}).size(), 20u);
    // Little-endian whatever the host: 0x00112233 starts with 0x33.
    EXPECT_EQ(Int32(1) + StrokeHeader(0x00112233, 5, 1, 0),
              std::string("\x01\0\0\0\x33\x22\x11\0\x05\0\0\0\x01\0\0\0\0\0\0\0", 20));
}

TEST(StrokeStream, RoundTripKeepsEveryStroke) {
    const std::vector<Stroke> strokes = SampleDrawing();
    const std::string bytes = WriteStrokes(strokes);
    net::ByteStream stream(bytes);
    StrokeReadReport report;
    EXPECT_EQ(ReadStrokes(stream, &report), strokes);
    // The reader consumed exactly what was written, no more and no less.
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_FALSE(report.cut);
    EXPECT_EQ(report.nonFiniteDrops, 0u);
}

// Every cut of a valid stream yields exactly the strokes that end before the cut; the stroke the
// cut runs through is dropped whole.
TEST(StrokeStream, EveryTruncationKeepsTheWholeStrokes) {
    const std::vector<Stroke> strokes = SampleDrawing();
    const std::string bytes = WriteStrokes(strokes);
    std::vector<std::size_t> ends;
    // Each entry in ends is the byte offset just past a stroke, counted from after the 4-byte
    // stroke count; for the sample drawing these are 44, 60, 100 and 124.
    std::size_t at = 4;
    for (const Stroke& s : strokes) {
        at += 16 + 8 * s.m_Points.size();
        ends.push_back(at);
    }
    // Cuts stop one byte short of the full stream, so every cut read must report cut; cuts 0 to 3
    // leave not even the count.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        StrokeReadReport report;
        const std::vector<Stroke> read = ReadAll(bytes.substr(0, cut), &report);
        std::size_t whole = 0;
        // Counts the strokes that end at or before the cut: cut 59 keeps one (44 ≤ 59 < 60), while
        // cut 60 keeps two, because the empty tap stroke ends exactly there.
        while (whole < ends.size() && ends[whole] <= cut) {
            ++whole;
        }
        EXPECT_EQ(read, std::vector<Stroke>(strokes.begin(), strokes.begin() + whole))
            << "cut " << cut;
        EXPECT_TRUE(report.cut) << "cut " << cut;
    }
}

TEST(StrokeStream, CountsAreNotTrusted) {
    const Stroke one{{{0.5f, 0.5f}}, 255, 3, kStrokeCurve};
    const std::string oneStroke = StrokeHeader(255, 3, 0, 1) + Float(0.5f) + Float(0.5f);
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Stroke> expected;
        bool cut;
    };
    // A negative stroke count reads as zero strokes and is no cut, so the bytes after it are
    // simply left unread; the stroke count of 0x7FFFFFFF yields the one stroke present and reports
    // a cut.
    const Case cases[] = {
        {"stroke count far beyond the strokes", Int32(0x7FFFFFFF) + oneStroke, {one}, true},
        {"negative stroke count is none", Int32(-1) + oneStroke, {}, false},
        {"lowest stroke count is none", Int32(std::numeric_limits<std::int32_t>::min()), {}, false},
        // Two points' worth of bytes behind a count of two billion: nothing is sized by the
        // count, and the stroke is dropped.
        {"point count far beyond the points",
         Int32(2) + oneStroke + StrokeHeader(255, 3, 0, 0x7FFFFFFF) + std::string(16, '\0'),
         {one},
         true},
        {"negative point count is no points, and the next stroke stays aligned",
         Int32(2) + StrokeHeader(255, 3, 0, -5) + oneStroke,
         {Stroke{{}, 255, 3, kStrokeCurve}, one},
         false},
        {"no count at all", std::string(3, '\0'), {}, true},
    };
    for (const Case& c : cases) {
        StrokeReadReport report;
        EXPECT_EQ(ReadAll(c.bytes, &report), c.expected) << c.name;
        EXPECT_EQ(report.cut, c.cut) << c.name;
    }
}

TEST(StrokeStream, StrokesWithNonFinitePointsAreDropped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Stroke before{{{0.1f, 0.1f}}, 1, 2, kStrokeCurve};
    const Stroke after{{{0.3f, 0.4f}, {0.5f, 0.6f}}, 3, 4, kStrokeShape};
    // -nan is a NaN with its sign bit flipped, and is still not finite.
    for (const StrokePoint bad : {StrokePoint{nan, 0.5f}, StrokePoint{0.5f, inf},
                                  StrokePoint{-inf, -inf}, StrokePoint{0.5f, -nan}}) {
        // The broken stroke sits between two good ones, which shows the reader skips exactly its
        // bytes and goes on with the next stroke.
        const Stroke broken{{{0.2f, 0.2f}, bad}, 5, 6, kStrokeCurve};
        StrokeReadReport report;
        EXPECT_EQ(ReadAll(WriteStrokes({before, broken, after}), &report),
                  (std::vector<Stroke>{before, after}))
            << bad.x << ", " << bad.y;
        EXPECT_EQ(report.nonFiniteDrops, 1u);
        EXPECT_FALSE(report.cut);
    }
}

TEST(StrokeStream, CoordinatesAndThicknessAreClampedOnRead) {
    struct Case {
        float coordinate;
        float clamped;
        std::int32_t thickness;
        std::int32_t clampedThickness;
    };
    // Coordinates clamp to [-10, 10] and thickness to [1, 100]: 10.5 becomes 10, 101 becomes 100,
    // and 0 becomes 1. A negative denormal is already in range and stays as it is.
    const Case cases[] = {
        {0.25f, 0.25f, 3, 3},
        {-10.0f, -10.0f, 1, 1},
        {10.0f, 10.0f, 100, 100},
        {10.5f, 10.0f, 101, 100},
        {-3.0e38f, -10.0f, 0, 1},
        {std::numeric_limits<float>::max(), 10.0f, std::numeric_limits<std::int32_t>::min(), 1},
        {-std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
         std::numeric_limits<std::int32_t>::max(), 100},
    };
    for (const Case& c : cases) {
        // The test coordinate is the x of the first point and the y of the second, so both axes
        // are clamped.
        const std::vector<Stroke> read = ReadAll(WriteStrokes(
            {Stroke{{{c.coordinate, 0.5f}, {0.5f, c.coordinate}}, 0, c.thickness, kStrokeShape}}));
        ASSERT_EQ(read.size(), 1u) << c.coordinate;
        EXPECT_EQ(read[0].m_Points,
                  (std::vector<StrokePoint>{{c.clamped, 0.5f}, {0.5f, c.clamped}}))
            << c.coordinate;
        EXPECT_EQ(read[0].m_Thickness, c.clampedThickness) << c.thickness;
    }
}

// A stream followed by other bytes (a payload inside a larger buffer) is read up to its last
// stroke and no further.
TEST(StrokeStream, ReadingStopsAfterTheAnnouncedStrokes) {
    const std::string bytes = WriteStrokes(SampleDrawing());
    net::ByteStream stream(bytes + "tail");
    EXPECT_EQ(ReadStrokes(stream), SampleDrawing());
    // The position stops at the written size, leaving "tail" for whatever reads next.
    EXPECT_EQ(stream.position(), bytes.size());
}

}  // namespace
}  // namespace velmora::draw
