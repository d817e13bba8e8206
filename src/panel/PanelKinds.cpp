#include "panel/PanelKinds.h"

namespace velmora::panel {

std::optional<WidgetKindEntry> WidgetKindFor(int itemKind) {
    using Range = WidgetKindEntry::Range;
    WidgetKindEntry entry;
    switch (itemKind) {
        case 0:
            entry.widgetKind = 0;
            entry.initialValue = 50.0;
            entry.range = Range{100.0, 0.0, 0.01};
            break;
        case 1:
        case 11:
        case 44:
            entry.widgetKind = 3;
            entry.initialValue = 0.0;
            break;
        case 2:
            entry.widgetKind = 5;
            entry.initialValue = 50.0;
            break;
        case 3:
            entry.widgetKind = 6;
            entry.initialValue = 0.0;
            break;
        case 4:
            entry.widgetKind = 1;
            entry.subRangeStart = 0.0;
            entry.subRangeEnd = 1.0;
            break;
        case 5:
            entry.widgetKind = 2;
            entry.initialValue = 50.0;
            break;
        case 6:
            entry.widgetKind = 4;
            entry.initialValue = 50.0;
            break;
        case 7:
            entry.widgetKind = 7;
            entry.initialValue = 0.0;
            break;
        case 8:
            entry.widgetKind = 8;
            entry.initialValue = 0.0;
            entry.range = Range{0.0, 100.0, 1.0};
            entry.style = 2;
            break;
        case 9:
            entry.widgetKind = 9;
            entry.initialValue = 50.0;
            break;
        case 10:
            entry.widgetKind = 10;
            entry.initialValue = 50.0;
            break;
        case 12:
            entry.widgetKind = 12;
            entry.initialValue = 50.0;
            entry.range = Range{0.0, 100.0, 0.01};
            break;
        case 13:
            entry.widgetKind = 13;
            entry.initialValue = 16510000.0;
            break;
        case 14:
            entry.widgetKind = 14;
            entry.initialValue = 50.0;
            entry.range = Range{0.0, 100.0, 0.01};
            break;
        case 15:
        case 16:
            entry.widgetKind = itemKind;
            entry.initialValue = 50.0;
            entry.range = Range{100.0, 0.0, 0.01};
            break;
        case 17:
        case 18:
            entry.widgetKind = itemKind;
            entry.subRangeStart = 0.0;
            entry.subRangeEnd = 1.0;
            break;
        default:
            return std::nullopt;
    }
    return entry;
}

}  // namespace velmora::panel
