#pragma once

#include <optional>

#include "controls/WidgetKind.h"
#include "panel/ItemKind.h"

namespace velmora::panel {

// How an item kind becomes a widget: the widget kind, its first value and range, its painting
// style and the part of the track it uses.
struct WidgetKindEntry {
    struct Range {
        double min = 0.0;
        double max = 100.0;
        double step = 0.1;
    };
    controls::WidgetKind widgetKind = controls::WidgetKind::Fader;
    std::optional<double> initialValue{};  // none: the widget keeps its own
    std::optional<Range> range{};
    int style = 1;
    double subRangeStart = 0.2;
    double subRangeEnd = 0.8;
};

// The widget for an item kind; none for kinds that have no widget.
std::optional<WidgetKindEntry> WidgetKindFor(ItemKind itemKind);

}  // namespace velmora::panel
