/*
 * Maps Windows drive and UNC paths into folders under one process-wide drive root on non-Windows
 * builds, and passes paths through unchanged on Windows. The root is set explicitly or taken
 * lazily from the environment on the first DriveRoot call. ToNative reads it on every mapping, so
 * a SetDriveRoot made after paths were mapped affects only later paths.
 */
#include "platform/PathMap.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

namespace velmora::platform {
namespace {

// Guards g_root and g_rootSet together, so the default root is computed at most once.
std::mutex g_mutex;
std::string g_root;
bool g_rootSet = false;

#ifndef _WIN32
// Turns each backslash of rest into a slash; slashes already present pass through.
std::string JoinSegments(std::string base, std::string_view rest) {
    for (char c : rest) {
        base += (c == '\\') ? '/' : c;
    }
    return base;
}
#endif

}  // namespace

// An empty variable counts as unset, and each source is tried in turn down to a fixed folder under
// /tmp.
std::string PathMap::DefaultDriveRoot() {
    if (const char* env = std::getenv("VELMORA_DRIVE_ROOT"); env != nullptr && *env != '\0') {
        return env;
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
        return std::string(data) + "/velmora-panel/drives";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::string(home) + "/.local/share/velmora-panel/drives";
    }
    return "/tmp/velmora-panel/drives";
}

void PathMap::SetDriveRoot(std::string root) {
    // Stripped so that ToNative's added "/" does not double: "/data/" becomes "/data", while a
    // lone "/" is kept.
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    std::lock_guard lock(g_mutex);
    g_root = std::move(root);
    g_rootSet = true;
}

std::string PathMap::DriveRoot() {
    std::lock_guard lock(g_mutex);
    if (!g_rootSet) {
        g_root = DefaultDriveRoot();
        g_rootSet = true;
    }
    return g_root;
}

std::string PathMap::ToNative(std::string_view path) {
#ifdef _WIN32
    return std::string(path);
#else
    // Example with root "/r": "c:\Orvantis\a" gives "/r/C/Orvantis/a"; "c:x" gets a slash inserted
    // and gives "/r/C/x".
    const bool drivePath =
        path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    if (drivePath) {
        std::string native = DriveRoot() + "/" + static_cast<char>(std::toupper(path[0]));
        std::string_view rest = path.substr(2);
        if (!rest.empty() && rest.front() != '\\' && rest.front() != '/') {
            native += '/';
        }
        return JoinSegments(std::move(native), rest);
    }
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        // Example: "\\host\share\a" gives "/r/UNC/host/share/a".
        return JoinSegments(DriveRoot() + "/UNC/", path.substr(2));
    }
    return std::string(path);
#endif
}

std::string PathMap::FileNameOf(std::string_view path) {
    // With no separator the whole path is returned; a trailing separator gives an empty name.
    const std::size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace velmora::platform
