#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::audio {

// The wave format record shared by sound files and the capture and playback devices. Its
// stored form is the 18-byte little-endian WAVEFORMATEX layout, cbSize included.
struct WaveFormat {
    std::uint16_t wFormatTag = 1;  // PCM
    std::uint16_t nChannels = 1;
    std::uint32_t nSamplesPerSec = 22050;
    std::uint32_t nAvgBytesPerSec = 44100;
    std::uint16_t nBlockAlign = 2;
    std::uint16_t wBitsPerSample = 16;
    std::uint16_t cbSize = 0;

    bool operator==(const WaveFormat&) const = default;
};

inline constexpr std::uint16_t kFormatPcm = 1;
inline constexpr std::uint16_t kFormatIeeeFloat = 3;
inline constexpr std::size_t kWaveFormatBytes = 18;

// Stored form of a format record.
void EncodeWaveFormat(const WaveFormat& format, std::uint8_t (&out)[kWaveFormatBytes]);
// Overlays the first n stored bytes (n at most 18) on format: fields the bytes do not reach
// keep their values, exactly as reading a short record over the defaults would.
void OverlayWaveFormat(WaveFormat& format, const std::uint8_t* bytes, std::size_t n);

// What every sound object (file, capture device, playback device) has: a format and the size
// of one audio buffer.
class CSoundBase {
public:
    CSoundBase() = default;
    virtual ~CSoundBase();
    CSoundBase(const CSoundBase&) = default;
    CSoundBase& operator=(const CSoundBase&) = default;

    // Bytes of one buffer: m_BufferFrames frames of nBlockAlign bytes (0 for nonsense values).
    std::size_t BufferBytes() const;

    std::int32_t m_BufferFrames = 1000;
    WaveFormat m_Format;
};

}  // namespace velmora::audio
