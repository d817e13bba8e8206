/*
 * Renders one configured slider at a time onto a transparent canvas and checks, through the
 * bounding box of the drawn pixels, that its caption stays wrapped and cut inside the widget's
 * rectangle. Render paints a widget with RenderWidget onto a 400 x 240 image, and InkBounds scans
 * every pixel of it and unites the ones that count as ink. Each test sets the widget's public
 * fields, then calls SetWidgetRect (and SetValue where a value is shown), and only then renders.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <string>

#include "controls/CPngSliderCtrl.h"
#include "controls/WidgetRenderer.h"

namespace velmora::controls {
namespace {

// The canvas is far larger than any widget used here, so text running over a widget's edge still
// lands on the image and is caught by InkBounds.
constexpr int kCanvasW = 400;
constexpr int kCanvasH = 240;

// Untouched pixels keep alpha 0, which InkBounds reads as no ink; p.end() finishes the painting
// before the image is returned.
QImage Render(const CPngSliderCtrl& w) {
    QImage image(kCanvasW, kCanvasH, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    RenderWidget(p, w);
    p.end();
    return image;
}

// The smallest rectangle holding every pixel whose colour is near `color` (any, when 0).
QRect InkBounds(const QImage& image, QRgb color = 0) {
    // An empty QRect united with a 1 x 1 rectangle becomes that rectangle, so the box grows from
    // nothing and stays empty when no pixel matched.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // With a colour given, a pixel must be non-transparent and within 89 of it on each of
            // red, green and blue; against 0xFFFFFFFF that means every channel above 165.
            const bool near = color == 0 ? qAlpha(p) != 0
                                         : qAlpha(p) != 0 && std::abs(qRed(p) - qRed(color)) < 90 &&
                                               std::abs(qGreen(p) - qGreen(color)) < 90 &&
                                               std::abs(qBlue(p) - qBlue(color)) < 90;
            if (near) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

// Captions are laid out in their rectangle: wrapped, and cut at its edges, never running over
// the neighbours.
TEST(Captions, StayInTheirRectangle) {
    // A rotation of -1 stands for an unturned widget, the only value for which the allowed area
    // stays the plain rectangle.
    struct Case {
        const char* what;
        int kind;
        std::string caption;
        float textFraction;
        int textFormat;
        int rotation;
    };
    const Case cases[] = {
        {"button row", 3, "Scene A Scene B Scene C", 0.6f, 37, -1},
        {"popup label", 5, "A label far longer than the label's own rectangle", 0.5f, 36, -1},
        {"one long word", 5, "Supercalifragilisticexpialidocious", 0.7f, 37, -1},
        {"lines", 17, "First line\r\nSecond line\nThird line\nFourth line", 0.6f, 1, -1},
        {"far edge", 5, "Right aligned and longer than its place", 0.5f, 38, -1},
        {"text larger than the widget", 5, "Huge", 40.0f, 37, -1},
        {"rotated", 5, "Turned and longer than its rectangle", 0.5f, 37, 30},
    };
    // 120 x 40 at (140, 100), leaving at least 100 pixels of canvas on every side.
    const QRect widget(140, 100, 120, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPngSliderCtrl w;
        w.style = 1;
        w.kind = c.kind;
        w.caption = c.caption;
        w.faceStyle.textSizeFraction = c.textFraction;
        // Face and thumb get an opaque colour, so the ink box covers everything the widget draws,
        // not only its caption.
        w.faceStyle.color1 = 0xFF203040;
        w.thumbStyle.color1 = 0xFF203040;
        w.textFormat = c.textFormat;
        w.rotation = c.rotation;
        // QRect::right() and bottom() are the last pixel inside, so adding one gives the exclusive
        // (140, 100, 260, 140) that SetWidgetRect takes.
        w.SetWidgetRect(widget.left(), widget.top(), widget.right() + 1, widget.bottom() + 1);
        const QRect ink = InkBounds(Render(w));
        ASSERT_FALSE(ink.isEmpty());
        // One pixel of slack on each side allows for antialiased edges.
        QRect allowed = widget.adjusted(-1, -1, 1, 1);
        if (c.rotation != -1) {
            QTransform turn;
            // QRect::center() of 140..259 and 100..139 is (199, 119), one short of the true centre
            // (200, 120), hence the +1.
            turn.translate(widget.center().x() + 1, widget.center().y() + 1);
            turn.rotate(c.rotation);
            turn.translate(-widget.width() / 2, -widget.height() / 2);
            // The transform maps the rectangle, taken relative to its own centre, to the turned
            // rectangle about (200, 120); mapRect gives its axis-aligned bounding box, which is
            // then rounded outwards.
            allowed = turn.mapRect(QRectF(0, 0, widget.width(), widget.height()))
                          .toAlignedRect()
                          .adjusted(-1, -1, 1, 1);
        }
        EXPECT_TRUE(allowed.contains(ink))
            << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    }
}

TEST(Captions, WrapAtWordsOntoFurtherLines) {
    // "WWWW" fits the 120-pixel width at 20 pixels, "WWWW WWWW" does not.
    CPngSliderCtrl w;
    w.style = 1;
    w.kind = 5;
    w.caption = "WWWW WWWW";
    w.textFormat = 0;  // from the top left
    w.faceStyle.textSizeFraction = 0.2f;
    w.SetWidgetRect(0, 0, 120, 100);
    const QImage image = Render(w);
    // The bands are 0..21 and 24..47 with a gap between them, so the 20-pixel first line alone
    // cannot light both.
    const QRect firstLine = InkBounds(image.copy(0, 0, 120, 22));
    const QRect secondLine = InkBounds(image.copy(0, 24, 120, 24));
    EXPECT_FALSE(firstLine.isEmpty());
    EXPECT_FALSE(secondLine.isEmpty()) << "the second word goes onto a line of its own";
    // The canvas is 400 wide, so an unwrapped "WWWW WWWW" would show ink at x 120 or beyond.
    EXPECT_LT(InkBounds(image).right(), 120);
}

// 3723456 ms is 1 h 2 min 3 s 456 ms. Only pixels near the white caption colour count, so the face
// and thumb do not mask the result.
TEST(Captions, TimeCellDigitsStayInTheirCell) {
    // Milliseconds in three digits at a size wider than their cell: cut at the cell's edge,
    // never drawn into the next cell.
    CPngSliderCtrl w;
    w.style = 1;
    w.kind = 7;
    w.formatCode = 9;
    w.textFormat = 37;
    w.captionColor = 0xFFFFFFFF;
    w.thumbStyle.borderFraction = 0.0f;  // no play mark in the fifth cell
    w.faceStyle.textSizeFraction = 0.6f;
    w.SetWidgetRect(0, 0, 250, 50);  // cells of 50
    w.SetValue(3723456);
    const QImage image = Render(w);
    // The fourth cell, x 150..199, must hold digits, and the fifth, x 200..249, must hold none.
    EXPECT_FALSE(InkBounds(image.copy(150, 0, 50, 50), 0xFFFFFFFF).isEmpty());
    EXPECT_TRUE(InkBounds(image.copy(200, 0, 50, 50), 0xFFFFFFFF).isEmpty());
}

}  // namespace
}  // namespace velmora::controls
