#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "audio/CSoundFile.h"

namespace velmora::test {

// `ms` of a 440 Hz tone at 8000 Hz mono signed 16-bit little-endian, well above any noise floor.
inline std::string ToneSamples(int ms) {
    std::string raw;
    raw.reserve(static_cast<std::size_t>(16 * ms));
    for (int i = 0; i < 8 * ms; ++i) {
        const auto v = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440 * i / 8000.0));
        raw += static_cast<char>(v & 0xFF);
        raw += static_cast<char>((v >> 8) & 0xFF);
    }
    return raw;
}

// The same tone as a WAV file.
inline void WriteTone(const std::string& path, int ms) {
    audio::WaveFormat format;
    format.nSamplesPerSec = 8000;
    format.nAvgBytesPerSec = 16000;
    audio::CSoundFile file(path, format);
    ASSERT_EQ(file.GetMode(), audio::CSoundFile::kWriting);
    const std::string raw = ToneSamples(ms);
    ASSERT_EQ(file.Write(raw.data(), raw.size()), raw.size());
}

// Samples of signed 16-bit sound from the first loud one to the last: how much of a tone was
// heard.
inline std::size_t LoudSpan(const std::string& raw) {
    std::size_t first = 0;
    std::size_t last = 0;
    bool any = false;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        const auto v = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i]) |
                                                 (static_cast<std::uint8_t>(raw[i + 1]) << 8));
        if (std::abs(static_cast<int>(v)) > 2000) {
            if (!any) {
                first = i / 2;
                any = true;
            }
            last = i / 2;
        }
    }
    return any ? last - first + 1 : 0;
}

}  // namespace velmora::test
