/*
 * Builds the paint dialog's fixed template once and, from any client size, works out where the
 * canvas, the slot row, the palette cells and the thickness slider go. Template134 fills a
 * function-local static on its first call and hands out that one object after it.
 * LayOutPaintDialog reads the template's placeholders through At and derives every resizable
 * rectangle from the canvas placeholder's left and top and the thumbnail's size.
 */
#include "draw/PaintLayout.h"

namespace velmora::draw {

// An id with no placeholder gives an empty QRect, so a lookup never inserts into the map or
// throws.
QRect PaintTemplate::At(int id) const {
    const auto it = placeholders.find(id);
    return it != placeholders.end() ? it->second : QRect();
}

const PaintTemplate& Template134() {
    // The lambda runs only on the first call; every later call returns the same template.
    static const PaintTemplate kTemplate = [] {
        using namespace paint;
        PaintTemplate t;
        t.clientSize = QSize(1000, 660);
        auto& p = t.placeholders;
        // The tool column, x 10..190.
        p[kCurveMode] = QRect(10, 10, 56, 44);
        p[kShapeMode] = QRect(72, 10, 56, 44);
        p[kSelectMode] = QRect(134, 10, 56, 44);
        p[kIndicator] = QRect(10, 60, 180, 28);
        p[kPalette] = QRect(10, 94, 180, 90);
        p[kThickness] = QRect(10, 208, 180, 28);
        p[kResolution] = QRect(10, 262, 180, 28);
        p[kBackOpacity] = QRect(10, 316, 180, 28);
        p[kTransparentCheck] = QRect(10, 350, 180, 22);
        p[kLoad] = QRect(10, 398, 180, 28);
        p[kSpeed] = QRect(10, 452, 180, 28);
        p[kClear] = QRect(10, 490, 85, 34);
        p[kSave] = QRect(105, 490, 85, 34);
        p[kSaveTo] = QRect(10, 530, 180, 34);
        p[kPlay] = QRect(10, 570, 85, 34);
        p[kStop] = QRect(105, 570, 85, 34);
        // The canvas and the slot row, right of the column.
        p[kCanvas] = QRect(200, 10, 790, 586);
        p[kThumbnail] = QRect(200, 606, 44, 44);
        // Each label is 18 pixels tall and ends 2 pixels above its slider: Thickness at top 208
        // gets a label at top 188.
        for (const int slider : {kThickness, kResolution, kBackOpacity, kLoad, kSpeed}) {
            const QRect r = p[slider];
            t.sliderLabels[slider] = QRect(r.left(), r.top() - 20, r.width(), 18);
        }
        return t;
    }();
    return kTemplate;
}

PaintLayout LayOutPaintDialog(const PaintTemplate& layout, const QSize& client) {
    using namespace paint;
    PaintLayout out;
    const QRect canvasPlace = layout.At(kCanvas);
    const QSize thumb = layout.At(kThumbnail).size();
    // The canvas placeholder's top (10) doubles as the margin m around the canvas and the slot
    // row.
    const int m = canvasPlace.top();
    // At the first size, 1000 x 660 with 44-pixel thumbnails, canvasBottom is 660 - 44 - 20 = 596,
    // so the canvas runs from (200, 10) to (989, 595), exactly the 790 x 586 placeholder; the max
    // keeps its bottom from rising above its top on a very short client.
    const int canvasBottom = client.height() - thumb.height() - 2 * m;
    out.canvas = QRect(QPoint(canvasPlace.left(), m),
                       QPoint(client.width() - m - 1, std::max(m, canvasBottom - 1)));
    // At 660 high this gives 606, the thumbnail placeholder's top, leaving m between the canvas
    // and the row.
    const int slotTop = client.height() - m - thumb.height();
    // Slot i starts at canvas left + i x (44 + 5) at the first size, so slot 15 starts at 935.
    for (int i = 0; i < kSlotButtons; ++i) {
        out.slotRects[static_cast<std::size_t>(i)] =
            QRect(QPoint(out.canvas.left() + i * (thumb.width() + m / 2), slotTop), thumb);
    }
    const QRect palette = layout.At(kPalette);
    constexpr int kColumns = 6;
    constexpr int kRows = 3;
    for (int i = 0; i < kColorCount; ++i) {
        const int row = i / kColumns;
        const int column = i % kColumns;
        // Multiplying before dividing spreads the remainder, so cells abut with no gaps; with the
        // 180 x 90 palette every cell is 30 x 30, and cell 7 (row 1, column 1) spans x 40..69 and
        // y 124..153.
        const int left = palette.left() + palette.width() * column / kColumns;
        const int right = palette.left() + palette.width() * (column + 1) / kColumns;
        const int top = palette.top() + palette.height() * row / kRows;
        const int bottom = palette.top() + palette.height() * (row + 1) / kRows;
        // The corners are inclusive, so the right and bottom edges are pulled in by one to keep
        // neighbouring cells from overlapping.
        out.palette[static_cast<std::size_t>(i)] =
            QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    }
    // The thickness slider keeps its placeholder rectangle whatever the client size.
    out.thickness = layout.At(kThickness);
    return out;
}

}  // namespace velmora::draw
