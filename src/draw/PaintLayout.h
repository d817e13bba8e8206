#pragma once

#include <QRect>
#include <QSize>
#include <array>
#include <map>

#include "draw/DrawSlots.h"

namespace velmora::draw {

// The paint dialog's control ids.
namespace paint {
inline constexpr int kClear = 5;
inline constexpr int kCanvas = 1015;
inline constexpr int kThickness = 1016;
inline constexpr int kTransparentCheck = 1017;
inline constexpr int kLoad = 1024;
inline constexpr int kBackOpacity = 1025;
inline constexpr int kSaveTo = 1026;
inline constexpr int kPlay = 1027;
inline constexpr int kStop = 1028;
inline constexpr int kSpeed = 1029;
inline constexpr int kResolution = 1030;
inline constexpr int kCurveMode = 1031;
inline constexpr int kShapeMode = 1032;
inline constexpr int kThumbnail = 1033;  // a placeholder only: the slot pictures' size
inline constexpr int kSave = 1034;
inline constexpr int kSelectMode = 1049;
inline constexpr int kPalette = 1050;  // a placeholder only: the palette's area
inline constexpr int kIndicator = 1051;
inline constexpr int kFirstColor = 5001;  // 5001..5018
inline constexpr int kColorCount = 18;
inline constexpr int kFirstSlotButton = 5101;  // 5101..5116: slot = id - 5100
}  // namespace paint

// The dialog's template: its client size at first, and the placeholder rectangle of every
// control in client pixels.
//
// The template gives no rectangles, so these are ours. The tools stand in a column on the left
// (mode buttons, colour indicator, palette, the five sliders under their labels, the action
// buttons); the canvas placeholder starts right of that column, and its top is the margin m
// that the layout keeps round the canvas and the slot row. Thumbnails are square, as the slot
// pictures are, and sized so that 16 of them with their m/2 gaps fill the canvas's width at the
// first size.
struct PaintTemplate {
    QSize clientSize;
    std::map<int, QRect> placeholders;
    // The labels shown above the sliders, by slider id.
    std::map<int, QRect> sliderLabels;

    QRect At(int id) const;
};
const PaintTemplate& Template134();

// Where the resizable parts go in a client area of `client` size:
// - the canvas from the canvas placeholder's left edge at top m to the client's right edge
//   minus m and its bottom minus the thumbnail height minus 2m;
// - the 16 slot buttons in a row whose top is the client's bottom minus m minus the thumbnail
//   height, the first at the canvas's left edge, each next one thumbnail width + m/2 further;
// - the 18 palette buttons in the palette placeholder as 3 rows of 6 equal cells;
// - the "Thickness" slider over its placeholder.
struct PaintLayout {
    QRect canvas;
    std::array<QRect, kSlotButtons> slotRects;
    std::array<QRect, paint::kColorCount> palette;
    QRect thickness;
};
PaintLayout LayOutPaintDialog(const PaintTemplate& layout, const QSize& client);

}  // namespace velmora::draw
