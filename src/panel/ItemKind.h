#pragma once

#include <cstdint>

namespace velmora::panel {

// What a panel item is, as the panel description names it. The description stores the number
// (WidgetItem::itemKind); the panel turns it into a widget by the table in PanelKinds.
enum class ItemKind : std::int32_t {
    Fader = 0,
    PresetButton = 1,  // a push button whose right press offers to send a preset
    Label = 2,
    Panel = 3,
    Toggle = 4,
    Lamp = 5,
    Knob = 6,
    TimeDisplay = 7,
    LevelBar = 8,
    Picture = 9,
    PieChart = 10,
    TextEntry = 11,  // a push button that opens the keyboard popup
    RingGauge = 12,
    NeedleClock = 13,
    PolarPad = 14,
    PictureStrip = 15,
    FlatPictureStrip = 16,
    CaptionedPanel = 17,
    PicturePanel = 18,
    KeyboardButton = 44,  // a push button showing the keyboard caption
};

// The stored number as a kind and back; a number without a name converts as it is and matches
// none (such an item is kept but gets no widget).
constexpr ItemKind ToItemKind(std::int32_t code) {
    return static_cast<ItemKind>(code);
}
constexpr std::int32_t KindCode(ItemKind kind) {
    return static_cast<std::int32_t>(kind);
}

}  // namespace velmora::panel
