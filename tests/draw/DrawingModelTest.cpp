// The canvas without its window: point thinning by time and distance, strokes in relative
// coordinates, the selection at the cursor, deletion, and what a load, clear or replace does to
// a stroke in progress; stroke files saved and loaded.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "draw/DrawingModel.h"
#include "draw/StrokeStream.h"
#include "net/ByteStream.h"
#include "platform/Tick.h"
#include "support/TempDir.h"

namespace velmora::draw {
namespace {

using Pixel = DrawingModel::PixelPoint;

constexpr std::int32_t kWidth = 400;
constexpr std::int32_t kHeight = 200;

class DrawingModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::DriveTick(100000);
        m_Model.SetMode(DrawMode::Curve);
    }
    void TearDown() override { platform::ReleaseTick(); }

    // A move after `ms` milliseconds; true when it kept a point.
    bool MoveAfter(std::uint64_t ms, Pixel at) {
        platform::AdvanceTick(ms);
        return m_Model.Move(at, kWidth, kHeight);
    }

    std::vector<StrokePoint> PointsOf(std::size_t stroke) const {
        return m_Model.Strokes().at(stroke).m_Points;
    }

    static StrokePoint Relative(Pixel p) {
        return {static_cast<float>(p.x) / kWidth, static_cast<float>(p.y) / kHeight};
    }

    DrawingModel m_Model;
};

// After a kept point at (200, 100): whether a move after some time to some place keeps a point.
// The resolution is 9, so the spacing is 27 pixels in x or in y; a move is looked at only more
// than 20 ms after the last one looked at.
TEST_F(DrawingModelTest, ThinningByTimeAndSpacing) {
    struct Case {
        const char* name;
        std::uint64_t afterMs;
        Pixel to;
        bool kept;
    };
    const Case cases[] = {
        {"far enough, late enough", 21, {228, 100}, true},
        {"20 ms is too soon however far", 20, {400, 200}, false},
        {"27 pixels in both is within the spacing", 21, {227, 127}, false},
        {"28 pixels in y alone is enough", 21, {200, 128}, true},
        {"28 pixels back in x is enough", 21, {172, 100}, true},
        {"27 pixels back in both is within the spacing", 1000, {173, 73}, false},
    };
    for (const Case& c : cases) {
        DrawingModel model;
        model.SetMode(DrawMode::Curve);
        ASSERT_TRUE(model.Press());
        platform::AdvanceTick(1000);
        ASSERT_TRUE(model.Move({200, 100}, kWidth, kHeight)) << c.name;
        platform::AdvanceTick(c.afterMs);
        EXPECT_EQ(model.Move(c.to, kWidth, kHeight), c.kept) << c.name;
        EXPECT_EQ(model.Strokes().at(0).m_Points.size(), c.kept ? 2u : 1u) << c.name;
    }
}

// A move that is looked at but kept no point still starts the next 20 ms.
TEST_F(DrawingModelTest, AMoveLookedAtRestartsTheInterval) {
    m_Model.Press();
    ASSERT_TRUE(MoveAfter(1000, {200, 100}));
    EXPECT_FALSE(MoveAfter(21, {201, 100}));  // looked at, too close
    EXPECT_FALSE(MoveAfter(10, {300, 100}));  // 31 ms after the kept point, 10 after the look
    EXPECT_TRUE(MoveAfter(11, {300, 100}));
}

TEST_F(DrawingModelTest, ResolutionSetsTheSpacing) {
    m_Model.SetResolution(1);
    m_Model.Press();
    ASSERT_TRUE(MoveAfter(1000, {200, 100}));
    EXPECT_FALSE(MoveAfter(21, {203, 100}));
    EXPECT_TRUE(MoveAfter(21, {204, 100}));
}

TEST_F(DrawingModelTest, PointsAreRelativeToTheClientSize) {
    m_Model.SetColor(0x00123456);
    m_Model.SetThickness(7);
    m_Model.SetMode(DrawMode::Shape);
    m_Model.Press();
    ASSERT_TRUE(MoveAfter(1000, {100, 50}));
    platform::AdvanceTick(21);
    ASSERT_TRUE(m_Model.Move({150, 150}, 300, 300));
    const Stroke stroke = m_Model.Strokes().at(0);
    EXPECT_EQ(stroke.m_Points, (std::vector<StrokePoint>{{0.25f, 0.25f}, {0.5f, 0.5f}}));
    EXPECT_EQ(stroke.m_Color, 0x00123456u);
    EXPECT_EQ(stroke.m_Thickness, 7);
    EXPECT_EQ(stroke.m_Kind, kStrokeShape);
}

