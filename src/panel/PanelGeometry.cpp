/*
 * Scales an item's panel fractions to pixels edge by edge, and snaps right edges that overshoot
 * the panel only slightly.
 */
#include "panel/PanelGeometry.h"

#include <algorithm>
#include <cmath>

namespace velmora::panel {

int FractionToPixels(double fraction, int size) {
    const double v = fraction * size;
    if (!std::isfinite(v)) {
        return 0;
    }
    // Example: 0.5 of 800 gives 400, and 1e9 of 800 clamps to 1000000.
    return static_cast<int>(std::clamp(v, -1.0e6, 1.0e6));
}

ItemPixels ItemPixelRect(const WidgetItem& item, int width, int height) {
    return ItemPixels{FractionToPixels(item.left, width), FractionToPixels(item.top, height),
                      FractionToPixels(item.right, width), FractionToPixels(item.bottom, height)};
}

int CutRightEdge(int right, int width) {
    // With width 1000, right edges from 1001 to 1199 become 1000, while 1200 stays.
    if (right > width && static_cast<double>(right) < 1.2 * width) {
        return width;
    }
    return right;
}

}  // namespace velmora::panel
