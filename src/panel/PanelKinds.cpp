#include "panel/PanelKinds.h"

#include <array>

namespace velmora::panel {
namespace {

using Range = WidgetKindEntry::Range;

struct KindRow {
    int itemKind;
    WidgetKindEntry entry;
};

// Item kind -> widget kind, first value, range, painting style and the part of the track used.
// Every widget is painted by kind (style 1) on the sub-range 0.2 to 0.8 unless its row says
// otherwise.
const std::array<KindRow, 20> kKinds = {{
    {0, {0, 50.0, Range{100.0, 0.0, 0.01}}},
    {1, {3, 0.0, {}}},
    {11, {3, 0.0, {}}},
    {44, {3, 0.0, {}}},
    {2, {5, 50.0, {}}},
    {3, {6, 0.0, {}}},
    {4, {1, {}, {}, 1, 0.0, 1.0}},
    {5, {2, 50.0, {}}},
    {6, {4, 50.0, {}}},
    {7, {7, 0.0, {}}},
    {8, {8, 0.0, Range{0.0, 100.0, 1.0}, 2}},
    {9, {9, 50.0, {}}},
    {10, {10, 50.0, {}}},
    {12, {12, 50.0, Range{0.0, 100.0, 0.01}}},
    {13, {13, 16510000.0, {}}},
    {14, {14, 50.0, Range{0.0, 100.0, 0.01}}},
    {15, {15, 50.0, Range{100.0, 0.0, 0.01}}},
    {16, {16, 50.0, Range{100.0, 0.0, 0.01}}},
    {17, {17, {}, {}, 1, 0.0, 1.0}},
    {18, {18, {}, {}, 1, 0.0, 1.0}},
}};

}  // namespace

std::optional<WidgetKindEntry> WidgetKindFor(int itemKind) {
    for (const KindRow& row : kKinds) {
        if (row.itemKind == itemKind) {
            return row.entry;
        }
    }
    return std::nullopt;
}

}  // namespace velmora::panel
