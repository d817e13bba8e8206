// The drawing tool against velmora-sim: the server opens the tool (command 164), the operator
// draws with the pointer, and the server receives the drawing as command 148 strokes.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/SimSession.h"
#include "controls/CPngBtnCtrl.h"
#include "controls/CPngSliderCtrl.h"
#include "draw/CDrawCtrl.h"
#include "draw/CDrawCtrlDlg.h"
#include "draw/DrawTestSupport.h"
#include "panel/CPlexaCtrl.h"

namespace velmora {
namespace {

using test::WaitUntil;
using DrawingEndToEnd = test::SimSession;

// The strokes of the next command 148 the simulator logs, as it decoded them; the window's
// events run meanwhile (the tool sends as it handles its canvas's notifications).
std::optional<QJsonArray> NextDrawing(test::SimProcess& sim, int timeoutMs = 15000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const std::optional<std::string> line = sim.ReadLine(10);
        if (!line || line->find("\"number\":148") == std::string::npos) {
            continue;
        }
        const QJsonObject object =
            QJsonDocument::fromJson(QByteArray::fromStdString(*line)).object();
        EXPECT_FALSE(object.contains("error")) << *line;
        return object.value("strokes").toArray();
    }
    return std::nullopt;
}

TEST_F(DrawingEndToEnd, APointerDrawingReachesTheServerAsStrokes) {
    CompleteHandshake();
    sim->WriteStdin("send 164\n");
    draw::CDrawCtrlDlg* tool = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        tool = dlg->findChild<draw::CDrawCtrlDlg*>();
        return tool != nullptr && tool->isVisible();
    }));

    controls::CPngBtnCtrl* curve = tool->Button(draw::paint::kCurveMode);
    const QPoint centre = curve->rect().center();
    draw::test::SendMouse(*curve, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    draw::test::SendMouse(*curve, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(WaitUntil([&] { return tool->Canvas().Mode() == draw::DrawMode::Curve; }));

    // The pointer's pace on the driven clock; it only ever moves forward from here.
    platform::DriveTick(platform::TickMs());
    draw::test::Hand hand(tool->Canvas());
    // The window handles what the canvas posted after each move, as it would between the
    // pointer's events.
    hand.Press({40, 40});
    for (const QPoint at : {QPoint(120, 60), QPoint(200, 120), QPoint(280, 200)}) {
        hand.Move(at);
        QCoreApplication::sendPostedEvents(tool);
    }
    hand.Release({280, 200});
    QCoreApplication::sendPostedEvents(tool);
    const std::vector<draw::Stroke> drawn = tool->Canvas().Model().Strokes();
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].m_Points.size(), 3u);

    // One send per point while connected, then the whole stroke at its end.
    std::optional<QJsonArray> strokes;
    for (std::size_t expected = 1; expected <= 3; ++expected) {
        strokes = NextDrawing(*sim);
        ASSERT_TRUE(strokes.has_value()) << "send " << expected;
        ASSERT_EQ(strokes->size(), 1);
        EXPECT_EQ(strokes->at(0).toObject().value("points").toInt(), static_cast<int>(expected));
    }
    strokes = NextDrawing(*sim);
    ASSERT_TRUE(strokes.has_value()) << "the stroke's end";
    const QJsonObject stroke = strokes->at(0).toObject();
    EXPECT_EQ(stroke.value("points").toInt(), 3);
    EXPECT_EQ(stroke.value("kind").toInt(), draw::kStrokeCurve);
    EXPECT_EQ(stroke.value("color").toInteger(), 255);
    EXPECT_EQ(stroke.value("thickness").toInt(), 3);

    // "Clear" sends the empty drawing.
    controls::CPngBtnCtrl* clear = tool->Button(draw::paint::kClear);
    draw::test::SendMouse(*clear, QEvent::MouseButtonPress, clear->rect().center(), Qt::LeftButton,
                          Qt::LeftButton);
    draw::test::SendMouse(*clear, QEvent::MouseButtonRelease, clear->rect().center(),
                          Qt::LeftButton, Qt::NoButton);
    strokes = NextDrawing(*sim);
    ASSERT_TRUE(strokes.has_value()) << "the clear";
    EXPECT_TRUE(strokes->isEmpty());
}

// A control that asks for the drawing tool (code 13) is hidden, and the tool opens over its
// rectangle, at least at the tool's smallest size; asked again after it was closed, it comes
// back there.
TEST_F(DrawingEndToEnd, AControlOpensTheToolOverItself) {
    CompleteHandshake();
    panel::CPlexaCtrl& control = dlg->PanelCtrl();
    const std::vector<panel::WidgetItem> items = control.Items();
    ASSERT_FALSE(items.empty());
    const panel::WidgetItem& item = items.back();
    controls::CPngSliderCtrl* widget = control.WidgetOf(item.itemId);
    ASSERT_NE(widget, nullptr);
    const QPoint expected =
        control.mapToGlobal(QPoint(static_cast<int>(item.left * control.width()),
                                   static_cast<int>(item.top * control.height())));

    for (int ask = 0; ask < 2; ++ask) {
        dlg->Events().OnPanelEvent(panel::kPanelPictureState,
                                   controls::PackWidgetKey(widget->Key()));
        draw::CDrawCtrlDlg* tool = dlg->findChild<draw::CDrawCtrlDlg*>();
        ASSERT_NE(tool, nullptr);
        EXPECT_TRUE(tool->isVisible());
        EXPECT_FALSE(widget->visible) << "the asking control is hidden";
        EXPECT_NEAR(tool->geometry().left(), expected.x(), 1);
        EXPECT_NEAR(tool->geometry().top(), expected.y(), 1);
        EXPECT_GE(tool->width(), tool->minimumWidth());
        tool->hide();
        widget->visible = true;
    }
    EXPECT_EQ(dlg->findChildren<draw::CDrawCtrlDlg*>().size(), 1) << "made once";
}

}  // namespace
}  // namespace velmora
