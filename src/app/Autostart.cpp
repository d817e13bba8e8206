/*
 * Builds and keeps in step the XDG autostart desktop entry. AutostartFolder finds where the entry
 * lives, and the two escaping helpers turn the program path and the drive root into a valid Exec
 * line. AutostartEntryText assembles the entry from them, and SyncAutostartEntry writes or removes
 * it according to the launch flag. The sync compares against the file's current text first, so an
 * unchanged entry is not rewritten.
 */
#include "app/Autostart.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/FileAccess.h"

namespace velmora {

std::string AutostartFolder() {
#ifdef _WIN32
    // There is no folder on Windows, so SyncAutostartEntry does nothing there.
    return {};
#else
    // XDG_CONFIG_HOME counts only when it starts with '/'. A relative or empty value falls back to
    // HOME.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
        return std::string(config) + "/autostart";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::string(home) + "/.config/autostart";
    }
    return {};
#endif
}

std::string EscapeStringValue(std::string_view value) {
    std::string escaped;
    for (const char c : value) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string QuoteExecArgument(std::string_view argument) {
    // The Exec rules: inside double quotes, ", `, $ and \ take a backslash, and % starts a
    // field code, so a literal one is %%. Then the line is a string value like any other, whose
    // own escapes apply on top (so a backslash ends up doubled twice).
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
        if (c == '%') {
            quoted += '%';
        }
    }
    quoted += '"';
    // Worked example: a"b%c becomes "a\"b%%c" under the Exec rules, and then "a\\"b%%c" once the
    // string escape doubles the backslash.
    return EscapeStringValue(quoted);
}

std::string AutostartEntryText(const std::string& program, const std::string& driveRoot) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Velmora panel\n"
           "Comment=Starts the Velmora panel with the session when its settings ask for it\n"
           "Exec=" +
           QuoteExecArgument(program) + " ftp --drive-root " + QuoteExecArgument(driveRoot) +
           "\n"
           // A removed program is not started (nor complained about) at the next session.
           "TryExec=" +
           EscapeStringValue(program) +
           "\n"
           "Icon=velmora-panel\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool SyncAutostartEntry(const std::string& folder, bool launchAtStartup, const std::string& program,
                        const std::string& driveRoot, std::string* error) {
    // An empty folder (Windows, or neither variable set) counts as success, because there is
    // nowhere to keep an entry.
    if (folder.empty()) {
        return true;
    }
    const std::filesystem::path file = std::filesystem::path(folder) / kAutostartFileName;
    std::error_code failure;
    if (!launchAtStartup) {
        // Removing a file that does not exist sets no error code, so turning the flag off returns
        // true when there was no entry.
        std::filesystem::remove(file, failure);
        if (failure && error != nullptr) {
            *error = "cannot remove " + file.string() + ": " + failure.message();
        }
        return !failure;
    }
    const std::string text = AutostartEntryText(program, driveRoot);
    constexpr std::size_t kEntryLimit = 64 * 1024;
    std::string current;
    // Any failed read leads on to writing the entry anew, whatever the reason for the failure.
    if (platform::ReadRegularFile(file.string(), kEntryLimit, current) && current == text) {
        return true;
    }
    // Its error code is not checked here. Only the write's result decides what is returned.
    std::filesystem::create_directories(folder, failure);
    if (!platform::ReplaceFileWhole(file.string(), text)) {
        if (error != nullptr) {
            *error = "cannot write " + file.string();
        }
        return false;
    }
    return true;
}

}  // namespace velmora
