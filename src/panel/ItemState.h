#pragma once

#include <cstdint>
#include <string>

namespace velmora::panel {

// One item state of command 130. Stream layout: x float, y float, value int32, flags int32, a
// flag byte, extra int32 only when that byte is not 0, text string, name string.
struct ItemState {
    std::int32_t id = -1;
    float x = -1.0f;  // the widget value
    float y = -1.0f;  // the Y value of a pad
    std::int32_t value = -1;
    std::int32_t kind = -1;
    std::string name;  // the merge key
    std::int32_t unusedA = -1;
    std::int32_t unusedB = -1;
    std::int32_t flags = 0;
    std::int32_t extra = 0;
    std::int32_t unusedC = 0;
    std::string text;

    friend bool operator==(const ItemState&, const ItemState&) = default;
};

}  // namespace velmora::panel
