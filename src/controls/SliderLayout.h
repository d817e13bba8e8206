#pragma once

#include "controls/CPngSliderCtrl.h"

namespace velmora::controls {

// The figures SetWidgetRect derives from a rectangle and the widget's look. Sizes, radii and
// border widths stay within the widget whatever the style fractions say (a description may
// carry any number there), so nothing painted from them outgrows the widget.
struct SliderLayout {
    SliderGeometry geometry;
    bool vertical = false;
    int faceCornerRadius = 0;
    int faceBorderWidth = 0;
    int thumbCornerRadius = 0;
    int thumbBorderWidth = 0;
    int fontHeightTenths = 0;
};

SliderLayout ComputeLayout(const SliderFields& fields, const IntRect& given);

// The thumb's travel and the step zones, from the widget rectangle already in `geometry`.
void ComputeTrack(const SliderFields& fields, bool vertical, SliderGeometry& geometry);

// The thumb template moved to fraction `f` of the travel.
BoxF PlaceThumbBox(const SliderGeometry& geometry, bool vertical, double f);

// Where the flat painting (styles 0 and 2) shows the value. A vertical widget reads as the
// panel's faders do: a higher value stands higher, whichever way its range runs. A horizontal
// one shows the thumb where the value model placed it.
BoxF FlatThumbBox(const SliderGeometry& geometry, const SliderValue& value);

// Kinds whose face is the largest centred square.
bool HasSquareFace(WidgetKind kind);

}  // namespace velmora::controls
