/*
 * Builds a caption font from a page's 60-byte LOGFONTA, taking only the weight, italic flag and
 * face name.
 */
#include "panel/PageFont.h"

#include <cstring>

namespace velmora::panel {

controls::CaptionFont FontFromLogFont(const std::array<std::uint8_t, 60>& logFont) {
    controls::CaptionFont font;
    const auto weight = static_cast<std::int32_t>(static_cast<std::uint32_t>(logFont[16]) |
                                                  static_cast<std::uint32_t>(logFont[17]) << 8 |
                                                  static_cast<std::uint32_t>(logFont[18]) << 16 |
                                                  static_cast<std::uint32_t>(logFont[19]) << 24);
    // A weight outside 1 to 1000, including 0, falls back to 400.
    font.weight = weight > 0 && weight <= 1000 ? weight : 400;
    font.italic = logFont[20] != 0;
    const auto* face = reinterpret_cast<const char*>(logFont.data() + 28);
    // strnlen caps the length at 32, so an unterminated face name never reads past the array.
    font.faceName.assign(face, strnlen(face, 32));
    return font;
}

}  // namespace velmora::panel
