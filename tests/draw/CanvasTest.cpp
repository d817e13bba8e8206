// The canvas with its window: what the hand does becomes strokes and notifications to the
// parent, the selection follows the pointer and the context menu, and the drawing is painted
// and exported where its relative coordinates say.
#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <memory>

#include "DrawTestSupport.h"
#include "draw/CDrawCtrl.h"
#include "draw/DrawMessages.h"
#include "draw/StrokeStream.h"
#include "support/TempDir.h"
#include "winmsg/TimerTable.h"

namespace velmora::draw {
namespace {

using test::Hand;
using test::MessageSink;

constexpr int kId = 1015;
constexpr std::uint32_t kBlue = 0x00FF0000;  // 0x00BBGGRR
const MessageSink::Entry kPointAdded{WM_DRAWCTRL_NOTIFY, kDrawPointAdded};
const MessageSink::Entry kStrokeEnded{WM_DRAWCTRL_NOTIFY, kDrawStrokeEnded};
const MessageSink::Entry kSaveChosen{WM_DRAWCTRL_NOTIFY, kDrawSaveChosen};
const MessageSink::Entry kSelectPress{WM_DRAWCTRL_NOTIFY, kDrawSelectPress};

// A canvas of 300 x 200 inside a parent that keeps its notifications.
class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::DriveTick(1000000);
        canvas = new CDrawCtrl(kId, &parent);
        canvas->setGeometry(0, 0, 300, 200);
        parent.resize(300, 200);
        hand = std::make_unique<Hand>(*canvas);
    }
    void TearDown() override { platform::ReleaseTick(); }

    std::vector<Stroke> Strokes() const { return canvas->Model().Strokes(); }

    MessageSink parent;
    CDrawCtrl* canvas = nullptr;
    std::unique_ptr<Hand> hand;
};

// Each kept point is announced as it comes, the release once at the end; points are fractions
// of the canvas, and the press itself records none.
TEST_F(CanvasTest, AStrokeDrawnByHand) {
    canvas->SetMode(DrawMode::Curve);
    canvas->SetColor(kBlue);
    canvas->SetThickness(7);
    hand->Stroke({{30, 20}, {90, 20}, {95, 22}, {150, 100}});
    const std::vector<Stroke> strokes = Strokes();
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].m_Color, kBlue);
    EXPECT_EQ(strokes[0].m_Thickness, 7);
    EXPECT_EQ(strokes[0].m_Kind, kStrokeCurve);
    // (95, 22) is within 27 pixels of (90, 20) in both directions: thinned away.
    EXPECT_EQ(strokes[0].m_Points,
              (std::vector<StrokePoint>{{90.0f / 300, 20.0f / 200}, {150.0f / 300, 100.0f / 200}}));
    EXPECT_EQ(parent.Drain(),
              (std::vector<MessageSink::Entry>{kPointAdded, kPointAdded, kStrokeEnded}));
}

// A tap is a stroke without points: kept, saved and counted, but it paints nothing.
TEST_F(CanvasTest, ATapLeavesAnInvisibleStroke) {
    canvas->SetMode(DrawMode::Shape);
    hand->Stroke({{100, 100}});
    ASSERT_EQ(canvas->Model().StrokeCount(), 1u);
    EXPECT_TRUE(Strokes()[0].m_Points.empty());
    EXPECT_EQ(parent.Drain(), (std::vector<MessageSink::Entry>{kStrokeEnded}));
    const QImage picture = canvas->RenderPicture(50, 50);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            ASSERT_EQ(qAlpha(picture.pixel(x, y)), 0) << x << "," << y;
        }
    }
}

// A clear in the middle of a press ends the stroke: its later moves add nothing to the new
// list, and its release reports no stroke end.
TEST_F(CanvasTest, ClearingDuringAPressEndsTheStroke) {
    canvas->SetMode(DrawMode::Curve);
    hand->Press({10, 10});
    hand->Move({60, 60});
    canvas->ClearStrokes();
    parent.Drain();
    hand->Move({120, 120});
    hand->Release({120, 120});
    EXPECT_EQ(canvas->Model().StrokeCount(), 0u);
    EXPECT_TRUE(parent.Drain().empty());
}

