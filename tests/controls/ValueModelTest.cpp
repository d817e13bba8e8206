/*
 * Checks the slider's value model: how a set value is clamped into the range in either order of
 * bounds and mapped to a fraction, how SetRange derives the fraction step, that non-finite input
 * is ignored, how kind, enabled and visible change what a set value does, and the hold-off that
 * drops values set soon after a drag. Every test runs on the driven tick from DrivenTime, so
 * AdvanceTick alone decides how much time the widget sees pass between calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SliderTestSupport.h"
#include "controls/CPngSliderCtrl.h"

namespace velmora::controls {
namespace {

using test::DrivenTime;

// One row per case: the bounds exactly as passed to SetRange, the reversed flag and style, the
// value set, and the Value and Fraction expected afterwards.
struct RangeCase {
    const char* name;
    double min;
    double max;
    bool reversed;
    int style;
    bool vertical;  // laid out tall
    double set;
    double value;
    double fraction;
};

class ValueModel : public DrivenTime {};

TEST_F(ValueModel, ClampsIntoEitherOrderOfBoundsAndMapsToFraction) {
    // With bounds given as 100, 0 the fraction is measured from the first bound: 25 gives (25 -
    // 100) / (0 - 100) = 0.75, and 150 clamps to 100, giving 0. The reversed flag flips a
    // horizontal layout the same way, but the rows expect no flip when laid out tall or in style
    // 2.
    const RangeCase cases[] = {
        {"above range", 0, 100, false, 1, false, 150, 100, 1.0},
        {"above reversed bounds", 100, 0, false, 1, false, 150, 100, 0.0},
        {"below reversed bounds", 100, 0, false, 1, false, -5, 0, 1.0},
        {"inside", 0, 100, false, 1, false, 25, 25, 0.25},
        {"inside reversed bounds", 100, 0, false, 1, false, 25, 25, 0.75},
        {"horizontal reversal", 0, 100, true, 1, false, 25, 25, 0.75},
        {"no reversal when vertical", 0, 100, true, 1, true, 25, 25, 0.25},
        {"no reversal in style 2", 0, 100, true, 2, false, 25, 25, 0.25},
        {"negative range", -50, 50, false, 1, false, 0, 0, 0.5},
        {"empty range", 10, 10, false, 1, false, 30, 10, 0.0},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh widget per row, so no value, range or flag carries over from the row before.
        CPngSliderCtrl w;
        w.style = c.style;
        w.reversed = c.reversed;
        if (c.vertical) {
            w.SetWidgetRect(0, 0, 40, 200);
        } else {
            w.SetWidgetRect(0, 0, 200, 40);
        }
        w.SetRange(c.min, c.max, 1.0);
        w.SetValue(c.set);
        EXPECT_DOUBLE_EQ(w.Value(), c.value);
        EXPECT_DOUBLE_EQ(w.Fraction(), c.fraction);
    }
}

TEST_F(ValueModel, SetRangeDerivesTheSteps) {
    CPngSliderCtrl w;
    // The fraction step is the step over the range width: 0.1 / 100 = 0.001 and 5 / 100 = 0.05;
    // FractionalStep is true for the 0.1 step and false for 5.
    w.SetRange(0, 100, 0.1);
    EXPECT_DOUBLE_EQ(w.FractionStep(), 0.001);
    EXPECT_TRUE(w.FractionalStep());
    w.SetRange(0, 100, 5);
    EXPECT_DOUBLE_EQ(w.FractionStep(), 0.05);
    EXPECT_FALSE(w.FractionalStep());
    // A zero step over a range beyond 1 becomes one part of the range.
    w.SetRange(0, 200, 0);
    EXPECT_DOUBLE_EQ(w.Step(), 1.0 / 200.0);
    // An empty range keeps the previous fraction step instead of dividing by zero.
    w.SetRange(5, 5, 1);
    EXPECT_DOUBLE_EQ(w.FractionStep(), 0.05);
}

// Each bad value goes through every setter after a good value of 40 on the range 0..100; none of
// them may move the value, the 0.4 fraction or the bounds, or leave the thumb rect non-finite.
TEST_F(ValueModel, NonFiniteInputNeverReachesTheModel) {
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (double v : bad) {
        CPngSliderCtrl w;
        w.SetWidgetRect(0, 0, 200, 40);
        w.SetValue(40);
        w.SetValue(v);
        w.SetFraction(v);
        w.SetRange(v, 100, 1);
        w.SetRange(0, 100, v);
        w.SetPadPosition(v, 50);
        EXPECT_DOUBLE_EQ(w.Value(), 40);
        EXPECT_DOUBLE_EQ(w.Fraction(), 0.4);
        EXPECT_DOUBLE_EQ(w.MinValue(), 0);
        EXPECT_DOUBLE_EQ(w.MaxValue(), 100);
        EXPECT_TRUE(std::isfinite(w.Geometry().thumbRect.x));
    }
}

TEST_F(ValueModel, KindRules) {
    {
        SCOPED_TRACE("kind 1 toggles to one end at half the range");
        CPngSliderCtrl w;
        w.kind = 1;
        // The default range ends at 100, as these expectations show: 51 lies above the half and
        // jumps to 100, while 50 itself drops to 0.
        w.SetValue(51);
        EXPECT_DOUBLE_EQ(w.Value(), 100);
        w.SetValue(50);
        EXPECT_DOUBLE_EQ(w.Value(), 0);
    }
    {
        SCOPED_TRACE("kind 13 keeps any value, a time in milliseconds");
        CPngSliderCtrl w;
        w.kind = 13;
        w.SetValue(16510000);
        EXPECT_DOUBLE_EQ(w.Value(), 16510000);
        // The time is kept as given, but the fraction stays 0 rather than being mapped from it.
        EXPECT_DOUBLE_EQ(w.Fraction(), 0.0);
    }
    {
        SCOPED_TRACE("kind 4 stores the value only");
        CPngSliderCtrl w;
        w.kind = 4;
        w.SetValue(80);
        EXPECT_DOUBLE_EQ(w.Value(), 80);
        EXPECT_DOUBLE_EQ(w.Fraction(), 0.0);
    }
    {
        SCOPED_TRACE("kind 14 takes no value");
        CPngSliderCtrl w;
        w.kind = 14;
        w.SetValue(80);
        EXPECT_DOUBLE_EQ(w.Value(), 0);
    }
    {
        SCOPED_TRACE("disabled and hidden widgets take no value");
        CPngSliderCtrl w;
        w.enabled = false;
        w.SetValue(80);
        EXPECT_DOUBLE_EQ(w.Value(), 0);
        w.enabled = true;
        w.visible = false;
        w.SetValue(80);
        EXPECT_DOUBLE_EQ(w.Value(), 0);
    }
    {
        SCOPED_TRACE("kind 7 counts milliseconds even after a small range was set");
        CPngSliderCtrl w;
        w.kind = 7;
        w.SetValue(0);
        w.SetRange(0, 100, 0.1);
        // 3723000 is far past the 0..100 range set just before, yet it is kept without clamping.
        w.SetValue(3723000);
        EXPECT_DOUBLE_EQ(w.Value(), 3723000);
    }
}

TEST_F(ValueModel, ServerValuesWaitHalfASecondAfterTheLastDrag) {
    CPngSliderCtrl w;
    w.SetWidgetRect(0, 0, 280, 40);  // track 200 px from x = 40
    w.SetValue(50);
    // The track runs from x 40 to 240, so x 140 is its middle and matches the value 50. The
    // hold-off counts from the drag to 150, the last move: 200 ms after it a set is ignored, 600
    // ms after it a set lands.
    test::Press(w, 140, 20);
    test::Drag(w, 150, 20);
    platform::AdvanceTick(200);
    w.SetValue(10);
    EXPECT_NE(w.Value(), 10) << "a value 200 ms after the last move is dropped";
    platform::AdvanceTick(400);
    w.SetValue(10);
    EXPECT_DOUBLE_EQ(w.Value(), 10) << "a value 600 ms after it is applied";
}

TEST_F(ValueModel, ToggleIgnoresTheHoldOff) {
    CPngSliderCtrl w;
    w.kind = 1;
    w.SetWidgetRect(0, 0, 200, 40);
    test::Press(w, 100, 20);
    test::Drag(w, 120, 20);
    // Right after a drag, well inside the half second, kind 1 still takes the value.
    w.SetValue(100);
    EXPECT_DOUBLE_EQ(w.Value(), 100);
}

}  // namespace
}  // namespace velmora::controls
