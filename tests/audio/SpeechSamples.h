#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace velmora::test {

// Spoken words as the push-to-talk microphone hears them: espeak-ng's voice converted by sox to
// 8000 Hz mono signed 16-bit raw samples. Empty when either program is missing or fails.
inline std::string SpeechSamples(const std::filesystem::path& dir, const std::string& words) {
    const std::filesystem::path wav = dir / "speech.wav";
    const std::filesystem::path raw = dir / "speech.raw";
    const std::string speak = "espeak-ng -w '" + wav.string() + "' '" + words + "' >/dev/null 2>&1";
    const std::string convert = "sox '" + wav.string() + "' -r 8000 -c 1 -b 16 -e signed-integer " +
                                "-t raw '" + raw.string() + "' >/dev/null 2>&1";
    if (std::system(speak.c_str()) != 0 || std::system(convert.c_str()) != 0) {
        return {};
    }
    return ReadFileBytes(raw);
}

inline bool SpeechToolsInstalled() {
    return std::system("command -v espeak-ng >/dev/null 2>&1 && command -v sox >/dev/null 2>&1") ==
           0;
}

}  // namespace velmora::test
