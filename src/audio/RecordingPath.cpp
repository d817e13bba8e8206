#include "audio/RecordingPath.h"

#include <cctype>
#include <string>

#include "platform/Log.h"
#include "platform/PathMap.h"

namespace velmora::audio {

namespace {

bool HasParentSegment(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (path.substr(start, end - start) == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// A POSIX path from the root, a UNC path, or a drive path from the drive's root.
bool IsFullPath(std::string_view path) {
    auto slash = [](char c) { return c == '\\' || c == '/'; };
    if (path.front() == '/') {
        return true;
    }
    if (path.size() > 2 && slash(path[0]) && slash(path[1]) && !slash(path[2])) {
        return true;
    }
    return path.size() > 2 && std::isalpha(static_cast<unsigned char>(path[0])) != 0 &&
           path[1] == ':' && slash(path[2]);
}

}  // namespace

std::optional<std::string> NativeRecordingPath(std::string_view serverPath) {
    if (serverPath.empty()) {
        return std::nullopt;
    }
    if (HasParentSegment(serverPath)) {
        platform::LogWarning("audio", "recording file " + std::string(serverPath) +
                                          " refused: it names a parent folder");
        return std::nullopt;
    }
    // A share that is no full path (an empty one, a relative one) would put the recording in
    // whatever the working directory is.
    if (!IsFullPath(serverPath)) {
        platform::LogWarning("audio", "recording file " + std::string(serverPath) +
                                          " refused: its folder is no full path");
        return std::nullopt;
    }
    if (serverPath.front() == '/') {
        return std::string(serverPath);
    }
    return platform::PathMap::ToNative(serverPath);
}

}  // namespace velmora::audio
