#include <gtest/gtest.h>

#include "SliderTestSupport.h"
#include "controls/CPngSliderCtrl.h"

namespace velmora {
namespace {

class Layout : public test::DrivenTime {};

TEST_F(Layout, HorizontalFaderFigures) {
    CPngSliderCtrl w;
    w.faceStyle.sizeFraction = 0.5f;
    w.thumbStyle.sizeFraction = 0.8f;
    w.SetWidgetRect(10, 20, 250, 60);  // 240 x 40
    const SliderGeometry& g = w.Geometry();
    EXPECT_FALSE(w.Vertical());
    test::ExpectBox(g.faceRect, BoxF{10, 30, 240, 20});
    EXPECT_EQ(w.faceStyle.cornerRadius, 10);  // corner fraction 1 x face height / 2
    EXPECT_EQ(w.faceStyle.borderWidth, 2);    // 20 x 0.2 / 2
    EXPECT_EQ(w.thumbStyle.borderWidth, 4);   // 0.2 x 40 / 2
    test::ExpectBox(g.thumbBox, BoxF{10, 24, 64, 32});
    EXPECT_EQ(w.thumbStyle.cornerRadius, 16);
    // The travel leaves half of thumbRatio x H at both ends.
    EXPECT_EQ(g.trackOrigin, (PointF{50, 20}));
    EXPECT_EQ(g.trackLength, (PointF{160, 40}));
    EXPECT_EQ(w.font.heightTenths, 160);  // trunc(40 x 0.4) x 10

    w.SetFraction(0.5);
    test::ExpectBox(g.thumbRect, BoxF{98, 24, 64, 32});  // 50 + 80 - 32
    w.SetFraction(1.7);
    EXPECT_DOUBLE_EQ(w.Fraction(), 1.0);
    EXPECT_EQ(g.thumbRect.x, 178);
}

TEST_F(Layout, VerticalFaderAndToggleSubRange) {
    CPngSliderCtrl w;
    w.SetWidgetRect(0, 0, 40, 240);
    EXPECT_TRUE(w.Vertical());
    EXPECT_EQ(w.Geometry().trackOrigin, (PointF{0, 40}));
    EXPECT_EQ(w.Geometry().trackLength, (PointF{40, 160}));
    w.SetFraction(0.25);
    EXPECT_EQ(w.Geometry().thumbRect.y, 40);  // 40 + 160 x 0.25 - 80 / 2

    CPngSliderCtrl toggle;
    toggle.kind = 1;
    toggle.subRangeStart = 0.25;
    toggle.subRangeEnd = 0.75;
    toggle.SetWidgetRect(0, 0, 240, 40);  // track 160 from x = 40
    EXPECT_EQ(toggle.Geometry().trackOrigin.x, 80);
    EXPECT_EQ(toggle.Geometry().trackLength.x, 80);
    // A toggle's thumb sits at the mirrored place: value 0 on the right.
    toggle.SetFraction(0.0);
    EXPECT_EQ(toggle.Geometry().thumbRect.x, 80 + 80 - 40);
}

TEST_F(Layout, StepZonesAtBothEnds) {
    CPngSliderCtrl w;
    w.showStepZones = true;
    w.SetWidgetRect(0, 0, 300, 40);
    const SliderGeometry& g = w.Geometry();
    EXPECT_EQ(g.stepZoneSize, 40);
    EXPECT_EQ(g.stepZone1, (BoxF{0, 0, 40, 40}));
    EXPECT_EQ(g.stepZone2, (BoxF{260, 0, 40, 40}));
    EXPECT_EQ(g.trackOrigin.x, 80);   // zone + thumbRatio x H / 2
    EXPECT_EQ(g.trackLength.x, 140);  // 300 - 80 - 80

    CPngSliderCtrl flat;
    flat.style = 2;
    flat.showStepZones = true;
    flat.SetWidgetRect(0, 0, 300, 40);
    EXPECT_EQ(flat.Geometry().stepZoneSize, 0) << "style 2 has no step zones";
    EXPECT_EQ(flat.Geometry().trackOrigin.x, 4);  // H / 5 / 2
}

TEST_F(Layout, SquareFacesAndTheHorizontalPie) {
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
    EXPECT_EQ(button.Geometry().faceRect, (BoxF{0, 0, 200, 100}));

    // A pie lies horizontal even when tall, and its font is smaller.
    CPngSliderCtrl pie;
    pie.kind = 10;
    pie.SetWidgetRect(0, 0, 100, 200);
    EXPECT_FALSE(pie.Vertical());
    EXPECT_EQ(pie.Geometry().faceRect, (BoxF{0, 50, 100, 100}));
    EXPECT_EQ(pie.font.heightTenths, 80 * 4);
}

TEST_F(Layout, RotatedWidgetIsCentredOnTheOrigin) {
    CPngSliderCtrl w;
    w.rotation = 30;
    w.SetWidgetRect(100, 200, 201, 251);  // 101 x 51
    EXPECT_EQ(w.Geometry().givenRect, (IntRect{100, 200, 201, 251}));
    EXPECT_EQ(w.Geometry().rect, (IntRect{-50, -25, 51, 26}));
}

}  // namespace
}  // namespace velmora