// A stroke drawn on a 300-pixel-wide canvas lands at the same relative place of the 400 x 400
// picture; outside the strokes the picture is transparent.
TEST_F(CanvasTest, ExportKeepsTheRelativePosition) {
    canvas->SetMode(DrawMode::Shape);
    canvas->SetColor(kBlue);
    // A square from (150, 100) to (240, 180): 0.5..0.8 across and 0.5..0.9 down.
    hand->Stroke({{150, 100}, {150, 100}, {240, 100}, {240, 180}, {150, 180}});
    ASSERT_EQ(Strokes().at(0).m_Points,
              (std::vector<StrokePoint>{{0.5f, 0.5f}, {0.8f, 0.5f}, {0.8f, 0.9f}, {0.5f, 0.9f}}));
    const QImage picture = canvas->RenderPicture(400, 400);
    EXPECT_EQ(picture.size(), QSize(400, 400));
    EXPECT_EQ(QColor::fromRgba(picture.pixel(260, 280)), QColor(0, 0, 255));
    for (const QPoint outside :
         {QPoint(190, 280), QPoint(260, 190), QPoint(330, 280), QPoint(260, 370), QPoint(5, 5)}) {
        EXPECT_EQ(qAlpha(picture.pixel(outside)), 0) << outside.x() << "," << outside.y();
    }
    // The file is that picture.
    velmora::test::TempDir dir;
    const std::string file = (dir / "export.png").string();
    ASSERT_TRUE(canvas->ExportPng(400, 400, file));
    QImage read(QString::fromStdString(file));
    EXPECT_EQ(read.size(), QSize(400, 400));
    EXPECT_EQ(QColor::fromRgba(read.pixel(260, 280)), QColor(0, 0, 255));
    EXPECT_EQ(qAlpha(read.pixel(5, 5)), 0);
}

// The faded background picture goes into the export at its opacity; a file that is no picture
// removes it.
TEST_F(CanvasTest, BackgroundPictureIsFadedAndReplaceable) {
    velmora::test::TempDir dir;
    const std::string picture = (dir / "back.png").string();
    QImage solid(40, 40, QImage::Format_ARGB32);
    solid.fill(QColor(255, 0, 0));
    ASSERT_TRUE(solid.save(QString::fromStdString(picture)));
    ASSERT_TRUE(canvas->SetBackImage(picture));
    canvas->SetBackOpacity(0.2);
    const QImage faded = canvas->RenderPicture(100, 100);
    EXPECT_NEAR(qAlpha(faded.pixel(50, 50)), 51, 2);

    velmora::test::WriteFileBytes(dir / "not-a-picture.png", "plain text");
    EXPECT_FALSE(canvas->SetBackImage((dir / "not-a-picture.png").string()));
    EXPECT_FALSE(canvas->HasBackImage());
    EXPECT_TRUE(canvas->SetBackImage(picture));
    EXPECT_FALSE(canvas->SetBackImage(""));
}

// On screen, the canvas colour under the strokes, the selected stroke see-through; on a scaled
// screen as well (grab() gives device pixels).
TEST_F(CanvasTest, PaintsStrokesOverTheCanvasColour) {
    const auto at = [](const QImage& image, int x, int y) {
        const qreal ratio = image.devicePixelRatio();
        return image.pixelColor(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
    };
    canvas->Model().Replace(
        {Stroke{{{0.1f, 0.5f}, {0.5f, 0.5f}, {0.9f, 0.5f}}, kBlue, 9, kStrokeCurve}});
    QImage shown = canvas->grab().toImage();
    EXPECT_EQ(at(shown, 5, 5), CDrawCtrl::kBackColor);
    EXPECT_EQ(at(shown, 150, 100), QColor(0, 0, 255));
    canvas->SetMode(DrawMode::Select);
    hand->Press({150, 100}, Qt::RightButton);  // selects the stroke under the pointer
    ASSERT_EQ(canvas->Model().Selected(), 0);
    shown = canvas->grab().toImage();
    const QColor mixed = at(shown, 150, 100);
    EXPECT_GT(mixed.red(), 100) << "the canvas colour shows through the selected stroke";
    EXPECT_GT(mixed.blue(), mixed.red());
}

// A repaint of part of the canvas while a stroke is drawn shows there what a repaint of the
// whole shows, also where the stroke comes back over its own earlier pieces; the strokes kept
// drawn between repaints follow every change of the list.
TEST_F(CanvasTest, PartialRepaintsMatchTheWholePicture) {
    canvas->SetMode(DrawMode::Curve);
    canvas->SetThickness(9);
    hand->Press({20, 100});
    for (const QPoint at : {QPoint(60, 100), QPoint(100, 100), QPoint(140, 100), QPoint(180, 100),
                            QPoint(220, 106), QPoint(140, 140), QPoint(60, 106)}) {
        hand->Move(at);
    }
    ASSERT_EQ(Strokes().at(0).m_Points.size(), 7u);
    QImage whole(canvas->size(), QImage::Format_ARGB32);
    canvas->render(&whole);
    for (const QRect part : {QRect(40, 80, 60, 40), QRect(120, 90, 30, 60), QRect(0, 0, 300, 98)}) {
        QImage shown = whole.copy();
        QPainter(&shown).fillRect(part, Qt::magenta);
        canvas->render(&shown, part.topLeft(), QRegion(part));
        int off = 0;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            for (int x = part.left(); x <= part.right(); ++x) {
                const QColor a = whole.pixelColor(x, y);
                const QColor b = shown.pixelColor(x, y);
                off += std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                 std::abs(a.blue() - b.blue())}) > 64;
            }
        }
        EXPECT_EQ(off, 0) << part.x() << "," << part.y() << " " << part.width() << "x"
                          << part.height();
    }
    hand->Release({60, 106});

    canvas->render(&whole);
    EXPECT_NE(whole.pixelColor(100, 100), CDrawCtrl::kBackColor);
    canvas->Model().Replace({Stroke{{{0.5f, 0.1f}, {0.5f, 0.2f}}, kBlue, 5, kStrokeCurve}});
    canvas->render(&whole);
    EXPECT_EQ(whole.pixelColor(100, 100), CDrawCtrl::kBackColor) << "the old list is gone";
    EXPECT_EQ(whole.pixelColor(150, 30), QColor(0, 0, 255));
}

