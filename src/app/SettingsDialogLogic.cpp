/*
 * Turns the server's panel list into named, numbered entries, writes the speech recogniser's
 * fixed-size language file, checks dotted IPv4 text, and moves settings between PanelSettings and
 * the dialog's own copy. DialogFieldsOf fills the copy the dialog edits. ReadBackOnOk decides on
 * OK from what the controls hold, and ApplyDialogFields copies an accepted result back.
 * PanelSettings changes only in that last step, so a refused OK leaves it as it was.
 */
#include "app/SettingsDialogLogic.h"

#include "net/WireTexts.h"
#include "platform/FileAccess.h"
#include "platform/Log.h"

namespace velmora {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number at the start of `text` as the server's two-digit fields are read: leading blanks,
// an optional sign, then digits up to the first other character; 0 when there are none.
int LeadingNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    // A sign with no digits after it gives 0, since value stays 0; " -7x" gives -7.
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    int value = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        value = value * 10 + (text[at] - '0');
    }
    return negative ? -value : value;
}

}  // namespace

PanelListEntry PanelEntryOf(std::string_view entry) {
    PanelListEntry out;
    // Only the last two characters are read: "Stage A[x]07" (12 characters) reads "07" and gives
    // 7. An entry of one character, such as "5", is read whole.
    const std::size_t tail = entry.size() >= 2 ? entry.size() - 2 : 0;
    out.number = LeadingNumber(entry.substr(tail));
    // A "[" at position 0, or no "[" at all, keeps the whole text as the name, trailing digits
    // included.
    const std::size_t bracket = entry.find('[');
    out.displayName = std::string(
        bracket != std::string_view::npos && bracket > 0 ? entry.substr(0, bracket) : entry);
    return out;
}

std::vector<PanelListEntry> ParsePanelEntries(std::string_view listText) {
    std::vector<PanelListEntry> entries;
    for (const std::string& entry : net::wire::ParsePanelList(listText)) {
        entries.push_back(PanelEntryOf(entry));
    }
    return entries;
}

std::string LanguageFileBytes(std::string_view language) {
    // At most kLanguageFileSize - 1 = 19 characters are kept, and the padding fills up to 20
    // bytes. So "english" becomes 7 bytes and 13 zero bytes, and one zero byte always ends the
    // name.
    std::string bytes(language.substr(0, kLanguageFileSize - 1));
    bytes.resize(kLanguageFileSize, '\0');
    return bytes;
}

bool WriteLanguageFile(const std::string& nativePath, std::string_view language) {
    if (platform::ReplaceFileWhole(nativePath, LanguageFileBytes(language))) {
        return true;
    }
    platform::LogWarning("app", "language file " + nativePath + " could not be written");
    return false;
}

bool IsDottedIpv4(std::string_view text) {
    int parts = 0;
    std::size_t at = 0;
    for (;;) {
        std::size_t digits = 0;
        int value = 0;
        while (at + digits < text.size() && IsDigit(text[at + digits]) && digits < 4) {
            value = value * 10 + (text[at + digits] - '0');
            ++digits;
        }
        // Empty text or a missing number gives digits 0. "256" fails on value. "01" fails as a
        // leading zero, while "0" alone passes.
        if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && text[at] == '0')) {
            return false;
        }
        at += digits;
        ++parts;
        if (parts == 4) {
            return at == text.size();
        }
        // Text ending, or any character other than a dot, after fewer than four numbers refuses
        // it.
        if (at >= text.size() || text[at] != '.') {
            return false;
        }
        ++at;
    }
}

// Copies field by field. A field added to SettingsDialogFields must also be added here and in
// ApplyDialogFields, or it silently stays at its default or is never written back.
SettingsDialogFields DialogFieldsOf(const PanelSettings& s) {
    SettingsDialogFields f;
    f.serverIp = s.m_ServerIp;
    f.farName = s.m_FarName;
    f.showTopBar = s.m_ShowTopBar;
    f.alwaysOnTop = s.m_AlwaysOnTop;
    f.hideTaskBar = s.m_HideTaskBar;
    f.startFullScreen = s.m_StartFullScreen;
    f.launchAtStartup = s.m_LaunchAtStartup;
    f.launchDrawTool = s.m_LaunchDrawTool;
    f.stationIndex = s.m_StationIndex;
    f.language = s.m_Language;
    f.voiceFilter = s.m_VoiceFilter;
    return f;
}

void ApplyDialogFields(const SettingsDialogFields& f, PanelSettings& s) {
    s.m_ServerIp = f.serverIp;
    s.m_FarName = f.farName;
    s.m_ShowTopBar = f.showTopBar;
    s.m_AlwaysOnTop = f.alwaysOnTop;
    s.m_HideTaskBar = f.hideTaskBar;
    s.m_StartFullScreen = f.startFullScreen;
    s.m_LaunchAtStartup = f.launchAtStartup;
    s.m_LaunchDrawTool = f.launchDrawTool;
    s.m_StationIndex = f.stationIndex;
    s.m_Language = f.language;
    s.m_VoiceFilter = f.voiceFilter;
}

std::optional<SettingsDialogFields> ReadBackOnOk(const SettingsDialogFields& before,
                                                 const SettingsDialogInput& input,
                                                 std::string* why) {
    if (!IsDottedIpv4(input.ipText)) {
        // `why` may be null when the caller needs only the decision.
        if (why != nullptr) {
            *why = "\"" + input.ipText +
                   "\" is not an IPv4 address: four numbers from 0 to 255 with dots between, "
                   "for example 192.168.1.20";
        }
        return std::nullopt;
    }
    // Starting from `before` keeps launchAtStartup and launchDrawTool, which the input does not
    // carry.
    SettingsDialogFields out = before;
    out.serverIp = input.ipText;
    out.farName = input.farName;
    out.showTopBar = input.showTopBar;
    out.alwaysOnTop = input.alwaysOnTop;
    out.hideTaskBar = input.hideTaskBar;
    out.startFullScreen = input.startFullScreen;
    out.voiceFilter = input.voiceFilter;
    if (input.stationIndex) {
        out.stationIndex = *input.stationIndex;
    }
    if (input.language) {
        out.language = *input.language;
    }
    return out;
}

}  // namespace velmora
