/*
 * Checks the free helpers behind the time display, the knob and the picture strip by calling them
 * directly with worked inputs, without building any widget. The clock helpers split a duration in
 * milliseconds into fields and join it back, turn it into seven-segment text with blanked
 * positions, map an x position to a field and change a field by a drag; the knob helpers turn a
 * pointer offset into an angle and refuse jumps across the bottom; the picture helpers parse a set
 * of file names and scroll and hit-test it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "controls/ClockFields.h"
#include "controls/PictureList.h"
#include "controls/PointerAngle.h"

namespace velmora::controls {
namespace {

TEST(ClockFields, SplitAndJoin) {
    // 3723000 = 3600000 + 2 x 60000 + 3 x 1000.
    const ClockSplit t = SplitDuration(3723000);
    EXPECT_EQ(t.hours, 1);
    EXPECT_EQ(t.minutes, 2);
    EXPECT_EQ(t.seconds, 3);
    EXPECT_EQ(t.milliseconds, 0);
    // 16510456 = 4 x 3600000 + 35 x 60000 + 10 x 1000 + 456.
    const ClockSplit u = SplitDuration(16510456);
    EXPECT_EQ(u.hours, 4);
    EXPECT_EQ(u.minutes, 35);
    EXPECT_EQ(u.seconds, 10);
    EXPECT_EQ(u.milliseconds, 456);
    EXPECT_DOUBLE_EQ(JoinDuration(4, 35, 10, 456), 16510456);
    // Negative, NaN and infinite durations all split into fields that sum to zero.
    for (double bad : {-5.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        const ClockSplit z = SplitDuration(bad);
        EXPECT_EQ(z.hours + z.minutes + z.seconds + z.milliseconds, 0);
    }
}

// In the expected text 't' marks a blanked digit position, one that SevenSegmentBits lights no
// segment for.
TEST(ClockFields, SevenSegmentTextBlanksEveryLeadingZero) {
    struct Case {
        int code;
        double ms;
        const char* text;
    };
    // 62000 ms is 0 h 1 min 2 s: the leading digit of each pair is blanked, the units digit shows
    // even when zero, and inner zeros as in "10:10:10" stay.
    const Case cases[] = {
        {6, 62000, "t0:t1:t2"},
        {6, 3723000, "t1:t2:t3"},
        {6, 36000000 + 600000 + 10000, "10:10:10"},
        {3, 5000, "t5"},  // the short formats end before the later positions
        {4, 62000, "t1:t2"},
        {5, 3723000, "t1:t2"},
        {7, 62000, "t0:t1:t2.t"},
        {8, 62050, "t0:t1:t2.t5"},
        {9, 62005, "t0:t1:t2.tt5"},
        {9, 62105, "t0:t1:t2.105"},
        {2, 62005, "t0:t1:t2.tt5"},  // codes outside 3..9 show everything
        {200, 62005, "t0:t1:t2.tt5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(SevenSegmentText(c.code, c.ms), c.text);
    }
    // Hours beyond two digits lengthen the text; it is never cut or overrun.
    EXPECT_EQ(SevenSegmentText(6, 360000000.0), "100:00:00");
}

TEST(ClockFields, SegmentsFieldsAndDrags) {
    EXPECT_EQ(SevenSegmentBits('8'), 0xFE);
    EXPECT_EQ(SevenSegmentBits('t'), 0);
    EXPECT_EQ(SevenSegmentBits('-'), 0x02);
    // A display 250 wide has five fields of 50; x beyond its right end stays on the last field, 4.
    EXPECT_EQ(ClockFieldAt(0, 0, 250), 0);
    EXPECT_EQ(ClockFieldAt(249, 0, 250), 4);
    EXPECT_EQ(ClockFieldAt(500, 0, 250), 4);
    EXPECT_EQ(ClockFieldAt(10, 0, 0), 4) << "an empty display selects nothing";
    // Dragging far enough pins each field at an end of its range: 24 hours, 59 minutes, 999
    // milliseconds, or 0.
    EXPECT_EQ(DragClockField(0, 20, -200), 24);
    EXPECT_EQ(DragClockField(1, 30, -200), 59);
    EXPECT_EQ(DragClockField(3, 500, -2000), 999);
    EXPECT_EQ(DragClockField(2, 5, 100), 0);
}

TEST(PointerAngle, CountsFromBelowAgainstTheClock) {
    struct Case {
        double dx;
        double dy;
        double angle;
    };
    // The angle, in degrees, is 0 straight below (dy positive is down), 90 to the right, 180 above
    // and 270 to the left.
    const Case cases[] = {{0, 1, 0},    {1, 0, 90}, {0, -1, 180},
                          {-1, 0, 270}, {1, 1, 45}, {-1, 1, 315}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        const auto angle = PointerAngle(c.dx, c.dy);
        ASSERT_TRUE(angle.has_value());
        EXPECT_NEAR(*angle, c.angle, 1e-9);
    }
    EXPECT_FALSE(PointerAngle(0, 0).has_value());
    EXPECT_FALSE(PointerAngle(std::numeric_limits<double>::quiet_NaN(), 1).has_value());
    // From 0.1 to 0.9 and from 0.8 to 0.2 are refused, while a move of 0.4 from 0.5 is accepted.
    EXPECT_FALSE(KnobAcceptsJump(0.1, 0.9));
    EXPECT_FALSE(KnobAcceptsJump(0.8, 0.2));
    EXPECT_TRUE(KnobAcceptsJump(0.5, 0.9));
}

TEST(PictureList, ParsesTheSetAndItsKind) {
    // Entries are split at '|', ';' and line breaks, spaces are trimmed and empty entries dropped;
    // the kind comes from the second argument unless the text starts with a "[PicKind:n]" head, as
    // in the next case.
    PictureList list = ParsePictureSet(" C:\\p\\a.png | b.png;;c.png\r\n", 15);
    EXPECT_EQ(list.kind, 15);
    EXPECT_EQ(list.files, (std::vector<std::string>{"C:\\p\\a.png", "b.png", "c.png"}));
    list = ParsePictureSet("[PicKind:16]|a.png", 15);
    EXPECT_EQ(list.kind, 16);
    EXPECT_EQ(list.files, (std::vector<std::string>{"a.png"}));
    list.scrollAtPress = 0;
    // The set holds one picture, so even a large scroll stays at 0.
    ScrollPictures(list, 500, 50);
    EXPECT_EQ(list.scroll, 0) << "scrolling stops at the last picture";
    EXPECT_EQ(PictureAt(list, 10, 0, 50), 0);
    // With cells of 50, x 60 falls in the second cell, past the only picture, giving -1.
    EXPECT_EQ(PictureAt(list, 60, 0, 50), -1);
}

}  // namespace
}  // namespace velmora::controls
