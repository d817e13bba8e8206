/*
 * Drives single CPngSliderCtrl widgets with mouse messages through the test helpers (Press, Drag,
 * Release, Hover and Hosted) and checks the value, the interaction state and the notification
 * codes that NotifyLog records. Time moves only through platform::AdvanceTick or DriveTick,
 * because the widget holds back drag notices that come too close together and ignores a press that
 * follows an accepted one too soon; tests therefore advance by 600 before pressing again. The
 * plain fader sets the baseline, and each other kind (toggle, lamp, time display, knob, pad,
 * picture strip) and the rotated widget are checked where they behave differently.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SliderTestSupport.h"
#include "controls/CPngSliderCtrl.h"
#include "controls/SliderLayout.h"

namespace velmora::controls {
namespace {

using test::Drag;
using test::Hosted;
using test::Hover;
using test::NotifyLog;
using test::Press;
using test::Release;

// A hosted fader 280 x 40: its thumb travels 200 px from x = 40.
class HostedFader : public test::DrivenTime {
protected:
    void SetUp() override {
        DrivenTime::SetUp();
        // The log is attached before the widget is set up, so every notice from then on is
        // recorded.
        log.Attach(w);
        w.style = 1;
        w.SetWidgetRect(0, 0, 280, 40);
        // With the default range 0..100, value 50 puts the thumb's centre at x 40 + 0.5 x 200 =
        // 140.
        w.SetValue(50);
    }
    CPngSliderCtrl w;
    NotifyLog log;
};

TEST_F(HostedFader, DragRaisesTheFractionByTheDistanceOverTheTrack) {
    // Pressing on the thumb's centre grabs it without a jump.
    EXPECT_TRUE(Press(w, 140, 20));
    platform::AdvanceTick(50);
    Drag(w, 190, 20);
    // 50 px over a 200 px track raises the fraction by 0.25, from 0.5 to 0.75.
    EXPECT_DOUBLE_EQ(w.Fraction(), 0.75);
    EXPECT_DOUBLE_EQ(w.Value(), 75);
    EXPECT_TRUE(Release(w, 190, 20));
    // WithoutHover drops hover reports, leaving the press code, one change notice and the release
    // code.
    EXPECT_EQ(log.WithoutHover(), (std::vector<int>{0x201, 1, 0x202}));
    EXPECT_FALSE(w.Interaction().pressed);
    EXPECT_FALSE(w.Interaction().hasPressPoint);
}

// An upright flat widget is operated where it is drawn: its thumb (and what reacts to the
// pointer) stands higher for a higher value, and dragging it up raises the value.
class HostedFlat : public test::DrivenTime {};

TEST_F(HostedFlat, UprightFlatWidgetsFollowThePointerAsTheyAreDrawn) {
    const struct {
        double min, max;
        double valueAfterDragUp;
    } cases[] = {
        {0, 100, 75},  // rising range: up is more
        {100, 0, 75},  // falling range: the value model already puts the higher value on top
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max);
        CPngSliderCtrl w;
        w.style = 0;
        // Both ranges give value 50 at the middle; 40 px up over the 160 px travel is a quarter,
        // so both end at 75.
        w.SetWidgetRect(0, 0, 40, 240);  // travel 160 from y 40
        w.SetRange(c.min, c.max, 1);
        w.SetValue(50);
        const BoxF drawn = FlatThumbBox(w.Geometry(), w.ValueState());
        // The area that reacts to the pointer starts where the thumb is drawn.
        EXPECT_EQ(w.Geometry().hitRect.y, drawn.y);
        const double y = drawn.y + drawn.h / 2;
        EXPECT_TRUE(Press(w, 20, y));
        platform::AdvanceTick(50);
        Drag(w, 20, y - 40);
        Release(w, 20, y - 40);
        EXPECT_DOUBLE_EQ(w.Value(), c.valueAfterDragUp);
        // A smaller y is higher on screen, so the thumb moved up.
        EXPECT_LT(FlatThumbBox(w.Geometry(), w.ValueState()).y, drawn.y);
    }
}

TEST_F(HostedFader, QuickDragDeliversItsLastValueBeforeTheRelease) {
    Press(w, 140, 20);
    platform::AdvanceTick(10);
    // The first move after the press is reported straight away; later moves within 40 ms of the
    // last report are held back.
    Drag(w, 150, 20);  // first move: notified
    platform::AdvanceTick(10);
    Drag(w, 160, 20);  // 10 ms later: held back
    platform::AdvanceTick(10);
    Drag(w, 170, 20);  // still within 40 ms
    Release(w, 170, 20);
    // The held-back value is reported once before the release code, so the log ends with two
    // change notices; 30 px over 200 gives 65.
    EXPECT_EQ(log.WithoutHover(), (std::vector<int>{0x201, 1, 1, 0x202}));
    EXPECT_DOUBLE_EQ(w.Value(), 65);

    // Moves more than 40 ms apart are each notified; nothing is left for the release.
    log.codes.clear();
    // 600 ms clear the half-second rule so the next press counts.
    platform::AdvanceTick(600);
    Press(w, 140, 20);
    for (int x : {150, 160}) {
        // 41 ms between moves is past the 40 ms limit, so each move is reported and nothing is
        // held back.
        platform::AdvanceTick(41);
        Drag(w, x, 20);
    }
    Release(w, 160, 20);
    EXPECT_EQ(log.WithoutHover(), (std::vector<int>{0x201, 1, 1, 0x202}));
}

TEST_F(HostedFader, SecondPressWithinHalfASecondIsIgnoredEntirely) {
    Press(w, 140, 20);
    Release(w, 140, 20);
    platform::AdvanceTick(300);
    Press(w, 140, 20);
    Release(w, 140, 20);
    // The press 300 ms after the first, and its release, leave no trace.
    EXPECT_EQ(log.codes, (std::vector<int>{0x201, 0x202}));
    platform::AdvanceTick(200);
    // 300 + 200 = 500 ms after the first press: a press counts again, so the window runs from the
    // accepted press, not the ignored one.
    Press(w, 140, 20);
    EXPECT_EQ(log.Count(0x201), 2);
}

TEST_F(HostedFader, WheelStepsOrRequests) {
    // Step 1 over 0..100 makes one wheel notch a fraction of 0.01.
    w.SetRange(0, 100, 1);
    w.SetValue(50);
    // (0, 0) is the widget's corner and still counts as inside it.
    EXPECT_TRUE(Hosted(w, MouseMessage::kWheel, 0, 0, false, 120)) << "edges count";
    EXPECT_DOUBLE_EQ(w.Fraction(), 0.51);
    Hosted(w, MouseMessage::kWheel, 100, 20, false, -120);
    EXPECT_DOUBLE_EQ(w.Fraction(), 0.50);
    // Each local step reports code 5.
    EXPECT_EQ(log.codes, (std::vector<int>{5, 5}));

    log.codes.clear();
    w.stepsLocal = false;
    Hosted(w, MouseMessage::kWheel, 100, 20, false, 120);
    Hosted(w, MouseMessage::kWheel, 100, 20, false, -120);
    // With stepsLocal false, a notch up reports 6 and a notch down 7 instead of moving.
    EXPECT_EQ(log.codes, (std::vector<int>{6, 7}));
    EXPECT_DOUBLE_EQ(w.Value(), 50) << "requests never change the value";

    log.codes.clear();
    // x 281 is past the 280-wide widget.
    Hosted(w, MouseMessage::kWheel, 281, 20, false, 120);
    EXPECT_TRUE(log.codes.empty()) << "outside the widget";
}

TEST_F(HostedFader, HoverReportsAndClearsOnLeaving) {
    EXPECT_TRUE(Hover(w, 100, 20));
    EXPECT_TRUE(w.Interaction().hover);
    // Hover reports code 3 at least once.
    EXPECT_GE(log.Count(3), 1);
    EXPECT_TRUE(Hover(w, 400, 20)) << "leaving repaints";
    EXPECT_FALSE(w.Interaction().hover);
    Hover(w, 410, 20);
    EXPECT_FALSE(Hover(w, 420, 20)) << "moves elsewhere soon stop asking for repaints";
}

TEST_F(HostedFader, DisabledOrHiddenWidgetsDoNotReact) {
    w.enabled = false;
    Press(w, 140, 20);
    Drag(w, 190, 20);
    Release(w, 190, 20);
    w.enabled = true;
    w.visible = false;
    // Advancing 600 makes sure the half-second rule is not why the hidden widget ignores the
    // press.
    platform::AdvanceTick(600);
    Press(w, 140, 20);
    Hosted(w, MouseMessage::kWheel, 100, 20, false, 120);
    EXPECT_TRUE(log.codes.empty());
    EXPECT_DOUBLE_EQ(w.Value(), 50);
}

TEST_F(HostedFader, ADragStartedElsewhereDoesNotReportThisWidget) {
    // Drags without a press on this widget neither move it nor report a change.
    Drag(w, 100, 20);
    Drag(w, 120, 20);
    EXPECT_EQ(log.Count(1), 0);
    EXPECT_DOUBLE_EQ(w.Value(), 50);
}

struct StepCase {
    const char* name;
    bool stepsLocal;
    int x;
    std::vector<int> codes;
    double fraction;
};

// A 300 x 40 widget has 40 px step zones at both ends; step 10 over 0..100 moves the fraction by
// 0.1 per press. A local step reports 1 before the press code, a request reports 9 or 8 and leaves
// the value, and a press on the track only reports 0x201.
TEST(HostedStepZones, PressesInTheZonesStepOrRequest) {
    const StepCase cases[] = {
        {"zone 1 steps down", true, 20, {1, 0x201}, 0.4},
        {"zone 2 steps up", true, 280, {1, 0x201}, 0.6},
        {"zone 1 request", false, 20, {9, 0x201}, 0.5},
        {"zone 2 request", false, 280, {8, 0x201}, 0.5},
        {"on the track", true, 150, {0x201}, 0.5},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The test has no DrivenTime fixture, so it sets the tick itself for every case and hands
        // the clock back with ReleaseTick at the end.
        platform::DriveTick(5'000'000);
        CPngSliderCtrl w;
        NotifyLog log;
        log.Attach(w);
        w.style = 1;
        w.showStepZones = true;
        w.stepsLocal = c.stepsLocal;
        w.SetWidgetRect(0, 0, 300, 40);
        w.SetRange(0, 100, 10);
        w.SetValue(50);
        Press(w, c.x, 20);
        EXPECT_EQ(log.codes, c.codes);
        EXPECT_NEAR(w.Fraction(), c.fraction, 1e-9);
    }
    platform::ReleaseTick();
}

class HostedKinds : public test::DrivenTime {};

// A toggle's release moves it to one end: from 30 to 100, from 50 to 0. Only the release code is
// reported, never a press notice.
TEST_F(HostedKinds, ToggleActsAtReleaseWithoutAPressNotice) {
    for (double start : {30.0, 50.0}) {
        CPngSliderCtrl w;
        NotifyLog log;
        log.Attach(w);
        w.kind = 1;
        w.SetWidgetRect(0, 0, 200, 40);
        w.SetRange(0, 100, 0.1);
        // SetValue only stores the ends of a toggle; the middle comes from the track.
        w.SetFraction(start / 100.0);
        w.ValueFromFraction();
        platform::AdvanceTick(600);
        Press(w, 100, 20);
        Release(w, 100, 20);
        EXPECT_DOUBLE_EQ(w.Value(), start == 30.0 ? 100.0 : 0.0);
        EXPECT_EQ(log.codes, (std::vector<int>{0x202}));
    }
}

// Kind 2 reports nothing for a press and release.
TEST_F(HostedKinds, LampIgnoresPresses) {
    CPngSliderCtrl w;
    NotifyLog log;
    log.Attach(w);
    w.kind = 2;
    w.SetWidgetRect(0, 0, 100, 40);
    Press(w, 50, 20);
    Release(w, 50, 20);
    EXPECT_TRUE(log.codes.empty());
}

TEST_F(HostedKinds, TimeDisplayFieldsAreEditedByDragging) {
    CPngSliderCtrl w;
    NotifyLog log;
    log.Attach(w);
    w.kind = 7;
    w.SetWidgetRect(0, 0, 250, 50);
    w.SetValue(3723000);  // 01:02:03
    // The display has five fields of 50; pressing the last one reports a change together with the
    // press.
    Press(w, 240, 25);    // far right fifth: field 4
    EXPECT_EQ(log.codes, (std::vector<int>{0x201, 1}));
    ASSERT_TRUE(w.clock.has_value());
    EXPECT_EQ(w.clock->selectedField, 4);
    Release(w, 240, 25);

    log.codes.clear();
    platform::AdvanceTick(600);
    Press(w, 75, 25);  // minutes
    EXPECT_EQ(w.clock->selectedField, 1);
    EXPECT_EQ(log.codes, (std::vector<int>{0x201}));
    // 100 px right adds 30 minutes, so 1:02:03 becomes 1:32:03.
    Drag(w, 175, 25);  // 100 px right: +30 minutes
    EXPECT_DOUBLE_EQ(w.Value(), ((1 * 60 + 32) * 60 + 3) * 1000.0);
    // A drag far to the left stops the minutes at 0 instead of borrowing from the hours.
    Drag(w, -300, 25);  // far left: minutes stop at 0
    EXPECT_DOUBLE_EQ(w.Value(), ((1 * 60 + 0) * 60 + 3) * 1000.0);
    Release(w, -300, 25);
    EXPECT_EQ(log.Count(1), 0) << "clock drags report at release";
}

// The knob's centre is (50, 50), and pressing at (50, 90) is straight below it, fraction 0.
TEST_F(HostedKinds, KnobFollowsTheAngleButNeverJumpsAcrossTheBottom) {
    CPngSliderCtrl w;
    NotifyLog log;
    log.Attach(w);
    w.kind = 4;
    w.SetWidgetRect(0, 0, 100, 100);
    Press(w, 50, 90);
    // (90, 50) is 90 degrees round from the bottom, a quarter of 360, so 0.25; (50, 10) is 180, so
    // 0.5.
    Drag(w, 90, 50);  // right of the centre: a quarter turn from the bottom
    EXPECT_DOUBLE_EQ(w.Fraction(), 0.25);
    Drag(w, 50, 10);
    EXPECT_DOUBLE_EQ(w.Fraction(), 0.5);
    Drag(w, 50, 50);  // the exact centre has no angle
    EXPECT_DOUBLE_EQ(w.Fraction(), 0.5);
    Drag(w, 45, 90);  // just left of the bottom: about 0.99
    EXPECT_GT(w.Fraction(), 0.9);
    // From about 0.98 to about 0.02 crosses the bottom, a jump that KnobAcceptsJump refuses, so
    // the fraction stays high.
    Drag(w, 55, 90);  // just right of it: would jump to about 0.01
    EXPECT_GT(w.Fraction(), 0.9);
    EXPECT_GE(log.Count(1), 3);
}

TEST_F(HostedKinds, PadSpringsBackToItsCentre) {
    CPngSliderCtrl w;
    w.kind = 14;
    w.springBack = true;
    w.SetWidgetRect(0, 0, 100, 100);
    Press(w, 50, 60);
    Drag(w, 80, 50);
    // The radius is the distance from the centre (50, 50) to (80, 50).
    EXPECT_DOUBLE_EQ(w.padRadius, 30);
    EXPECT_DOUBLE_EQ(w.padX, 80);
    EXPECT_DOUBLE_EQ(w.padY, 50);
    Release(w, 80, 50);
    // On release, springBack returns the pad to its centre with radius 0.
    EXPECT_DOUBLE_EQ(w.padRadius, 0);
    EXPECT_DOUBLE_EQ(w.padX, 50);
}

TEST_F(HostedKinds, PictureStripAcceptsAnEnlargedAreaAndSelectsOnTap) {
    CPngSliderCtrl w;
    NotifyLog log;
    log.Attach(w);
    w.kind = 15;
    w.pictureList = ParsePictureSet("a.png|b.png;c.png\nd.png", 15);
    ASSERT_EQ(w.pictureList->files.size(), 4u);
    w.SetWidgetRect(0, 0, 300, 60);
    // The strip takes presses up to a third of its width, 100 px, left of its edge, so x -50 still
    // counts.
    Press(w, -50, 30);  // a third of the width more on the left
    EXPECT_EQ(log.Count(0x201), 1);
    Release(w, -50, 30);
    platform::AdvanceTick(600);
    // Cells are 60 wide, the strip's height, so x 70 is in the second cell, index 1; the 2 px move
    // before the release still counts as a tap.
    Press(w, 70, 30);  // second picture (cells as wide as the strip is high)
    Release(w, 72, 31);
    EXPECT_EQ(w.pictureList->selected, 1);
}

TEST_F(HostedKinds, RotatedWidgetTakesPointsInItsOwnFrame) {
    CPngSliderCtrl w;
    NotifyLog log;
    log.Attach(w);
    w.rotation = 90;
    // Turned 90 degrees about (200, 120), the 200 x 40 widget covers x 180..220 and y 20..220.
    w.SetWidgetRect(100, 100, 300, 140);  // turned upright about (200, 120)
    Press(w, 280, 120);                   // where the unturned widget was, now outside it
    EXPECT_EQ(log.Count(0x201), 0);
    platform::AdvanceTick(600);
    Press(w, 200, 200);  // 80 px below the centre: inside the turned widget
    EXPECT_EQ(log.Count(0x201), 1);
    // The point 80 px below the centre lies along the widget's own length: (80, 0) in its frame.
    const PointF p = w.ToWidgetFrame(200, 200);
    EXPECT_NEAR(p.x, 80, 1e-9);
    EXPECT_NEAR(p.y, 0, 1e-9);
}

}  // namespace
}  // namespace velmora::controls
