/*
 * Converts a WaveFormat to its fixed-size byte image and back, and gives the byte size of one
 * buffer from the frame count and the block alignment.
 */
#include "audio/CSoundBase.h"

#include <algorithm>

#include "audio/RiffBytes.h"

namespace velmora::audio {

using riff::Get16;
using riff::Get32;
using riff::Put16;
using riff::Put32;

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
    // Only the first n bytes replace the image, so a short block keeps the other fields as they
    // were; with n = 16, for example, cbSize is left unchanged.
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
    // A zero or negative frame count gives 0. For example, 1000 frames at a block alignment of 2
    // give 2000 bytes.
    if (m_BufferFrames <= 0) {
        return 0;
    }
    return static_cast<std::size_t>(m_BufferFrames) * m_Format.nBlockAlign;
}

}  // namespace velmora::audio
