/*
 * Maps each item kind to how its widget is set up, through one fixed table searched linearly; a
 * kind missing from the table gets no widget. Rows set only the fields that differ from
 * WidgetKindEntry's defaults. An omitted initial value or range therefore leaves the widget its
 * own, and an omitted style or sub-range means style 1 on 0.2 to 0.8.
 */
#include "panel/PanelKinds.h"

#include <array>

namespace velmora::panel {
namespace {

using Range = WidgetKindEntry::Range;

// Pairs an item kind with its entry; lookup goes by itemKind, and the first matching row wins.
struct KindRow {
    ItemKind itemKind;
    WidgetKindEntry entry;
};

using I = ItemKind;
using W = controls::WidgetKind;

// Item kind -> widget kind, first value, range, painting style and the part of the track used.
// Every widget is painted by kind (style 1) on the sub-range 0.2 to 0.8 unless its row says
// otherwise.
const std::array<KindRow, 20> kKinds = {{
    {I::Fader, {.widgetKind = W::Fader, .initialValue = 50.0, .range = Range{100.0, 0.0, 0.01}}},
    {I::PresetButton, {.widgetKind = W::PushButton, .initialValue = 0.0}},
    {I::TextEntry, {.widgetKind = W::PushButton, .initialValue = 0.0}},
    {I::KeyboardButton, {.widgetKind = W::PushButton, .initialValue = 0.0}},
    {I::Label, {.widgetKind = W::Label, .initialValue = 50.0}},
    {I::Panel, {.widgetKind = W::Panel, .initialValue = 0.0}},
    {I::Toggle, {.widgetKind = W::Toggle, .subRangeStart = 0.0, .subRangeEnd = 1.0}},
    {I::Lamp, {.widgetKind = W::Lamp, .initialValue = 50.0}},
    {I::Knob, {.widgetKind = W::Knob, .initialValue = 50.0}},
    {I::TimeDisplay, {.widgetKind = W::TimeDisplay, .initialValue = 0.0}},
    {I::LevelBar,
     {.widgetKind = W::LevelBar, .initialValue = 0.0, .range = Range{0.0, 100.0, 1.0}, .style = 2}},
    {I::Picture, {.widgetKind = W::Picture, .initialValue = 50.0}},
    {I::PieChart, {.widgetKind = W::PieChart, .initialValue = 50.0}},
    {I::RingGauge,
     {.widgetKind = W::RingGauge, .initialValue = 50.0, .range = Range{0.0, 100.0, 0.01}}},
    {I::NeedleClock, {.widgetKind = W::NeedleClock, .initialValue = 16510000.0}},
    {I::PolarPad,
     {.widgetKind = W::PolarPad, .initialValue = 50.0, .range = Range{0.0, 100.0, 0.01}}},
    {I::PictureStrip,
     {.widgetKind = W::PictureStrip, .initialValue = 50.0, .range = Range{100.0, 0.0, 0.01}}},
    {I::FlatPictureStrip,
     {.widgetKind = W::FlatPictureStrip, .initialValue = 50.0, .range = Range{100.0, 0.0, 0.01}}},
    {I::CaptionedPanel,
     {.widgetKind = W::CaptionedPanel, .subRangeStart = 0.0, .subRangeEnd = 1.0}},
    {I::PicturePanel, {.widgetKind = W::PicturePanel, .subRangeStart = 0.0, .subRangeEnd = 1.0}},
}};

}  // namespace

std::optional<WidgetKindEntry> WidgetKindFor(ItemKind itemKind) {
    for (const KindRow& row : kKinds) {
        if (row.itemKind == itemKind) {
            return row.entry;
        }
    }
    return std::nullopt;
}

}  // namespace velmora::panel
