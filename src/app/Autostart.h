#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The desktop's start-up entry (an XDG autostart file) that starts the panel when the
// operator's session begins. It starts the program with the "ftp" argument, so the settings
// decide whether such a start goes on; it mirrors the default settings file, the one a start
// with "ftp" reads.

inline constexpr const char* kAutostartFileName = "velmora-panel.desktop";

// $XDG_CONFIG_HOME/autostart, else $HOME/.config/autostart; empty when neither is set (and on
// Windows, whose start-up entries live elsewhere).
std::string AutostartFolder();

// A string value of a desktop file, escaped.
std::string EscapeStringValue(std::string_view value);

// One argument of an Exec line: always quoted, with the desktop file's escapes.
std::string QuoteExecArgument(std::string_view argument);

// The entry's text for the program at `program` (absolute) and the drive root in use.
std::string AutostartEntryText(const std::string& program, const std::string& driveRoot);

// Makes `folder`/velmora-panel.desktop match the flag: written when on (only when its text
// differs, and whole, so a session starting meanwhile never reads half an entry), removed when
// off. False, with the reason in `error`, when that fails; an empty folder
// does nothing.
bool SyncAutostartEntry(const std::string& folder, bool launchAtStartup, const std::string& program,
                        const std::string& driveRoot, std::string* error);

}  // namespace velmora