TEST_F(DrawingModelTest, ATapLeavesAStrokeWithoutPoints) {
    ASSERT_TRUE(m_Model.Press());
    EXPECT_TRUE(m_Model.Release());
    EXPECT_FALSE(m_Model.Release());
    net::ByteStream stream;
    m_Model.Serialize(stream);
    EXPECT_EQ(stream.size(), 20u);
    EXPECT_EQ(m_Model.StrokeCount(), 1u);
}

// The last kept point outlives its stroke: a stroke begun within the spacing of it records its
// first point only once the pointer has left that old point's spacing.
TEST_F(DrawingModelTest, FirstPointOfAStrokeBegunNearTheLastOne) {
    m_Model.Press();
    ASSERT_TRUE(MoveAfter(1000, {200, 100}));
    m_Model.Release();
    m_Model.Press();
    EXPECT_FALSE(MoveAfter(100, {210, 110}));
    EXPECT_FALSE(MoveAfter(100, {227, 73}));
    EXPECT_TRUE(MoveAfter(100, {228, 100}));
    EXPECT_EQ(PointsOf(1), std::vector<StrokePoint>{Relative({228, 100})});
    EXPECT_EQ(PointsOf(0).size(), 1u);
}

TEST_F(DrawingModelTest, SelectModeDrawsNothing) {
    m_Model.SetMode(DrawMode::Select);
    EXPECT_FALSE(m_Model.Press());
    EXPECT_FALSE(MoveAfter(1000, {300, 100}));
    EXPECT_FALSE(m_Model.Release());
    EXPECT_EQ(m_Model.StrokeCount(), 0u);
}

// Clear, replace and load end the stroke in progress: later moves of the same press add no
// points to the new list, and its release ends nothing.
TEST_F(DrawingModelTest, ReplacingTheListEndsTheStrokeInProgress) {
    test::TempDir dir;
    const std::vector<Stroke> loaded = {Stroke{{{0.5f, 0.5f}}, 1, 2, kStrokeCurve}};
    const std::string file = (dir / "slot.tng").string();
    test::WriteFileBytes(file, WriteStrokes(loaded));
    struct Case {
        const char* name;
        void (*replace)(DrawingModel&, const std::string& file);
        std::vector<Stroke> after;
    };
    const Case cases[] = {
        {"clear", [](DrawingModel& m, const std::string&) { m.Clear(); }, {}},
        {"replace",
         [](DrawingModel& m, const std::string&) {
             m.Replace({Stroke{{{0.5f, 0.5f}}, 1, 2, kStrokeCurve}});
         },
         loaded},
        {"load", [](DrawingModel& m, const std::string& f) { ASSERT_TRUE(m.LoadFile(f)); }, loaded},
    };
    for (const Case& c : cases) {
        DrawingModel model;
        model.Replace({Stroke{{{0.1f, 0.1f}}, 3, 3, kStrokeCurve}});
        ASSERT_TRUE(model.SelectAt({40, 20}, kWidth, kHeight)) << c.name;
        model.SetMode(DrawMode::Curve);
        model.Press();
        platform::AdvanceTick(1000);
        ASSERT_TRUE(model.Move({200, 100}, kWidth, kHeight)) << c.name;
        c.replace(model, file);
        EXPECT_FALSE(model.IsDrawing()) << c.name;
        platform::AdvanceTick(1000);
        EXPECT_FALSE(model.Move({300, 150}, kWidth, kHeight)) << c.name;
        EXPECT_FALSE(model.Release()) << c.name;
        EXPECT_EQ(model.Strokes(), c.after) << c.name;
        EXPECT_EQ(model.Selected(), -1) << c.name;
    }
}

TEST_F(DrawingModelTest, SelectAndDelete) {
    // A curve along the left edge, a shape on the right.
    m_Model.Replace(
        {Stroke{{{0.0f, 0.5f}, {0.0f, 0.75f}}, 1, 3, kStrokeCurve},
         Stroke{{{0.6f, 0.2f}, {0.9f, 0.2f}, {0.9f, 0.8f}, {0.6f, 0.8f}}, 2, 3, kStrokeShape}});
    m_Model.SetMode(DrawMode::Select);
    EXPECT_TRUE(m_Model.SelectAt({300, 100}, kWidth, kHeight));
    EXPECT_EQ(m_Model.Selected(), 1);
    EXPECT_FALSE(m_Model.SelectAt({300, 100}, kWidth, kHeight));  // unchanged
    EXPECT_TRUE(m_Model.DeleteSelected());
    EXPECT_EQ(m_Model.Selected(), -1);
    EXPECT_FALSE(m_Model.DeleteSelected());
    ASSERT_EQ(m_Model.StrokeCount(), 1u);
    // 0.06 of the width is 24 pixels: 23 from the curve selects it, 24 does not.
    EXPECT_TRUE(m_Model.SelectAt({23, 100}, kWidth, kHeight));
    EXPECT_EQ(m_Model.Selected(), 0);
    EXPECT_TRUE(m_Model.SelectAt({24, 100}, kWidth, kHeight));
    EXPECT_EQ(m_Model.Selected(), -1);
    EXPECT_FALSE(m_Model.SelectAt({300, 100}, 0, kHeight));  // no client area, no selection
}

