// The time display (kind 7): cells of numbers, or seven-segment digits.
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cstdio>

#include "controls/ClockFields.h"
#include "controls/RenderParts.h"
#include "controls/WidgetRenderer.h"

namespace velmora::controls::render {

namespace {

// A press opens a window of 1000 ms and a release a window of 2000 ms in which the selected field
// is highlighted; both are measured against the frame's time.
constexpr std::uint64_t kEditAfterPressMs = 1000;
constexpr std::uint64_t kEditAfterReleaseMs = 2000;

// Both spans are checked independently, and either one is enough. For example, with a press at
// 5000 and a release at 4500, a frame at 6200 is past the press span (1200 > 1000) but inside the
// release span (1700 <= 2000). Checking now >= when first keeps a stamp later than now out of the
// window and stops the unsigned subtraction from wrapping.
bool InEditWindow(const Frame& f) {
    const SliderInteraction& in = f.w.Interaction();
    auto within = [&f](const std::optional<std::uint64_t>& when, std::uint64_t span) {
        return when && f.now >= *when && f.now - *when <= span;
    };
    return within(in.lastPressTime, kEditAfterPressMs) ||
           within(in.lastReleaseTime, kEditAfterReleaseMs);
}

void PaintCells(Frame& f, const ClockRecord& clock, const ClockFormat& format) {
    const CPngSliderCtrl& w = f.w;
    const ClockSplit t = SplitDuration(w.Value());
    const double cell = f.rect.width() / 5.0;
    int fractionOfSecond = t.milliseconds;
    // Format 7 cuts milliseconds to tenths and 8 to hundredths, so 745 ms shows as 07 or 74. Other
    // codes keep raw milliseconds, which %02d prints with three digits when above 99.
    if (format.code == 7) {
        fractionOfSecond /= 100;
    } else if (format.code == 8) {
        fractionOfSecond /= 10;
    }
    const int fields[4] = {t.hours, t.minutes, t.seconds, fractionOfSecond};
    const bool editing = InEditWindow(f);
    // Cell 4 has no number, so clamping to 3 keeps fields[i] in range.
    const int lastNumberCell = std::min(format.lastCell, 3);
    for (int i = format.firstCell; i <= lastNumberCell; ++i) {
        const QRectF box(f.rect.x() + i * cell, f.rect.y(), cell, f.rect.height());
        char text[16];
        std::snprintf(text, sizeof text, "%02d", fields[i]);
        // A field is highlighted, with an outline and red text, only while the edit window is open
        // and it is the clock's selected field.
        const bool selected = editing && clock.selectedField == i;
        if (selected) {
            DrawRoundRectOutline(f.p, QPen(ArgbColor(0xFFB4B4B4), 1.5), 0.0,
                                 box.adjusted(1.5, 1.5, -1.5, -1.5));
        }
        DrawCaption(f.p, w, text, box, selected ? 0xFFFF0000u : w.captionColor, 37);
        // A separator follows every number cell but the last one shown: ':' after hours and
        // minutes, '.' after seconds. Its 20-wide box is centred on the cell border, so it
        // straddles both cells.
        if (i < format.lastCell && i < 3) {
            const double border = box.right();
            const QRectF sep(border - 10.0, box.y(), 20.0, box.height());
            DrawCaption(f.p, w, i == 2 ? "." : ":", sep, w.captionColor, 37);
        }
    }
    // The play mark appears only when the format reaches cell 4 and the thumb style's
    // borderFraction is positive.
    if (format.lastCell >= 4 && w.thumbStyle.borderFraction > 0.0f) {
        // The play mark of the fifth cell.
        const QRectF box(f.rect.x() + 4 * cell, f.rect.y(), cell, f.rect.height());
        // A right-pointing triangle half as tall as the cell's smaller side, with its back at -0.4
        // and its tip at +0.5 of that size from the centre.
        const double size = std::min(box.width(), box.height()) * 0.5;
        const QPointF c = box.center();
        QPainterPath mark;
        mark.moveTo(c.x() - size * 0.4, c.y() - size / 2);
        mark.lineTo(c.x() + size * 0.5, c.y());
        mark.lineTo(c.x() - size * 0.4, c.y() + size / 2);
        mark.closeSubpath();
        const bool active = w.Interaction().pressed && clock.selectedField == 4;
        f.p.fillPath(mark, ArgbColor(active ? w.thumbStyle.color2 : w.thumbStyle.color1));
    }
}

// One stroke of a digit, with the bit of the SevenSegmentBits mask that lights it.
struct Segment {
    std::uint8_t bit;
    QPointF a;
    QPointF b;
};

// Each character takes one advance, a twelfth of three quarters of the width, and the whole string
// is centred horizontally.
void PaintSevenSegment(Frame& f, const ClockRecord& clock, const ClockFormat& format) {
    const CPngSliderCtrl& w = f.w;
    const std::string text = SevenSegmentText(format.code, w.Value());
    if (text.empty()) {
        return;
    }
    const double advance = f.rect.width() * 0.75 / 12.0;
    // Thickness follows the height, kept thin enough to leave the digit its shape.
    const double pen = std::clamp(f.rect.height() / 40.0, 1.0, std::max(1.0, advance / 8.0));
    // Each advance keeps four pens of spacing. For example, width 480 and height 80 give advance
    // 30, pen 2, digitWidth 22 and digitHeight min(64, 41.8) = 41.8.
    const double digitWidth = advance - 4.0 * pen;
    const double digitHeight = std::min(f.rect.height() * 0.8, digitWidth * 1.9);
    // The negated comparisons also reject NaN sizes.
    if (!(digitWidth > 0.0) || !(digitHeight > 0.0)) {
        return;
    }
    const double gap = pen * 0.6;
    const double total = advance * static_cast<double>(text.size());
    // The advance exceeds the digit by four pens, so shifting by two pens centres each digit in
    // its advance.
    double x = f.rect.x() + (f.rect.width() - total) / 2.0 + 2.0 * pen;
    const double y = f.rect.y() + (f.rect.height() - digitHeight) / 2.0;
    const QColor ghost = ArgbColor(ColorRefToArgb(clock.ghostColor));
    const QColor lit = ArgbColor(w.captionColor);
    QPen ghostPen(ghost, pen, Qt::SolidLine, Qt::RoundCap);
    QPen litPen(lit, pen, Qt::SolidLine, Qt::RoundCap);

    for (char c : text) {
        const double l = x;
        const double r = x + digitWidth;
        const double m = y + digitHeight / 2.0;
        const double b = y + digitHeight;
        // Separators are not segments but short lit dashes: one on the baseline for '.', two at
        // the thirds of the height for ':'.
        if (c == ':' || c == '.') {
            f.p.setPen(litPen);
            const double cx = x + digitWidth / 2.0;
            if (c == '.') {
                f.p.drawLine(QPointF(cx - pen, b), QPointF(cx + pen, b));
            } else {
                f.p.drawLine(QPointF(cx - pen, y + digitHeight / 3.0),
                             QPointF(cx + pen, y + digitHeight / 3.0));
                f.p.drawLine(QPointF(cx - pen, y + 2.0 * digitHeight / 3.0),
                             QPointF(cx + pen, y + 2.0 * digitHeight / 3.0));
            }
            x += advance;
            continue;
        }
        // By position, the bits are top 0x80, upper right 0x40, lower right 0x20, bottom 0x10,
        // lower left 0x08, upper left 0x04 and middle 0x02. The gap keeps neighbouring strokes
        // apart at the corners.
        const Segment segments[7] = {
            {0x80, {l + gap, y}, {r - gap, y}}, {0x40, {r, y + gap}, {r, m - gap}},
            {0x20, {r, m + gap}, {r, b - gap}}, {0x10, {l + gap, b}, {r - gap, b}},
            {0x08, {l, m + gap}, {l, b - gap}}, {0x04, {l, y + gap}, {l, m - gap}},
            {0x02, {l + gap, m}, {r - gap, m}},
        };
        // All seven segments are drawn dim first, so the lit ones paint over them.
        if (clock.ghostSegments) {
            f.p.setPen(ghostPen);
            for (const Segment& s : segments) {
                f.p.drawLine(s.a, s.b);
            }
        }
        const std::uint8_t bits = SevenSegmentBits(c);
        f.p.setPen(litPen);
        for (const Segment& s : segments) {
            if (bits & s.bit) {
                f.p.drawLine(s.a, s.b);
            }
        }
        x += advance;
    }
}

}  // namespace

// A widget without a clock record uses a default one. Text formats 600 to 699 (integer division
// drops the last two digits) select seven-segment digits, and anything else selects cells.
void PaintTimeDisplay(Frame& f) {
    const ClockRecord clock = f.w.clock.value_or(ClockRecord{});
    const ClockFormat format = ClockFormatFor(f.w.formatCode);
    if (f.w.textFormat / 100 * 100 == 600) {
        PaintSevenSegment(f, clock, format);
    } else {
        PaintCells(f, clock, format);
    }
}

}  // namespace velmora::controls::render
