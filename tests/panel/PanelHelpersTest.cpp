/*
 * Tests three panel helpers on their own: trimming item right edges that end just past the panel,
 * turning width fractions into pixels for odd inputs, building and parsing drag texts, and reading
 * face, weight and italic from a raw 60-byte log font.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "panel/DragText.h"
#include "panel/PageFont.h"
#include "panel/PanelGeometry.h"

namespace {

using namespace velmora::panel;

TEST(PanelGeometry, RightEdgeCutRule) {
    struct Case {
        int right;
        int width;
        int expected;
    };
    // Edges from the width up to just under 1.2 times it are cut to the width; e.g. 479 is under
    // 480 and becomes 400, while 480 stays.
    const Case cases[] = {
        {400, 400, 400}, {401, 400, 400}, {479, 400, 400},  // just past: cut
        {480, 400, 480}, {520, 400, 520},                   // 1.2 x and beyond: kept
        {300, 400, 300},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CutRightEdge(c.right, c.width), c.expected) << c.right;
    }
}

TEST(PanelGeometry, FractionsThePanelCannotHoldStayInRange) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(FractionToPixels(0.5, 400), 200);
    EXPECT_EQ(FractionToPixels(std::nan(""), 400), 0);
    EXPECT_EQ(FractionToPixels(inf, 400), 0);
    // Huge fractions are expected to be clamped to plus or minus 1,000,000 pixels.
    EXPECT_EQ(FractionToPixels(1.0e30, 400), 1000000);
    EXPECT_EQ(FractionToPixels(-1.0e30, 400), -1000000);
}

TEST(DragText, NamesTheItemAndKeepsTheSource) {
    const std::string text = MakeDragText(42, "[Zerozi:Intro]");
    EXPECT_EQ(text, "[PlexaBtnId:42][Zerozi:Intro]");
    EXPECT_EQ(DragTextItemId(text), 42);
    EXPECT_EQ(DragSourceText(text), "[Zerozi:Intro]");
    EXPECT_EQ(DragTextItemId(""), -989);
}

TEST(PageFont, ReadsFaceWeightAndItalicFromTheLogFont) {
    std::array<std::uint8_t, 60> logFont{};
    // Weight is read little-endian from bytes 16 and 17: 0x02BC is 700.
    logFont[16] = 0xBC;  // 700
    logFont[17] = 0x02;
    // A non-zero byte 20 marks italic.
    logFont[20] = 1;
    const char face[] = "Segoe UI";
    // The face starts at byte 28; its terminating zero is not copied, since the value-initialised
    // array is already zero there.
    std::copy(std::begin(face), std::end(face) - 1, logFont.begin() + 28);
    const velmora::controls::CaptionFont font = FontFromLogFont(logFont);
    EXPECT_EQ(font.faceName, "Segoe UI");
    EXPECT_EQ(font.weight, 700);
    EXPECT_TRUE(font.italic);

    // A face name filling all 32 bytes without its 0 is read no further.
    logFont.fill('A');
    EXPECT_EQ(FontFromLogFont(logFont).faceName, std::string(32, 'A'));
}

}  // namespace
