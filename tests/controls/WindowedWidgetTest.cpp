/*
 * Drives CPngSliderWnd with real Qt mouse, wheel and resize events and checks the timers and
 * notifications they produce. The window holds a CPngSliderCtrl, reached through Ctrl(), and a
 * TimerTable whose timers the tests fire by hand instead of waiting on them. The fixture's button
 * query lets a test decide whether the left button is physically down, which the drag and
 * lost-release timers read when fired. Notification codes reach the NotifyLog through the observer
 * attached in SetUp.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <memory>

#include "SliderTestSupport.h"
#include "controls/CPngSliderWnd.h"
#include "winmsg/TimerTable.h"

namespace velmora::controls {
namespace {

void SendMouse(QWidget& target, QEvent::Type type, QPointF pos, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    // The global position is mapped from pos, and sendEvent delivers synchronously, so the handler
    // has run before this returns.
    QMouseEvent event(type, pos, target.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

// A windowed fader 280 x 40 whose physical button state the test sets.
class Windowed : public test::DrivenTime {
protected:
    void SetUp() override {
        DrivenTime::SetUp();
        wnd = std::make_unique<CPngSliderWnd>();
        wnd->Ctrl().style = 1;
        wnd->resize(280, 40);
        wnd->Ctrl().SetWidgetRect(0, 0, 280, 40);
        wnd->Ctrl().SetValue(50);
        wnd->SetButtonQuery([this] { return buttonDown; });
        // Attached last, so values set during setup stay out of the log that tests compare whole.
        log.Attach(wnd->Ctrl());
    }
    void Press(QPointF at, Qt::MouseButton button = Qt::LeftButton) {
        // Only a left press marks the button down for the query; a right press leaves it reading
        // up.
        buttonDown = button == Qt::LeftButton;
        SendMouse(*wnd, QEvent::MouseButtonPress, at, button, button);
    }
    void Move(QPointF at) {
        SendMouse(*wnd, QEvent::MouseMove, at, Qt::NoButton,
                  buttonDown ? Qt::LeftButton : Qt::NoButton);
    }
    void Release(QPointF at) {
        // Marked up before the event is sent, so the window's query already reads released while
        // handling it.
        buttonDown = false;
        SendMouse(*wnd, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

    std::unique_ptr<CPngSliderWnd> wnd;
    test::NotifyLog log;
    bool buttonDown = false;
};

TEST_F(Windowed, ResizeLaysTheWidgetOut) {
    wnd->show();
    wnd->resize(300, 50);
    EXPECT_EQ(wnd->Ctrl().Geometry().rect, (IntRect{0, 0, 300, 50}));
}

TEST_F(Windowed, DragIsReportedByTheTimerUntilTheButtonIsUp) {
    winmsg::TimerTable& timers = wnd->Timers();
    Press({140, 20});
    EXPECT_TRUE(timers.IsRunning(kTimerLostRelease));
    Move({190, 20});
    // With the track from x 40 over 200 px, (190 - 40) / 200 = 0.75.
    EXPECT_DOUBLE_EQ(wnd->Ctrl().Fraction(), 0.75);
    EXPECT_TRUE(timers.IsRunning(kTimerDragNotify));
    EXPECT_EQ(log.Count(1), 0) << "windowed drags report on the timer";
    // Each firing posts code 1 and leaves the timer running while the query reads down; the first
    // firing with the button up posts once more and stops the timer.
    timers.Fire(kTimerDragNotify);
    EXPECT_EQ(log.Count(1), 1);
    EXPECT_TRUE(timers.IsRunning(kTimerDragNotify));
    buttonDown = false;
    timers.Fire(kTimerDragNotify);
    EXPECT_EQ(log.Count(1), 2);
    EXPECT_FALSE(timers.IsRunning(kTimerDragNotify));
    EXPECT_FALSE(wnd->Ctrl().Interaction().dragNotifying);
}

TEST_F(Windowed, LostReleaseIsCaughtByItsTimer) {
    Press({140, 20});
    wnd->Timers().Fire(kTimerLostRelease);  // button still down: nothing
    EXPECT_EQ(log.Count(0x202), 0);
    buttonDown = false;  // the button came up where the widget could not see it
    wnd->Timers().Fire(kTimerLostRelease);
    EXPECT_EQ(log.Count(0x202), 1);
    EXPECT_FALSE(wnd->Ctrl().Interaction().pressed);
    EXPECT_FALSE(wnd->Timers().IsRunning(kTimerLostRelease));
}

TEST_F(Windowed, StepPressRepeatsWhileHeld) {
    CPngSliderCtrl& w = wnd->Ctrl();
    w.showStepZones = true;
    w.SetRange(0, 100, 10);
    w.SetWidgetRect(0, 0, 280, 40);
    w.SetValue(50);
    // On 0..100 with step 10 the press moves 0.5 to 0.6 and one repeat to 0.7; after the release
    // the timer is no longer running and a firing moves nothing. One code 1 per step, two in all.
    Press({270, 20});  // step zone 2
    EXPECT_NEAR(w.Fraction(), 0.6, 1e-9);
    EXPECT_TRUE(wnd->Timers().IsRunning(kTimerStepRepeat));
    wnd->Timers().Fire(kTimerStepRepeat);
    EXPECT_NEAR(w.Fraction(), 0.7, 1e-9);
    Release({270, 20});
    wnd->Timers().Fire(kTimerStepRepeat);
    EXPECT_NEAR(w.Fraction(), 0.7, 1e-9);
    EXPECT_FALSE(wnd->Timers().IsRunning(kTimerStepRepeat));
    EXPECT_EQ(log.Count(1), 2);
}

TEST_F(Windowed, RightPressOffersSetToDefaultOnlyWithADefault) {
    int offered = 0;
    bool choose = true;
    wnd->SetMenuChooser([&] {
        ++offered;
        return choose;
    });
    // Without a defaultValue the chooser is never asked and only 0x204 is posted; with one,
    // choosing sets the value and posts 1 before 0x204, and declining leaves the value alone.
    Press({100, 20}, Qt::RightButton);
    EXPECT_EQ(offered, 0);
    EXPECT_EQ(log.codes, (std::vector<int>{0x204}));

    log.codes.clear();
    wnd->Ctrl().defaultValue = 25;
    Press({100, 20}, Qt::RightButton);
    EXPECT_EQ(offered, 1);
    EXPECT_DOUBLE_EQ(wnd->Ctrl().Value(), 25);
    EXPECT_EQ(log.codes, (std::vector<int>{1, 0x204}));

    log.codes.clear();
    choose = false;
    wnd->Ctrl().SetValue(60);
    Press({100, 20}, Qt::RightButton);
    EXPECT_DOUBLE_EQ(wnd->Ctrl().Value(), 60);
    EXPECT_EQ(log.codes, (std::vector<int>{0x204}));
}

TEST_F(Windowed, LinkedWindowClosesWhenTheFocusLeavesBoth) {
    QPointer<QWidget> linked = new QWidget;
    wnd->OpenLinkedWindow(linked, 100);
    EXPECT_TRUE(wnd->Ctrl().linkedShown);
    EXPECT_EQ(wnd->Ctrl().StateIndex(), 0);
    wnd->Timers().Fire(kTimerLinkedWindow);  // the focus is on neither
    // The linked widget is removed by deferred delete, so posted DeferredDelete events are
    // processed before the QPointer is checked for null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(linked.isNull());
    EXPECT_FALSE(wnd->Ctrl().linkedShown);
    EXPECT_FALSE(wnd->Timers().IsRunning(kTimerLinkedWindow));
}

TEST_F(Windowed, WheelStepsTheValue) {
    wnd->Ctrl().SetRange(0, 100, 1);
    wnd->Ctrl().SetValue(50);
    // A 120 angle delta upward moves one step of 1 on 0..100, so 0.50 becomes 0.51, with code 5 as
    // the only notice.
    QWheelEvent wheel(QPointF(100, 20), wnd->mapToGlobal(QPointF(100, 20)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(wnd.get(), &wheel);
    EXPECT_DOUBLE_EQ(wnd->Ctrl().Fraction(), 0.51);
    EXPECT_EQ(log.codes, (std::vector<int>{5}));
}

}  // namespace
}  // namespace velmora::controls
