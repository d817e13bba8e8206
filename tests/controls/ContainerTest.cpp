/*
 * Exercises WidgetContainer, which hands out CPngSliderCtrl widgets by hosted id and kind, keeps
 * them in the order they were acquired, routes mouse messages to them, reports their notifications
 * and paints them. Widgets come from a pool: Release and ReleaseAll give them back, and Acquire
 * hands a free one out again reset to its starting state before it builds a new one. A container
 * built with a target QObject posts each notification to it as a winmsg posted message, which
 * MessageSink records once Qt delivers the posted events.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <vector>

#include "SliderTestSupport.h"
#include "controls/WidgetContainer.h"
#include "winmsg/PostedMessage.h"

namespace velmora::controls {
namespace {

// Stands in for the panel control: keeps every message posted to it.
class MessageSink : public QObject {
public:
    // One copy of each posted message's id and two parameters, in arrival order.
    struct Entry {
        std::uint32_t id;
        std::intptr_t wParam;
        std::intptr_t lParam;
    };
    std::vector<Entry> received;

protected:
    // Qt delivers posted events here; events that are not winmsg posted messages give null from
    // AsPostedMessage and are skipped.
    void customEvent(QEvent* event) override {
        if (const winmsg::PostedMessage* m = winmsg::AsPostedMessage(event)) {
            received.push_back({m->id(), m->wParam(), m->lParam()});
        }
    }
};

class Container : public test::DrivenTime {};

TEST_F(Container, NewWidgetsComeInDrawingOrderWithTheirStartingState) {
    WidgetContainer c;
    // The first argument becomes hostedId and the second the kind; Find looks widgets up by the
    // hosted id.
    CPngSliderCtrl* a = c.Acquire(7, 3);
    CPngSliderCtrl* b = c.Acquire(8, 0);
    EXPECT_EQ(c.Widgets(), (std::vector<CPngSliderCtrl*>{a, b}));
    EXPECT_EQ(c.Find(8), b);
    EXPECT_EQ(c.Find(9), nullptr);
    EXPECT_EQ(a->kind, 3);
    EXPECT_EQ(a->hostedId, 7);
    EXPECT_DOUBLE_EQ(a->MinValue(), 0);
    EXPECT_DOUBLE_EQ(a->MaxValue(), 100);
    EXPECT_DOUBLE_EQ(a->Step(), 0.1);
    EXPECT_DOUBLE_EQ(a->subRangeStart, 0.0);
    EXPECT_DOUBLE_EQ(a->subRangeEnd, 1.0);
    EXPECT_DOUBLE_EQ(a->Value(), 0);
}

TEST_F(Container, ReleasedWidgetsAreReusedAndStartClean) {
    WidgetContainer c;
    test::NotifyLog log;
    c.SetNotifyObserver([&log](const CPngSliderCtrl&, int code) { log.codes.push_back(code); });
    // The widget is given a style, fade level, picture list and a visibility change before it is
    // pressed, so reuse has something to reset.
    CPngSliderCtrl* pressed = c.Acquire(1, 0);
    pressed->style = 1;
    pressed->fadeLevel = 1.0;
    pressed->visible = false;
    pressed->pictureList = ParsePictureSet("a.png", 15);
    pressed->SetWidgetRect(0, 0, 280, 40);
    pressed->visible = true;
    // x 140 is the middle of the 280-wide widget.
    EXPECT_TRUE(c.ProcessMouse({MouseMessage::kLeftDown, 140, 20, true, 0}));
    ASSERT_TRUE(pressed->Interaction().pressed);

    c.ReleaseAll();  // the page closes with the finger still down
    EXPECT_EQ(c.Count(), 0u);
    log.codes.clear();
    // The freed widget comes back instead of a new one, so the pool still holds one.
    CPngSliderCtrl* reused = c.Acquire(2, 0);
    EXPECT_EQ(reused, pressed);
    EXPECT_EQ(c.PoolSize(), 1u);
    EXPECT_TRUE(reused->visible);
    EXPECT_FALSE(reused->Interaction().pressed);
    EXPECT_FALSE(reused->Interaction().hasPressPoint);
    EXPECT_FALSE(reused->pictureList.has_value());
    EXPECT_DOUBLE_EQ(reused->fadeLevel, 0.0);
    reused->SetWidgetRect(0, 0, 280, 40);
    // A release over the reused widget must not produce the release code 0x202, because its press
    // state was cleared when it was handed out again.
    c.ProcessMouse({MouseMessage::kLeftUp, 140, 20, false, 0});
    EXPECT_EQ(log.Count(0x202), 0) << "the old press is not reported for the new item";

    c.Acquire(3, 3);
    // The only pooled widget is in use, so Acquire builds a second one.
    EXPECT_EQ(c.PoolSize(), 2u) << "a new widget when none is free";
    c.Release(reused);
    EXPECT_EQ(c.Count(), 1u);
    // Release takes the widget out of the container and clears its hosted id to -1.
    EXPECT_EQ(reused->hostedId, -1);
}

TEST_F(Container, MouseGoesToEveryWidgetAndAsksForRepaint) {
    WidgetContainer c;
    CPngSliderCtrl* left = c.Acquire(1, 3);
    CPngSliderCtrl* right = c.Acquire(2, 3);
    left->SetWidgetRect(0, 0, 100, 50);
    right->SetWidgetRect(200, 0, 300, 50);
    // x 150 lies in the gap between the two widgets, so no widget changes and no repaint is asked
    // for.
    EXPECT_FALSE(c.ProcessMouse({MouseMessage::kMove, 150, 25, false, 0}));
    EXPECT_TRUE(c.ProcessMouse({MouseMessage::kLeftDown, 250, 25, true, 0}));
    EXPECT_TRUE(right->Interaction().pressed);
    EXPECT_FALSE(left->Interaction().pressed);
    EXPECT_TRUE(c.ProcessMouse({MouseMessage::kLeftUp, 250, 25, false, 0}));
}

TEST_F(Container, NotificationsArePostedToTheTarget) {
    MessageSink sink;
    WidgetContainer c(&sink);
    CPngSliderCtrl* w = c.Acquire(4, 3);
    w->SetWidgetRect(0, 0, 100, 50);
    c.ProcessMouse({MouseMessage::kLeftDown, 50, 25, true, 0});
    c.ProcessMouse({MouseMessage::kLeftUp, 50, 25, false, 0});
    // No event loop runs in the test, so the posted messages reach customEvent only through this
    // call.
    QCoreApplication::sendPostedEvents(&sink);
    ASSERT_EQ(sink.received.size(), 2u);
    EXPECT_EQ(sink.received[0].id, WM_PNGSLIDER_NOTIFY);
    // wParam carries the notification code and lParam the widget's packed key.
    EXPECT_EQ(sink.received[0].wParam, 0x201);
    EXPECT_EQ(sink.received[1].wParam, 0x202);
    EXPECT_EQ(sink.received[1].lParam, PackWidgetKey(w->Key()));
}

// Two white 50 x 50 faces without borders, at x 0 and x 100.
TEST_F(Container, PaintsOnlyWidgetsInTheDirtyRectangle) {
    WidgetContainer c;
    for (int i = 0; i < 2; ++i) {
        CPngSliderCtrl* w = c.Acquire(i, 6);
        w->style = 1;
        w->faceStyle.color1 = 0xFFFFFFFF;
        w->faceStyle.borderFraction = 0.0f;
        w->SetWidgetRect(i * 100, 0, i * 100 + 50, 50);
    }
    QImage image(200, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        // The dirty rectangle 0..59 covers only the first widget, so the second stays transparent
        // until Paint is called without a rectangle.
        c.Paint(p, QRect(0, 0, 60, 50));
    }
    EXPECT_EQ(image.pixel(25, 25), 0xFFFFFFFFu);
    EXPECT_EQ(qAlpha(image.pixel(125, 25)), 0);
    {
        QPainter p(&image);
        c.Paint(p);
    }
    EXPECT_EQ(image.pixel(125, 25), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace velmora::controls
