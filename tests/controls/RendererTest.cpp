/*
 * Tests for the slider widget renderer. Each case sets a CPngSliderCtrl's public fields (style,
 * kind, colours, caption, rectangle, range and value), paints it with RenderWidget onto a fully
 * transparent canvas through Render, and checks chosen pixels. CountNear, FlatThumbRow and
 * InkBounds reduce a painted image to a pixel count, a thumb row or the bounds of the ink. Free
 * helpers are checked directly as well: BlendArgb, FillRoundRect, the colour conversions,
 * WidenText and the load counter of the shared ImageCache.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>

#include "SliderTestSupport.h"
#include "controls/CPngSliderCtrl.h"
#include "controls/ImageCache.h"
#include "controls/WidgetRenderer.h"
#include "support/TempDir.h"

namespace velmora::controls {
namespace {

// Untouched pixels keep alpha 0, so comparing a render with a fresh Canvas of the same size proves
// that nothing was painted.
QImage Canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The widget paints at its own rectangle inside a canvas of the given size, so the canvas may be
// larger than the widget, as in the rotation and ink-bounds tests.
QImage Render(const CPngSliderCtrl& w, int width, int height) {
    QImage image = Canvas(width, height);
    QPainter p(&image);
    RenderWidget(p, w);
    return image;
}

class Renderer : public test::DrivenTime {};

TEST_F(Renderer, PushButtonBlendsItsTwoColoursByTheFadeLevel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double fade;
        QRgb expected;
    };
    // Half gives 127.5, shown as 0x80, and a quarter gives 63.75, shown as 0x40. A fade of 2.0 or
    // NaN gives the first colour, the same as 0, not the second colour.
    const Case cases[] = {{0.5, 0xFF808080}, {2.0, 0xFF000000},  {0.0, 0xFF000000},
                          {1.0, 0xFFFFFFFF}, {0.25, 0xFF404040}, {nan, 0xFF000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fade);
        CPngSliderCtrl w;
        w.style = 1;
        w.kind = 3;
        w.thumbStyle.color1 = 0xFF000000;
        w.thumbStyle.color2 = 0xFFFFFFFF;
        w.fadeLevel = c.fade;
        w.SetWidgetRect(0, 0, 100, 40);
        EXPECT_EQ(Render(w, 100, 40).pixel(50, 20), c.expected);
    }
    // Alpha is blended like the colour channels: 0x00 and 0xFF at one half give 0x80 in all four
    // bytes.
    EXPECT_EQ(BlendArgb(0x00000000, 0xFFFFFFFF, 0.5), 0x80808080u);
}

TEST_F(Renderer, PushButtonShowsThePressedColourWhilePressed) {
    CPngSliderCtrl w;
    w.style = 1;
    w.kind = 3;
    w.thumbStyle.color1 = 0xFF102030;
    w.thumbStyle.color2 = 0xFFF0E0D0;
    w.SetWidgetRect(0, 0, 100, 40);
    EXPECT_EQ(Render(w, 100, 40).pixel(50, 20), 0xFF102030u);
    test::Press(w, 50, 20);
    EXPECT_EQ(Render(w, 100, 40).pixel(50, 20), 0xFFF0E0D0u);
    test::Release(w, 50, 20);
    // The flash time set after the release still governs. 200 ms after it the pressed colour
    // stays, and 400 ms after it, past the 300 ms, the first colour is back.
    w.flashTime = 300;
    platform::AdvanceTick(200);
    EXPECT_EQ(Render(w, 100, 40).pixel(50, 20), 0xFFF0E0D0u) << "within the flash time";
    platform::AdvanceTick(200);
    EXPECT_EQ(Render(w, 100, 40).pixel(50, 20), 0xFF102030u);
}

TEST_F(Renderer, PieOfTwoHalvesFillsTwoQuartersFromTwelveOClock) {
    CPngSliderCtrl w;
    w.style = 1;
    w.kind = 10;
    w.faceStyle.color1 = 0xFF000000;
    // Each slice of 50 covers a quarter turn clockwise from twelve, so red and blue fill the right
    // half and the left half keeps the face colour.
    w.caption = "[-[PieV:50](RGB:255,000,000,255)-][-[PieV:50](RGB:000,000,255,255)-]";
    w.SetWidgetRect(0, 0, 200, 200);
    const QImage image = Render(w, 200, 200);
    EXPECT_EQ(image.pixel(150, 50), 0xFFFF0000u) << "first quarter: twelve to three o'clock";
    EXPECT_EQ(image.pixel(150, 150), 0xFF0000FFu) << "second quarter: three to six";
    EXPECT_EQ(image.pixel(50, 150), 0xFF000000u) << "the rest is the face";
    EXPECT_EQ(image.pixel(50, 50), 0xFF000000u);
}

TEST_F(Renderer, PieStopsAtTheFirstMissingOrNegativeNumber) {
    CPngSliderCtrl w;
    w.style = 1;
    w.kind = 10;
    w.faceStyle.color1 = 0xFF000000;
    // The first slice is -1, so drawing stops there and the valid second slice is never reached:
    // both right-hand quarters stay the face colour.
    w.caption = "[-[PieV:-1](RGB:255,000,000,255)-][-[PieV:50](RGB:000,000,255,255)-]";
    w.SetWidgetRect(0, 0, 200, 200);
    const QImage image = Render(w, 200, 200);
    EXPECT_EQ(image.pixel(150, 50), 0xFF000000u);
    EXPECT_EQ(image.pixel(150, 150), 0xFF000000u);
}

// Pixels of `image` in columns [x0, x1) that are close to `color`.
int CountNear(const QImage& image, int x0, int x1, QRgb color) {
    // A pixel counts only when every channel is within 39 of the colour and alpha exceeds 200, so
    // faint antialiased edges are ignored. The column range is clipped to the image.
    int n = 0;
    for (int x = std::max(0, x0); x < std::min(image.width(), x1); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(color)) < 40 && std::abs(qGreen(p) - qGreen(color)) < 40 &&
                std::abs(qBlue(p) - qBlue(color)) < 40 && qAlpha(p) > 200) {
                ++n;
            }
        }
    }
    return n;
}

TEST_F(Renderer, SevenSegmentShowsEmptyLeadingDigitsAsGhosts) {
    CPngSliderCtrl w;
    w.style = 1;
    w.kind = 7;
    w.textFormat = 600;
    w.formatCode = 6;
    w.captionColor = 0xFFFF0000;
    w.SetWidgetRect(0, 0, 480, 120);
    w.SetValue(62000);
    const QImage image = Render(w, 480, 120);
    // "t0:t1:t2": eight cells 30 px apart (0.75 x 480 / 12), the string centred; pens of
    // 120 / 40 = 3 px leave each digit 30 - 4 x 3 = 18 px wide after a 2-pen margin.
    const double advance = 30.0;
    // (480 - 240) / 2 = 120 centres the eight cells, and the 6 px (two pens of 3 px) skip the
    // margin, so cell 0's digit starts at x 126. Each cell is then sampled from 3 px before that
    // start for 24 px, from 123 to 147 for cell 0.
    const double x0 = (480 - 8 * advance) / 2.0 + 6.0;
    auto cell = [&](int i, QRgb color) {
        const int left = static_cast<int>(x0 + i * advance) - 3;
        return CountNear(image, left, left + 24, color);
    };
    const QRgb lit = 0xFFFF0000;
    const QRgb ghost = 0xFF323232;
    // Cells 0, 3 and 6 are the leading digits of the three groups. They are empty, so they hold no
    // lit pixels, yet their unlit segments are drawn in the grey ghost colour.
    for (int blank : {0, 3, 6}) {
        SCOPED_TRACE(blank);
        EXPECT_EQ(cell(blank, lit), 0);
        EXPECT_GT(cell(blank, ghost), 0);
    }
    for (int digit : {1, 4, 7}) {
        SCOPED_TRACE(digit);
        EXPECT_GT(cell(digit, lit), 0);
    }
    EXPECT_GT(cell(2, lit), 0) << "the colon";
}

TEST_F(Renderer, RoundRectRadiusIsLimitedToHalfTheHeight) {
    QImage image = Canvas(200, 30);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // A radius of 40 is cut to 15, half of the 30 px height. The corner pixel (1, 1) then
        // falls outside the arc, while (15, 1), (1, 15) and (185, 1) lie inside the shape.
        FillRoundRect(p, 0xFFFFFFFF, 40, 0, 0, 200, 30);
    }
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    EXPECT_EQ(image.pixel(15, 1), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(1, 15), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(100, 15), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(185, 1), 0xFFFFFFFFu);

    QImage plain = Canvas(40, 20);
    {
        QPainter p(&plain);
        FillRoundRect(p, 0xFF00FF00, 0, 0, 0, 40, 20);
    }
    EXPECT_EQ(plain.pixel(0, 0), 0xFF00FF00u) << "radius 0 is a plain rectangle";
}

TEST_F(Renderer, KeyboardKeyIsDrawnOnlyForItsCaption) {
    CPngSliderCtrl w;
    w.style = 1;
    w.kind = 333;
    w.caption = "Enter";
    w.SetWidgetRect(0, 0, 200, 60);
    // With caption "Enter" kind 333 paints nothing at all; with "KeyBoard" it paints something.
    const QImage blank = Render(w, 200, 60);
    EXPECT_EQ(blank, Canvas(200, 60));
    w.caption = "KeyBoard";
    EXPECT_NE(Render(w, 200, 60), Canvas(200, 60));
}

TEST_F(Renderer, LevelBarFillsTheValuePart) {
    CPngSliderCtrl w;
    w.style = 1;
    w.kind = 8;
    w.thumbStyle.color1 = 0xFF111111;
    w.thumbStyle.color2 = 0xFF22CC22;
    w.SetWidgetRect(0, 0, 200, 40);
    w.SetValue(50);
    const QImage h = Render(w, 200, 40);
    // Horizontal bars fill from the left, so at value 50 the fill colour shows at x 50 and the
    // track colour at x 150.
    EXPECT_EQ(h.pixel(50, 20), 0xFF22CC22u);
    EXPECT_EQ(h.pixel(150, 20), 0xFF111111u);

    w.SetWidgetRect(0, 0, 40, 200);
    w.SetValue(25);
    const QImage v = Render(w, 40, 200);
    EXPECT_EQ(v.pixel(20, 190), 0xFF22CC22u) << "vertical bars grow from the bottom";
    EXPECT_EQ(v.pixel(20, 100), 0xFF111111u);
}

TEST_F(Renderer, RotationTurnsAboutTheCentreOfTheGivenRectangle) {
    CPngSliderCtrl w;
    w.style = 1;
    w.kind = 6;
    w.faceStyle.color1 = 0xFFFFFFFF;
    w.rotation = 90;
    // The rectangle spans 50..150 by 50..70 about (100, 60). Turned a quarter, it spans x 90..110
    // and y 10..110, so points on the old long axis become empty and points above and below become
    // filled.
    w.SetWidgetRect(50, 50, 150, 70);  // 100 x 20 about (100, 60), standing upright
    const QImage image = Render(w, 200, 200);
    EXPECT_EQ(image.pixel(100, 20), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(100, 100), 0xFFFFFFFFu);
    EXPECT_EQ(qAlpha(image.pixel(60, 60)), 0);
    EXPECT_EQ(qAlpha(image.pixel(140, 60)), 0);
}

TEST_F(Renderer, StrangeValuesPaintNothingHarmful) {
    const double inf = std::numeric_limits<double>::infinity();
    // The first render of each kind only has to survive infinite radius, fade, ratio, value and
    // pie values. After the rectangle is emptied, the canvas must stay untouched.
    for (int kind : {0, 1, 3, 4, 7, 8, 10, 12, 13, 14, 15, 16}) {
        SCOPED_TRACE(kind);
        CPngSliderCtrl w;
        w.style = 1;
        w.kind = kind;
        w.padRadius = inf;
        w.fadeLevel = -inf;
        w.thumbRatio = inf;
        w.caption = "[-[PieV:1e308](RGB:255,000,000,255)-]";
        w.SetWidgetRect(0, 0, 120, 60);
        w.SetValue(1e300);
        Render(w, 120, 60);
        w.SetWidgetRect(0, 0, 0, 0);  // an empty widget paints nothing
        EXPECT_EQ(Render(w, 10, 10), Canvas(10, 10));
    }
}

TEST_F(Renderer, ColourConversions) {
    // The low byte is red: 0x00112233 gives red 0x33, green 0x22 and blue 0x11, with alpha forced
    // to 0xFF.
    EXPECT_EQ(ColorRefToArgb(0x000000FF), 0xFFFF0000u);
    EXPECT_EQ(ColorRefToArgb(0x00112233), 0xFF332211u);
    // "(RGB:255,000,000,128)" is parsed as red, green, blue, alpha from the high byte down.
    EXPECT_EQ(RgbaTagToArgb(0xFF000080), 0x80FF0000u);
    // The byte 0x80 becomes the euro sign, not a control character, and 0xE9 becomes é. Bytes are
    // therefore widened through a code page that maps 0x80 to U+20AC.
    EXPECT_EQ(WidenText("\x80"
                        "A\xE9")
                  .toStdU16String(),
              std::u16string(u"\u20ACA\u00E9"));
}

TEST_F(Renderer, PicturesAreReadOnceAndDrawnFromMemory) {
    test::TempDir dir;
    const std::string path = (dir / "face.png").string();
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(QColor(0, 128, 255));
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));

    CPngSliderCtrl w;
    w.style = 1;
    w.kind = 18;
    w.faceStyle.borderFraction = 0.0f;
    w.stateImages[0] = path;
    w.SetWidgetRect(0, 0, 100, 50);
    // The cache is shared by the whole process, so loads are counted relative to this baseline.
    // Three renders, one after a resize, load the file once.
    const int before = ImageCache::Shared().LoadCount();
    // With borderFraction 0 no border covers the centre, so it shows the picture's colour (0, 128,
    // 255) exactly.
    EXPECT_EQ(Render(w, 100, 50).pixel(50, 25), 0xFF0080FFu);
    Render(w, 100, 50);
    w.SetWidgetRect(0, 0, 80, 40);
    Render(w, 100, 50);
    EXPECT_EQ(ImageCache::Shared().LoadCount(), before + 1);

    w.stateImages[0] = (dir / "missing.png").string();
    Render(w, 100, 50);
    Render(w, 100, 50);
    EXPECT_EQ(ImageCache::Shared().LoadCount(), before + 2) << "a missing file is asked once";
}

TEST_F(Renderer, FlatStylesShowTrackAndThumb) {
    CPngSliderCtrl w;
    w.style = 2;
    w.kind = 8;
    w.SetWidgetRect(0, 0, 200, 40);
    w.SetRange(0, 100, 1);
    w.SetValue(80);
    const QImage image = Render(w, 200, 40);
    // Style 2 paints fixed flat colours: the track at the corner and the thumb, 8 px wide, at its
    // centre.
    EXPECT_EQ(image.pixel(5, 5), 0xFF787878u);
    const BoxF thumb = w.Geometry().thumbRect;
    EXPECT_EQ(thumb.w, 8);
    EXPECT_EQ(image.pixel(static_cast<int>(thumb.CenterX()), 5), 0xFF464646u);
}

TEST_F(Renderer, FadersAndTogglesDrawTheirBackgroundPicture) {
    test::TempDir dir;
    const std::string path = (dir / "back.png").string();
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(QColor(0, 192, 128));
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        CPngSliderCtrl w;
        w.style = 1;
        w.kind = kind;
        // On a 40 px tall widget the band covers y 16..24 and the thumb y 10..30. Row 3 lies
        // outside both, so only the background picture can show there.
        w.faceStyle.sizeFraction = 0.2f;   // a band from y 16 to 24
        w.thumbStyle.sizeFraction = 0.5f;  // a thumb from y 10 to 30
        w.backgroundImage = path;
        w.SetWidgetRect(0, 0, 200, 40);
        w.SetValue(100);
        EXPECT_EQ(Render(w, 200, 40).pixel(100, 3), 0xFF00C080u);
    }
}

// The centre row of the thumb of a flat widget, found by its colour along column `x`.
double FlatThumbRow(const QImage& image, int x) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Matching is exact, so only unblended pixels in the default flat thumb colour count
        // toward the average row.
        if (image.pixel(x, y) == FlatColors{}.thumb) {
            sum += y;
            ++n;
        }
    }
    // -1 means no thumb pixel in the column; callers assert against it before using the row.
    return n > 0 ? sum / n : -1.0;
}

TEST_F(Renderer, FlatVerticalWidgetsShowHigherValuesHigherAsTheFadersDo) {
    struct Case {
        int kind;
        int style;
        double min;
        double max;
        double value;
        bool inUpperHalf;
    };
    // Reversed ranges such as 100..0 are included: for each kind, the higher value still sits in
    // the upper half.
    const Case cases[] = {
        {8, 2, 0, 100, 80, true},  {8, 2, 0, 100, 20, false}, {8, 2, 100, 0, 80, true},
        {0, 0, 100, 0, 80, true},  {0, 0, 100, 0, 5, false},  {0, 0, 0, 100, 90, true},
        {0, 0, 0, 100, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " style " << c.style << " range "
                                          << c.min << ".." << c.max << " value " << c.value);
        CPngSliderCtrl w;
        w.style = c.style;
        w.kind = c.kind;
        w.thumbRatio = 0.5;
        w.faceStyle.textSizeFraction = 0.05f;  // the value's text stays small and central
        w.SetWidgetRect(0, 0, 40, 200);
        ASSERT_TRUE(w.Vertical());
        w.SetRange(c.min, c.max, 1);
        w.SetValue(c.value);
        // Column 3 is near the left edge, away from the small centred text, so the text does not
        // hide the thumb's colour.
        const double row = FlatThumbRow(Render(w, 40, 200), 3);
        ASSERT_GE(row, 0.0);
        EXPECT_EQ(row < 100.0, c.inUpperHalf) << "thumb centred on row " << row;
    }
}

// The smallest rectangle holding every pixel that was painted.
QRect InkBounds(const QImage& image) {
    // A default QRect is empty, and uniting it with a pixel yields that pixel, so the bounds start
    // at the first inked pixel.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

TEST_F(Renderer, HugeStyleFractionsPaintWithinTheWidget) {
    const float fractions[] = {1e30f, std::numeric_limits<float>::max(), -1e30f};
    for (int kind : {4, 12, 13, 14}) {
        for (float fraction : fractions) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " fractions " << fraction);
            CPngSliderCtrl w;
            w.style = 1;
            w.kind = kind;
            for (WidgetStyle* style : {&w.faceStyle, &w.thumbStyle}) {
                style->sizeFraction = fraction;
                style->borderFraction = fraction;
                style->cornerFraction = fraction;
                style->textSizeFraction = fraction;
                style->border = 0xFFFFFFFF;
            }
            w.SetWidgetRect(100, 60, 220, 120);
            w.SetValue(40);
            // The widget covers x 100..219 and y 60..119. The allowed box adds one pixel on each
            // side for antialiasing.
            const QRect ink = InkBounds(Render(w, 320, 180));
            // Sizes of 0 paint nothing, which is within the widget too.
            EXPECT_TRUE(ink.isEmpty() || QRect(99, 59, 122, 62).contains(ink))
                << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
        }
    }
}

}  // namespace
}  // namespace velmora::controls
