#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::audio {

// The file of this machine where a recording named by the server goes: a path that starts
// with "/" is a path of this machine as it stands, anything else a Windows path through the
// path map. A path with a ".." segment could leave the share the server named, and one that
// is no full path (an empty share) would land in the working directory: both are refused
// (none) and logged.
std::optional<std::string> NativeRecordingPath(std::string_view serverPath);

}  // namespace velmora::audio