// Select mode: a left press only tells the parent; a move starts the hover timer, whose tick
// selects under the pointer; the Delete key and the context menu act on the selection.
TEST_F(CanvasTest, SelectionHoverMenuAndDelete) {
    canvas->Model().Replace({Stroke{{{0.2f, 0.2f}}, kBlue, 3, kStrokeCurve},
                             Stroke{{{0.8f, 0.8f}}, kBlue, 3, kStrokeCurve}});
    canvas->SetMode(DrawMode::Select);
    hand->Press({10, 10});
    hand->Release({10, 10});
    EXPECT_EQ(parent.Drain(), (std::vector<MessageSink::Entry>{kSelectPress}));
    EXPECT_EQ(canvas->Model().StrokeCount(), 2u);

    hand->Move({240, 160});
    EXPECT_TRUE(canvas->Timers().IsRunning(CDrawCtrl::kHoverTimer));
    EXPECT_EQ(canvas->Timers().Period(CDrawCtrl::kHoverTimer), CDrawCtrl::kHoverDelayMs);
    EXPECT_EQ(canvas->Model().Selected(), -1) << "not before the pointer rests";
    canvas->Timers().Fire(CDrawCtrl::kHoverTimer);
    EXPECT_FALSE(canvas->Timers().IsRunning(CDrawCtrl::kHoverTimer));
    EXPECT_EQ(canvas->Model().Selected(), 1);

    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(canvas, &del);
    EXPECT_EQ(canvas->Model().StrokeCount(), 1u);
    EXPECT_EQ(canvas->Model().Selected(), -1);

    // The menu offers "Delete" only with a selection.
    QStringList offered;
    int answer = -1;
    canvas->SetMenuChooser([&](const QStringList& entries, const QPoint&) {
        offered = entries;
        return answer;
    });
    hand->Press({290, 190}, Qt::RightButton);
    hand->Release({290, 190});
    EXPECT_EQ(offered, QStringList{"Save"});
    answer = 0;
    hand->Press({290, 190}, Qt::RightButton);
    hand->Release({290, 190});
    EXPECT_EQ(parent.Drain(), (std::vector<MessageSink::Entry>{kSaveChosen}));
    hand->Press({60, 40}, Qt::RightButton);
    hand->Release({60, 40});
    EXPECT_EQ(offered, (QStringList{"Delete", "Save"}));
    EXPECT_EQ(canvas->Model().StrokeCount(), 0u);
}

// Stroke files: what is saved loads back; a file of zero strokes empties the canvas; a file
// that is missing changes nothing.
TEST_F(CanvasTest, StrokeFiles) {
    velmora::test::TempDir dir;
    const std::vector<Stroke> drawing{Stroke{{{0.1f, 0.2f}, {0.3f, 0.4f}}, kBlue, 5, kStrokeCurve},
                                      Stroke{{}, 0x123456, 2, kStrokeShape}};
    canvas->Model().Replace(drawing);
    const std::string file = (dir / "Draw_c3.tng").string();
    ASSERT_TRUE(canvas->SaveStrokes(file));
    EXPECT_EQ(velmora::test::ReadFileBytes(file), WriteStrokes(drawing));
    canvas->ClearStrokes();
    ASSERT_TRUE(canvas->LoadStrokes(file));
    EXPECT_EQ(Strokes(), drawing);

    EXPECT_FALSE(canvas->LoadStrokes((dir / "missing.tng").string()));
    EXPECT_EQ(Strokes(), drawing);

    velmora::test::WriteFileBytes(dir / "empty.tng", std::string(4, '\0'));
    EXPECT_TRUE(canvas->LoadStrokes((dir / "empty.tng").string()));
    EXPECT_EQ(canvas->Model().StrokeCount(), 0u);
}

}  // namespace
}  // namespace velmora::draw
