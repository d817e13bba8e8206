#pragma once

#include <array>
#include <cstdint>

#include "controls/CPngSliderCtrl.h"

namespace velmora::panel {

// The font of a page's widgets from the LOGFONTA the page carries (height, width, escapement,
// orientation, weight as int32; italic and six more bytes; a 32-byte face name).
controls::CaptionFont FontFromLogFont(const std::array<std::uint8_t, 60>& logFont);

}  // namespace velmora::panel
