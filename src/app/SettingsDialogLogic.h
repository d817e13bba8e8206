#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/PanelSettings.h"

namespace velmora {

// One entry of the server's panel list as the settings dialog offers it.
struct PanelListEntry {
    std::string displayName;
    int number = 0;

    bool operator==(const PanelListEntry&) const = default;
};

// An entry's text ("Stage A[x]07") split into the name shown ("Stage A": up to the first "["
// unless the text starts with one) and its number (the two characters before the entry's end,
// read as a decimal number; an entry shorter than two characters gives the number of what it
// has, 0 when empty).
PanelListEntry PanelEntryOf(std::string_view entry);
// Every whole "[|...|]" entry of the list text, in order.
std::vector<PanelListEntry> ParsePanelEntries(std::string_view listText);

// The speech recogniser's language file: exactly 20 bytes, the name followed by zero bytes
// (names longer than 19 characters are cut there, so one zero byte always ends it).
inline constexpr std::size_t kLanguageFileSize = 20;
std::string LanguageFileBytes(std::string_view language);
// Creates or replaces the file whole; a failure is logged and returned.
bool WriteLanguageFile(const std::string& nativePath, std::string_view language);

// A dotted IPv4 address: four decimal numbers 0 to 255 of one to three digits, no leading
// zeros (which some stacks read as octal), nothing else.
bool IsDottedIpv4(std::string_view text);

// The settings the dialog edits, as copies; copied back into the settings only after OK.
struct SettingsDialogFields {
    std::string serverIp;
    std::string farName;
    bool showTopBar = true;
    bool alwaysOnTop = true;
    bool hideTaskBar = false;
    bool startFullScreen = false;
    bool launchAtStartup = false;
    bool launchDrawTool = false;
    std::int32_t stationIndex = 0;
    std::string language;
    bool voiceFilter = false;

    bool operator==(const SettingsDialogFields&) const = default;
};

SettingsDialogFields DialogFieldsOf(const PanelSettings& settings);
void ApplyDialogFields(const SettingsDialogFields& fields, PanelSettings& settings);

// What the dialog's controls hold when OK is pressed.
struct SettingsDialogInput {
    std::string ipText;
    std::string farName;
    bool showTopBar = false;
    bool alwaysOnTop = false;
    bool hideTaskBar = false;
    bool startFullScreen = false;
    bool voiceFilter = false;
    std::optional<std::int32_t> stationIndex;  // none selected
    std::optional<std::string> language;       // none selected
};

// OK's decision: the fields to copy back, or, when the address is no dotted IPv4 address,
// nothing, with `why` saying why (the dialog stays open and nothing is written). A station or
// a language left unselected keeps the value it had.
std::optional<SettingsDialogFields> ReadBackOnOk(const SettingsDialogFields& before,
                                                 const SettingsDialogInput& input,
                                                 std::string* why);

}  // namespace velmora
