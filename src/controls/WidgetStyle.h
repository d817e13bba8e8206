#pragma once

#include <array>
#include <cstdint>

namespace velmora::controls {

// Look of a widget face or thumb: 56 bytes in the panel description. Plain data, so the panel
// model can read and write it without the widget code.
struct WidgetStyle {
    std::array<std::int32_t, 4> reserved{0, 0, 0, 0};
    std::uint32_t color1 = 0xFFFF0000;  // ARGB
    std::uint32_t color2 = 0xFF0000FF;
    std::uint32_t color3 = 0xFFFF8000;
    std::uint32_t border = 0x00646464;
    std::int32_t cornerRadius = 0;  // computed by the widget
    float cornerFraction = 1.0f;
    std::int32_t borderWidth = 1;  // computed by the widget
    float borderFraction = 0.2f;
    float sizeFraction = 1.0f;
    float textSizeFraction = 0.4f;

    friend bool operator==(const WidgetStyle&, const WidgetStyle&) = default;
};

}  // namespace velmora::controls
