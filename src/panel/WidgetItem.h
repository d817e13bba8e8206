#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "controls/WidgetStyle.h"
#include "panel/ItemKind.h"

namespace velmora::panel {

using velmora::controls::WidgetStyle;

// One item of a page: one widget with its place (fractions of the panel), kind, texts, images
// and look. Defaults are those of a newly designed item.
struct WidgetItem {
    std::string name;   // key for item states
    std::string label;  // display name; the name when empty
    float top = 0.0f;
    float bottom = 0.0f;
    float left = 0.0f;
    float right = 0.0f;
    float subRangeStart = 0.0f;
    float subRangeEnd = 1.0f;
    std::int32_t rotation = 0;  // degrees
    std::uint8_t flagG = 0;
    controls::WidgetStyle faceStyle;
    controls::WidgetStyle thumbStyle;
    std::uint8_t imagesOn = 0;
    std::string imageFile1;
    std::string imageFile2;
    std::string imageFile3;
    std::uint8_t bold = 0;
    std::uint8_t flagB = 0;  // radio group
    std::uint8_t flagC = 0;  // toggle back
    std::uint8_t flagD = 0;  // not part of the binary form
    std::string caption;
    std::string pictureSet;
    std::string extraText1;  // action text
    std::string extraText2;  // sound text
    std::uint8_t style = 0;  // painting style; not part of the binary form
    std::uint8_t flagA = 0;
    float valueParam = 0.5f;
    std::uint32_t textColor = 0x00FFFFFF;  // COLORREF (0x00BBGGRR)
    std::int32_t textFormat = 37;
    std::uint8_t widgetByte = 9;
    std::int32_t itemId = -1;
    std::string assignedText;
    std::string speakText;
    std::int32_t itemKind = 0;  // an ItemKind as stored; read it through KindOf
    std::uint8_t flagE = 0;

    friend bool operator==(const WidgetItem&, const WidgetItem&) = default;
};

inline ItemKind KindOf(const WidgetItem& item) {
    return ToItemKind(item.itemKind);
}

// The press-handling meaning of the item fields the panel gives names of their own to. Every
// reader of these meanings goes through here.
inline std::uint8_t Group(const WidgetItem& item) {
    return item.flagB;
}
inline bool ToggleBack(const WidgetItem& item) {
    return item.flagC != 0;
}
inline const std::string& ActionText(const WidgetItem& item) {
    return item.extraText1;
}
inline const std::string& SoundText(const WidgetItem& item) {
    return item.extraText2;
}

// The label when there is one, else the name.
inline const std::string& ItemLabel(const WidgetItem& item) {
    return item.label.empty() ? item.name : item.label;
}
inline const std::string& ItemName(const WidgetItem& item) {
    return item.name;
}

// An item state or value record names an item by its label or its name.
inline bool StateMatchesItem(const std::string& stateName, const WidgetItem& item) {
    return stateName == ItemLabel(item) || stateName == ItemName(item);
}

}  // namespace velmora::panel
