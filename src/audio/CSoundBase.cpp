#include "audio/CSoundBase.h"

#include <algorithm>

namespace velmora::audio {

namespace {

void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
    }
}

std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

void EncodeWaveFormat(const WaveFormat& format, std::uint8_t (&out)[kWaveFormatBytes]) {
    Put16(out + 0, format.wFormatTag);
    Put16(out + 2, format.nChannels);
    Put32(out + 4, format.nSamplesPerSec);
    Put32(out + 8, format.nAvgBytesPerSec);
    Put16(out + 12, format.nBlockAlign);
    Put16(out + 14, format.wBitsPerSample);
    Put16(out + 16, format.cbSize);
}

void OverlayWaveFormat(WaveFormat& format, const std::uint8_t* bytes, std::size_t n) {
    std::uint8_t image[kWaveFormatBytes];
    EncodeWaveFormat(format, image);
    std::copy_n(bytes, std::min(n, kWaveFormatBytes), image);
    format.wFormatTag = Get16(image + 0);
    format.nChannels = Get16(image + 2);
    format.nSamplesPerSec = Get32(image + 4);
    format.nAvgBytesPerSec = Get32(image + 8);
    format.nBlockAlign = Get16(image + 12);
    format.wBitsPerSample = Get16(image + 14);
    format.cbSize = Get16(image + 16);
}

CSoundBase::~CSoundBase() = default;

std::size_t CSoundBase::BufferBytes() const {
    if (m_BufferFrames <= 0) {
        return 0;
    }
    return static_cast<std::size_t>(m_BufferFrames) * m_Format.nBlockAlign;
}

}  // namespace velmora::audio
