#pragma once

#include <string>
#include <string_view>

namespace velmora::platform {

// Turns the Windows paths of the system (its fixed "C:\Orvantis\..." folders and the paths the
// server sends) into paths of this machine. On Windows it is the identity. Elsewhere a drive
// path "X:\a\b" becomes "<drive root>/X/a/b" and a UNC path "\\host\share\a" becomes
// "<drive root>/UNC/host/share/a"; any other path is used as it stands.
class PathMap {
public:
    // The drive root used until SetDriveRoot is called: $VELMORA_DRIVE_ROOT, else a folder in
    // the user's data directory.
    static std::string DefaultDriveRoot();

    static void SetDriveRoot(std::string root);
    static std::string DriveRoot();

    static std::string ToNative(std::string_view windowsPath);
    // The part after the last backslash (or slash): the plain file name of a path.
    static std::string FileNameOf(std::string_view windowsPath);
};

}  // namespace velmora::platform
