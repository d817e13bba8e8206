/*
 * Checks the figures SetWidgetRect derives from the widget rectangle and the style fractions: face
 * and thumb boxes, corner radii, border widths, the track the thumb's centre travels, step zones
 * and font height, plus the thumb position that SetFraction sets on that track. Most expected
 * numbers are worked by hand in the comments beside them. Later tests feed huge, negative and
 * non-finite fractions and enormous rectangles and require every box to stay inside the widget and
 * every size to stay within bounds, and check that a flat thumb of an upright widget stands higher
 * for a higher value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "SliderTestSupport.h"
#include "controls/CPngSliderCtrl.h"
#include "controls/SliderLayout.h"

namespace velmora::controls {
namespace {

class Layout : public test::DrivenTime {};

TEST_F(Layout, HorizontalFaderFigures) {
    CPngSliderCtrl w;
    // Face at half the height and thumb at 0.8 of it.
    w.faceStyle.sizeFraction = 0.5f;
    w.thumbStyle.sizeFraction = 0.8f;
    w.SetWidgetRect(10, 20, 250, 60);  // 240 x 40
    const SliderGeometry& g = w.Geometry();
    EXPECT_FALSE(w.Vertical());
    // A 20-high face centred in a 40-high widget starts at y 20 + 10 = 30.
    test::ExpectBox(g.faceRect, BoxF{10, 30, 240, 20});
    EXPECT_EQ(w.faceStyle.cornerRadius, 10);  // corner fraction 1 x face height / 2
    EXPECT_EQ(w.faceStyle.borderWidth, 2);    // 20 x 0.2 / 2
    EXPECT_EQ(w.thumbStyle.borderWidth, 4);   // 0.2 x 40 / 2
    // The thumb is 0.8 x 40 = 32 high, centred at y 24, and 64 wide.
    test::ExpectBox(g.thumbBox, BoxF{10, 24, 64, 32});
    EXPECT_EQ(w.thumbStyle.cornerRadius, 16);
    // The travel leaves half of thumbRatio x H at both ends.
    EXPECT_EQ(g.trackOrigin, (PointF{50, 20}));
    // The track runs from 10 + 40 = 50 over 240 - 80 = 160 px.
    EXPECT_EQ(g.trackLength, (PointF{160, 40}));
    EXPECT_EQ(w.font.heightTenths, 160);  // trunc(40 x 0.4) x 10

    w.SetFraction(0.5);
    test::ExpectBox(g.thumbRect, BoxF{98, 24, 64, 32});  // 50 + 80 - 32
    w.SetFraction(1.7);
    // SetFraction clamps to 1.0, which puts the thumb at 50 + 160 - 32 = 178.
    EXPECT_DOUBLE_EQ(w.Fraction(), 1.0);
    EXPECT_EQ(g.thumbRect.x, 178);
}

TEST_F(Layout, VerticalFaderAndToggleSubRange) {
    CPngSliderCtrl w;
    w.SetWidgetRect(0, 0, 40, 240);
    EXPECT_TRUE(w.Vertical());
    // A widget taller than wide is vertical; the track runs along y from 40 over 160 px.
    EXPECT_EQ(w.Geometry().trackOrigin, (PointF{0, 40}));
    EXPECT_EQ(w.Geometry().trackLength, (PointF{40, 160}));
    w.SetFraction(0.25);
    EXPECT_EQ(w.Geometry().thumbRect.y, 40);  // 40 + 160 x 0.25 - 80 / 2

    CPngSliderCtrl toggle;
    toggle.kind = 1;
    toggle.subRangeStart = 0.25;
    toggle.subRangeEnd = 0.75;
    toggle.SetWidgetRect(0, 0, 240, 40);  // track 160 from x = 40
    // The sub-range 0.25..0.75 of a track from 40 over 160 gives an origin of 40 + 0.25 x 160 = 80
    // and a length of 0.5 x 160 = 80.
    EXPECT_EQ(toggle.Geometry().trackOrigin.x, 80);
    EXPECT_EQ(toggle.Geometry().trackLength.x, 80);
    // A toggle's thumb sits at the mirrored place: value 0 on the right.
    toggle.SetFraction(0.0);
    // Fraction 0 puts the thumb's centre at the far end, 80 + 80, less half the 80-wide thumb.
    EXPECT_EQ(toggle.Geometry().thumbRect.x, 80 + 80 - 40);
}

TEST_F(Layout, StepZonesAtBothEnds) {
    CPngSliderCtrl w;
    w.showStepZones = true;
    w.SetWidgetRect(0, 0, 300, 40);
    const SliderGeometry& g = w.Geometry();
    // Each zone is a square as wide as the widget is high.
    EXPECT_EQ(g.stepZoneSize, 40);
    EXPECT_EQ(g.stepZone1, (BoxF{0, 0, 40, 40}));
    EXPECT_EQ(g.stepZone2, (BoxF{260, 0, 40, 40}));
    EXPECT_EQ(g.trackOrigin.x, 80);   // zone + thumbRatio x H / 2
    EXPECT_EQ(g.trackLength.x, 140);  // 300 - 80 - 80

    CPngSliderCtrl flat;
    flat.style = 2;
    flat.showStepZones = true;
    flat.SetWidgetRect(0, 0, 300, 40);
    // Style 2 ignores showStepZones, and its flat thumb leaves only a small margin at the ends.
    EXPECT_EQ(flat.Geometry().stepZoneSize, 0) << "style 2 has no step zones";
    EXPECT_EQ(flat.Geometry().trackOrigin.x, 4);  // H / 5 / 2
}

TEST_F(Layout, SquareFacesAndTheHorizontalPie) {
    // These kinds get the largest centred square, 100 x 100 in 200 x 100.
    for (int kind : {4, 10, 12, 13, 14, 15, 16}) {
        SCOPED_TRACE(kind);
        CPngSliderCtrl w;
        w.kind = kind;
        w.SetWidgetRect(0, 0, 200, 100);
        EXPECT_EQ(w.Geometry().faceRect, (BoxF{50, 0, 100, 100}));
    }
    CPngSliderCtrl button;
    button.kind = 3;
    button.SetWidgetRect(0, 0, 200, 100);
    // A button face fills the whole rectangle.
    EXPECT_EQ(button.Geometry().faceRect, (BoxF{0, 0, 200, 100}));

    // A pie lies horizontal even when tall, and its font is smaller.
    CPngSliderCtrl pie;
    pie.kind = 10;
    pie.SetWidgetRect(0, 0, 100, 200);
    EXPECT_FALSE(pie.Vertical());
    // The square is centred vertically in the tall 100 x 200 rectangle.
    EXPECT_EQ(pie.Geometry().faceRect, (BoxF{0, 50, 100, 100}));
    EXPECT_EQ(pie.font.heightTenths, 80 * 4);
}

TEST_F(Layout, RotatedWidgetIsCentredOnTheOrigin) {
    CPngSliderCtrl w;
    w.rotation = 30;
    w.SetWidgetRect(100, 200, 201, 251);  // 101 x 51
    EXPECT_EQ(w.Geometry().givenRect, (IntRect{100, 200, 201, 251}));
    // A rotated widget keeps the given rectangle and lays out a 101 x 51 one about the origin, the
    // odd pixel going to the right and bottom.
    EXPECT_EQ(w.Geometry().rect, (IntRect{-50, -25, 51, 26}));
}

// Every combination of six shapes and five extreme fractions, applied to all style fractions and
// to the sub-range as -f..f, must keep the face, thumb box and thumb rectangle inside the widget,
// radii within 0..cross, borders within 0..cross/2 and the font within 0..H x 10 tenths, where
// cross is the widget's size across its travel.
TEST_F(Layout, StrangeStyleFractionsKeepEveryFigureWithinTheWidget) {
    const float fractions[] = {1e30f, std::numeric_limits<float>::max(), -1e30f,
                               std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
    struct Shape {
        IntRect rect;
        int kind;
        int rotation;
    };
    const Shape shapes[] = {
        {{0, 0, 240, 40}, 0, -1},  {{0, 0, 40, 240}, 0, -1},   {{10, 10, 130, 70}, 13, -1},
        {{0, 0, 120, 60}, 14, 45}, {{0, 0, 100, 200}, 10, -1}, {{0, 0, 300, 40}, 1, -1},
    };
    for (const Shape& shape : shapes) {
        for (float fraction : fractions) {
            SCOPED_TRACE(::testing::Message()
                         << "kind " << shape.kind << " fractions " << fraction);
            CPngSliderCtrl w;
            w.style = 1;
            w.kind = shape.kind;
            w.rotation = shape.rotation;
            w.showStepZones = true;
            w.subRangeStart = -fraction;
            w.subRangeEnd = fraction;
            for (WidgetStyle* style : {&w.faceStyle, &w.thumbStyle}) {
                style->sizeFraction = fraction;
                style->borderFraction = fraction;
                style->cornerFraction = fraction;
                style->textSizeFraction = fraction;
            }
            w.SetWidgetRect(shape.rect.left, shape.rect.top, shape.rect.right, shape.rect.bottom);
            w.SetFraction(1.0);
            const SliderGeometry& g = w.Geometry();
            const double W = g.rect.Width();
            const double H = g.rect.Height();
            auto inside = [&g](const BoxF& box) {
                return box.w >= 0 && box.h >= 0 && box.x >= g.rect.left && box.y >= g.rect.top &&
                       box.x + box.w <= g.rect.right && box.y + box.h <= g.rect.bottom;
            };
            EXPECT_TRUE(inside(g.faceRect));
            EXPECT_TRUE(inside(g.thumbBox));
            EXPECT_TRUE(inside(g.thumbRect));
            const double cross = w.Vertical() ? W : H;
            for (const WidgetStyle& style : {w.faceStyle, w.thumbStyle}) {
                EXPECT_GE(style.cornerRadius, 0);
                EXPECT_LE(style.cornerRadius, cross);
                EXPECT_GE(style.borderWidth, 0);
                EXPECT_LE(style.borderWidth, cross / 2);
            }
            EXPECT_GE(w.font.heightTenths, 0);
            EXPECT_LE(w.font.heightTenths, H * 10);
        }
    }
}

TEST_F(Layout, FontHeightOfAVeryTallWidgetDoesNotWrap) {
    CPngSliderCtrl w;
    w.faceStyle.textSizeFraction = 1e30f;
    w.SetWidgetRect(0, 0, 40, 400);
    // The fraction 1e30 is cut to the widget's 400 px height, 4000 tenths.
    EXPECT_EQ(w.font.heightTenths, 4000) << "the text is at most as tall as the widget";
    w.faceStyle.textSizeFraction = 0.5f;
    // Half of a 4e9 px height in tenths overflows 32 bits, so the font height stops at the largest
    // int32 rather than wrapping.
    w.SetWidgetRect(0, -2'000'000'000, 10, 2'000'000'000);
    EXPECT_EQ(w.font.heightTenths, std::numeric_limits<std::int32_t>::max());
}

TEST_F(Layout, FlatThumbOfAVerticalWidgetStandsHigherForHigherValues) {
    struct Case {
        double min;
        double max;
        double value;
        double fromTop;  // share of the travel above the thumb's centre
    };
    const Case cases[] = {
        {0, 100, 100, 0.0}, {0, 100, 0, 1.0},   {0, 100, 25, 0.75},
        {100, 0, 100, 0.0}, {100, 0, 25, 0.75}, {-50, 50, 0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max << " at " << c.value);
        CPngSliderCtrl w;
        w.style = 2;
        w.kind = 8;
        // Thumb 80 high, so its top is the centre's y less 40.
        w.SetWidgetRect(0, 0, 40, 240);  // travel 160 from y 40, thumb 80 high
        w.SetRange(c.min, c.max, 1);
        w.SetValue(c.value);
        const BoxF thumb = FlatThumbBox(w.Geometry(), w.ValueState());
        // A falling range 100..0 still puts value 100 on top, and 0 in -50..50 sits in the middle,
        // 0.5 of the way down.
        EXPECT_DOUBLE_EQ(thumb.y, 40 + 160 * c.fromTop - 40);
        EXPECT_EQ(thumb.h, 80);
    }
    // Horizontal widgets keep the thumb where the value model put it.
    CPngSliderCtrl h;
    h.style = 2;
    h.kind = 8;
    h.SetWidgetRect(0, 0, 200, 40);
    h.SetRange(0, 100, 1);
    h.SetValue(30);
    // For a horizontal widget FlatThumbBox returns thumbRect unchanged.
    EXPECT_EQ(FlatThumbBox(h.Geometry(), h.ValueState()), h.Geometry().thumbRect);
}

}  // namespace
}  // namespace velmora::controls
