#pragma once

// WAV files for the playback tests, written byte by byte so that a test can make them wrong on
// purpose (data that is not whole frames, a data chunk that claims more than the file holds).
#include <cmath>
#include <cstdint>
#include <string>

namespace velmora::test {

// A 440 Hz tone of `frames` frames as little-endian samples, every channel alike.
inline std::string ToneBytes(int frames, int rate, int channels, int bits) {
    std::string out;
    for (int i = 0; i < frames; ++i) {
        const double s = std::sin(2 * M_PI * 440 * i / rate);
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                out += static_cast<char>(static_cast<std::uint8_t>(128 + 90 * s));
            } else {
                const auto v = static_cast<std::int16_t>(12000 * s);
                out += static_cast<char>(v & 0xFF);
                out += static_cast<char>((v >> 8) & 0xFF);
            }
        }
    }
    return out;
}

// A PCM WAV file: RIFF header, a 16-byte fmt chunk and a data chunk whose length field says
// declaredData, followed by `data` as it is (shorter, longer or not whole frames).
inline std::string WavBytes(int channels, int bits, int rate, const std::string& data,
                            std::uint32_t declaredData) {
    auto put = [](std::string& s, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    const auto blockAlign = static_cast<std::uint32_t>(channels * bits / 8);
    std::string s = "RIFF";
    put(s, 36 + declaredData, 4);
    s += "WAVEfmt ";
    put(s, 16, 4);
    put(s, 1, 2);  // PCM
    put(s, static_cast<std::uint32_t>(channels), 2);
    put(s, static_cast<std::uint32_t>(rate), 4);
    put(s, static_cast<std::uint32_t>(rate) * blockAlign, 4);
    put(s, blockAlign, 2);
    put(s, static_cast<std::uint32_t>(bits), 2);
    s += "data";
    put(s, declaredData, 4);
    return s + data;
}

// A well-formed tone file.
inline std::string ToneWav(int ms, int rate = 8000, int channels = 1, int bits = 16) {
    const std::string data = ToneBytes(rate * ms / 1000, rate, channels, bits);
    return WavBytes(channels, bits, rate, data, static_cast<std::uint32_t>(data.size()));
}

}  // namespace velmora::test
