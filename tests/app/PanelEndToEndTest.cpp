// The panel as an operator uses it, against velmora-sim: the demo page on screen, item states
// from the server changing what is painted, presses and fader moves reaching the server.
#include <gtest/gtest.h>

#include <QImage>

#include "app/SimSession.h"
#include "panel/CPlexaCtrl.h"

namespace velmora {
namespace {

using test::WaitUntil;
using PanelEndToEnd = test::SimSession;

// The rectangle of the shown item named `name`, in panel control pixels.
QRect RectOf(CPlexaCtrl& control, const std::string& name) {
    for (const panel::WidgetItem& item : control.Items()) {
        if (item.name == name) {
            return QRect(QPoint(static_cast<int>(item.left * control.width()),
                                static_cast<int>(item.top * control.height())),
                         QPoint(static_cast<int>(item.right * control.width()),
                                static_cast<int>(item.bottom * control.height())));
        }
    }
    ADD_FAILURE() << "no item " << name;
    return {};
}

QPoint CentreOf(CPlexaCtrl& control, const std::string& name) {
    return RectOf(control, name).center();
}

// The share of the rectangle's pixels that `isColour` accepts.
double ShareOf(CPlexaCtrl& control, const QRect& rect,
               const std::function<bool(const QColor&)>& isColour) {
    const QImage image = control.grab().toImage();
    int hits = 0;
    int all = 0;
    for (int y = rect.top(); y <= rect.bottom(); y += 2) {
        for (int x = rect.left(); x <= rect.right(); x += 2) {
            ++all;
            hits += isColour(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return all == 0 ? 0.0 : static_cast<double>(hits) / all;
}

bool Green(const QColor& c) {
    return c.green() > 200 && c.red() < 60 && c.blue() < 60;
}
bool Blue(const QColor& c) {
    return c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

TEST_F(PanelEndToEnd, ServerStatesChangeWhatIsPainted) {
    CompleteHandshake();
    dlg->show();
    CPlexaCtrl& control = dlg->PanelCtrl();
    ASSERT_TRUE(WaitUntil([&] { return control.CurrentPageId() == 1; }));
    const QRect lamp = RectOf(control, "Ready");
    EXPECT_LT(ShareOf(control, lamp, Green), 0.1);

    // Most of the lamp takes the colour of its state; the other items keep theirs.
    sim->WriteStdin("states Ready=0:\"(RGB:000,255,000,255)\"\n");
    ASSERT_TRUE(WaitUntil([&] { return ShareOf(control, lamp, Green) > 0.5; }));
    EXPECT_LT(ShareOf(control, RectOf(control, "Blackout"), Green), 0.1);
    sim->WriteStdin("states Ready=0:\"(RGB:000,000,255,255)\"\n");
    ASSERT_TRUE(WaitUntil([&] { return ShareOf(control, lamp, Blue) > 0.5; }));
}

TEST_F(PanelEndToEnd, PressesAndFaderMovesReachTheServer) {
    CompleteHandshake();
    dlg->show();
    CPlexaCtrl& control = dlg->PanelCtrl();
    // The workers start on the third tick of timer 3.
    for (int i = 0; i < 3; ++i) {
        dlg->Timers().Fire(3);
    }
    ASSERT_TRUE(WaitUntil([&] { return dlg->PanelRefresher().State() == 1; }));

    const QPoint scene = CentreOf(control, "Scene A");
    QTest::mouseClick(&control, Qt::LeftButton, {}, scene);
    ASSERT_TRUE(SimLogsAll({"\"number\":129", "\"label\":\"Scene A\"", "\"pageId\":1"}));

    // A fader dragged upwards: its values go out through the panel refresher, and the
    // simulator's echo moves the level bar that follows it.
    // The steps are further apart than the drag's notify throttle, on the driven clock.
    const QPoint fader = CentreOf(control, "Fader 1");
    platform::DriveTick(platform::TickMs());
    QTest::mousePress(&control, Qt::LeftButton, {}, fader);
    for (int step = 1; step <= 8; ++step) {
        platform::AdvanceTick(60);
        QCoreApplication::processEvents();
        QTest::mouseMove(&control, fader - QPoint(0, step * 20));
    }
    QTest::mouseRelease(&control, Qt::LeftButton, {}, fader - QPoint(0, 160));
    ASSERT_TRUE(SimLogsAll({"\"number\":129", "\"label\":\"Fader 1\""}));

    // A page button opens its page once the press hold-off after the fader has passed.
    platform::AdvanceTick(600);
    QTest::mouseClick(&control, Qt::LeftButton, {}, CentreOf(control, "Go Pad"));
    ASSERT_TRUE(WaitUntil([&] { return control.CurrentPageId() == 3; }));
}

TEST_F(PanelEndToEnd, PopupOpensInsideItsFrame) {
    CompleteHandshake();
    dlg->show();
    CPlexaCtrl& control = dlg->PanelCtrl();
    QTest::mouseClick(&control, Qt::LeftButton, {}, CentreOf(control, "Info"));
    std::optional<panel::WidgetItem> frameItem;
    ASSERT_TRUE(WaitUntil([&] {
        for (const panel::WidgetItem& item : control.Items()) {
            if (item.name == "[PageId:7]Info frame") {
                frameItem = item;
                return true;
            }
        }
        return false;
    }));
    // The frame on the Stage page: top 0.55, bottom 0.95, left 0.55, right 0.97.
    EXPECT_FLOAT_EQ(frameItem->top, 0.55f);
    EXPECT_FLOAT_EQ(frameItem->bottom, 0.95f);
    EXPECT_FLOAT_EQ(frameItem->left, 0.55f);
    EXPECT_FLOAT_EQ(frameItem->right, 0.97f);
    EXPECT_EQ(control.CurrentPageId(), 1);
}

}  // namespace
}  // namespace velmora
