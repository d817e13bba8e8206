#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::net {

// Payload of command 129, 140 bytes little-endian:
//   0 float value (X of a pad)   4 float Y of a pad   8 int32 item id   12 int32 page id
//  16 char[40] label            56 char[40] name      96 44 bytes of zeros
// Texts are cut to 39 characters and always NUL-terminated.
struct ControlValueRecord {
    static constexpr std::size_t kSize = 140;
    static constexpr std::size_t kTextField = 40;

    float value = 0.0f;
    float y = 0.0f;
    std::int32_t itemId = 0;
    std::int32_t pageId = 0;
    std::string label;
    std::string name;

    std::array<std::uint8_t, kSize> ToBytes() const;
    // Reads the first kSize bytes; false (record unchanged) when fewer are given.
    bool FromBytes(std::string_view bytes);
};

}  // namespace velmora::net
