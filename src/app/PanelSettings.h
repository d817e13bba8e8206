#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <string>

namespace velmora {

// A window's outer rectangle in desktop pixels.
using WindowRect = platform::Rect;

inline constexpr std::int32_t kUnsetCoordinate = 0x7FFFFFFF;

// The station's settings, stored in "Panel.vlx" as the fields below in this order with no
// header: strings length-prefixed, flags one byte, numbers int32 little-endian.
struct PanelSettings {
    std::string m_PanelName;
    // Until a file says otherwise the rectangle lies off every desktop, so the window start
    // replaces it with the default rectangle of the desktop it finds.
    WindowRect m_WindowRect{kUnsetCoordinate, kUnsetCoordinate, kUnsetCoordinate, kUnsetCoordinate};
    std::string m_ServerIp;
    std::string m_FarName;
    bool m_ShowTopBar = true;
    bool m_HideTaskBar = false;
    bool m_StartFullScreen = false;
    std::int32_t m_StationIndex = 0;
    bool m_LaunchAtStartup = false;
    bool m_AlwaysOnTop = true;
    bool m_LaunchDrawTool = false;
    std::string m_Language;
    bool m_VoiceFilter = false;
    std::string m_LoadedFile;

    friend bool operator==(const PanelSettings&, const PanelSettings&) = default;
};

// Reads the file at `nativePath` into `settings`. False, with nothing changed, when it cannot
// be opened. A short or damaged file fills the fields it holds whole; from the first field it
// cannot hold on, the fields keep their values (strings beyond the end become empty).
// m_LaunchDrawTool is always false after a read.
bool LoadSettingsFile(const std::string& nativePath, PanelSettings& settings);

// Creates or truncates the file and writes every field; false when it cannot be written.
bool SaveSettingsFile(const std::string& nativePath, const PanelSettings& settings);

std::string EncodeSettings(const PanelSettings& settings);
void DecodeSettings(std::string_view bytes, PanelSettings& settings);

}  // namespace velmora
