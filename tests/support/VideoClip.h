#pragma once

// Test video clips: made with ffmpeg's test picture when ffmpeg is installed, else the small clip
// kept in tests/video/data (the default clip only).
#include <cstdlib>
#include <filesystem>
#include <string>

namespace velmora::test {

// A test clip: frame size, rate, length, sound and file name.
struct ClipShape {
    int width = 160;
    int height = 120;
    int fps = 25;
    int seconds = 1;
    bool sound = false;  // a 440 Hz tone beside the picture
    std::string name = "clip.mp4";
};

inline bool HaveFfmpeg() {
    return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

// The clip's path, or an empty path when it can be neither made nor found.
inline std::filesystem::path MakeClip(const std::filesystem::path& dir,
                                      const ClipShape& shape = {}) {
    const std::filesystem::path out = dir / shape.name;
    if (HaveFfmpeg()) {
        const std::string size = std::to_string(shape.width) + "x" + std::to_string(shape.height);
        const std::string seconds = std::to_string(shape.seconds);
        std::string command =
            "ffmpeg -v error -nostdin -y -f lavfi -i testsrc=duration=" + seconds +
            ":size=" + size + ":rate=" + std::to_string(shape.fps);
        if (shape.sound) {
            command += " -f lavfi -i sine=frequency=440:duration=" + seconds + " -c:a aac";
        }
        command += " -pix_fmt yuv420p -c:v libx264 -preset veryfast -g " +
                   std::to_string(shape.fps) + " -movflags +faststart '" + out.string() + "'";
        if (std::system(command.c_str()) == 0 && std::filesystem::is_regular_file(out)) {
            return out;
        }
    }
    const ClipShape shipped;
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    if (source != nullptr && shape.width == shipped.width && shape.height == shipped.height &&
        shape.fps == shipped.fps && shape.seconds == shipped.seconds && !shape.sound) {
        const std::filesystem::path kept =
            std::filesystem::path(source) / "tests" / "video" / "data" / "clip.mp4";
        std::error_code error;
        std::filesystem::copy_file(kept, out, std::filesystem::copy_options::overwrite_existing,
                                   error);
        if (!error) {
            return out;
        }
    }
    return {};
}

}  // namespace velmora::test
