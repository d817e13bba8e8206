#pragma once

#include "controls/CPngSliderCtrl.h"

namespace velmora {

// The figures SetWidgetRect derives from a rectangle and the widget's look.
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

// Kinds whose face is the largest centred square.
bool HasSquareFace(WidgetKind kind);

}  // namespace velmora
