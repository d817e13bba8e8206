#pragma once

#include "platform/FixedFolders.h"

// The system's fixed places, in the form the server and the stored files know them. Resolve
// them with PathMap::ToNative before touching the file system.
namespace velmora::paths {

inline constexpr const char* kHomeDir = "C:\\Orvantis\\";
inline constexpr const char* kSettingsFileName = "Panel.vlx";
inline constexpr const char* kDefaultSettings = "C:\\Orvantis\\Panel.vlx";
inline constexpr const char* kPanelImageDir = platform::kPanelImageDir;
inline constexpr const char* kScheduleReportFile = platform::kScheduleReportFile;
inline constexpr const char* kSpeechToText = "C:\\Orvantis\\SpeechToText.txt";
inline constexpr const char* kSpeechLanguage = "C:\\Orvantis\\SpeechToTextLan.txt";
inline constexpr const char* kDrawDir = "C:\\Orvantis\\Draw";
inline constexpr const char* kDrawCopyDir = "C:\\Orvantis\\Draw_c";

}  // namespace velmora::paths