// While a stroke is drawn the selection test only clears; deleting a stroke before the one being
// drawn keeps the points going to the stroke their press began.
TEST_F(DrawingModelTest, SelectionAndDeletionWhileDrawing) {
    m_Model.Replace({Stroke{{{0.5f, 0.5f}}, 1, 3, kStrokeCurve}});
    ASSERT_TRUE(m_Model.SelectAt({200, 100}, kWidth, kHeight));
    m_Model.Press();
    EXPECT_TRUE(m_Model.SelectAt({200, 100}, kWidth, kHeight));  // right on stroke 0
    EXPECT_EQ(m_Model.Selected(), -1);
    m_Model.Release();

    ASSERT_TRUE(m_Model.SelectAt({200, 100}, kWidth, kHeight));
    m_Model.Press();
    ASSERT_TRUE(MoveAfter(1000, {40, 40}));
    EXPECT_TRUE(m_Model.DeleteSelected());
    ASSERT_TRUE(MoveAfter(21, {80, 80}));
    ASSERT_EQ(m_Model.StrokeCount(), 2u);
    EXPECT_TRUE(PointsOf(0).empty());  // the tap
    EXPECT_EQ(PointsOf(1), (std::vector<StrokePoint>{Relative({40, 40}), Relative({80, 80})}));
}

// The revision tells a painter that keeps strokes drawn when it must draw them all again: after
// every change below the top of the list, and only then.
TEST_F(DrawingModelTest, RevisionCountsChangesBelowTheTop) {
    m_Model.Replace({Stroke{{{0.5f, 0.5f}}, 1, 3, kStrokeCurve}});
    struct Step {
        const char* what;
        std::function<void()> act;
        bool redraw;
    };
    const std::vector<Step> steps{
        {"press", [&] { m_Model.Press(); }, false},
        {"point",
         [&] {
             ASSERT_TRUE(MoveAfter(100, {300, 150}));
         },
         false},
        {"release", [&] { m_Model.Release(); }, false},
        {"select",
         [&] {
             ASSERT_TRUE(m_Model.SelectAt({200, 100}, kWidth, kHeight));
         },
         true},
        {"same selection",
         [&] {
             m_Model.SelectAt({200, 100}, kWidth, kHeight);
         },
         false},
        {"delete", [&] { ASSERT_TRUE(m_Model.DeleteSelected()); }, true},
        {"clear", [&] { m_Model.Clear(); }, true},
    };
    for (const Step& step : steps) {
        const std::uint64_t before = m_Model.Revision();
        step.act();
        EXPECT_EQ(m_Model.Revision() != before, step.redraw) << step.what;
    }
}

TEST_F(DrawingModelTest, Files) {
    test::TempDir dir;
    const std::vector<Stroke> drawing = {Stroke{{{0.1f, 0.2f}, {0.3f, 0.4f}}, 1, 3, kStrokeCurve},
                                         Stroke{{}, 2, 4, kStrokeShape}};
    m_Model.Replace(drawing);

    const std::string saved = (dir / "saved.tng").string();
    ASSERT_TRUE(m_Model.SaveFile(saved));
    EXPECT_EQ(test::ReadFileBytes(saved), WriteStrokes(drawing));
    EXPECT_FALSE(m_Model.SaveFile((dir / "no-such-folder" / "x.tng").string()));

    // A file that cannot be read leaves the drawing as it was.
    EXPECT_FALSE(m_Model.LoadFile((dir / "missing.tng").string()));
    EXPECT_FALSE(m_Model.LoadFile(dir.path().string()));
    EXPECT_EQ(m_Model.Strokes(), drawing);

    // A file of zero strokes empties the canvas.
    const std::string empty = (dir / "empty.tng").string();
    test::WriteFileBytes(empty, std::string(4, '\0'));
    EXPECT_TRUE(m_Model.LoadFile(empty));
    EXPECT_EQ(m_Model.StrokeCount(), 0u);

    // A cut file loads its whole strokes and drops the partial last one.
    const std::string cut = (dir / "cut.tng").string();
    const std::string bytes = WriteStrokes({drawing[0], drawing[0]});
    test::WriteFileBytes(cut, bytes.substr(0, bytes.size() - 3));
    EXPECT_TRUE(m_Model.LoadFile(cut));
    EXPECT_EQ(m_Model.Strokes(), std::vector<Stroke>{drawing[0]});

    EXPECT_TRUE(m_Model.LoadFile(saved));
    EXPECT_EQ(m_Model.Strokes(), drawing);
}

}  // namespace
}  // namespace velmora::draw
