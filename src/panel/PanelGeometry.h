#pragma once

#include "platform/Geometry.h"

#include "panel/WidgetItem.h"

namespace velmora::panel {

// An item rectangle in pixels of the panel.
using ItemPixels = platform::Rect;

// A fraction of `size` in pixels, truncated toward zero. A fraction the panel cannot hold (not
// finite, or millions of panels away) is kept within a million pixels instead of overflowing.
int FractionToPixels(double fraction, int size);

// The item's fractions scaled to a `width` x `height` panel.
ItemPixels ItemPixelRect(const WidgetItem& item, int width, int height);

// Designers often let an item run a little past the panel's right edge; such an edge (beyond the
// width but below 1.2 x width) is drawn at the edge. Edges further out are meant and kept.
int CutRightEdge(int right, int width);

}  // namespace velmora::panel
