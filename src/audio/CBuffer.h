#pragma once

#include <cstdint>

namespace velmora::audio {

// A view of one audio buffer handed to a data callback. It never owns the bytes: they belong to
// the capture object and are valid only during the call.
struct CBuffer {
    const std::uint8_t* data = nullptr;
    std::int32_t length = 0;
};

}  // namespace velmora::audio
