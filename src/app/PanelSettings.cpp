#include "app/PanelSettings.h"

#include <fstream>
#include <iterator>

#include "net/ByteStream.h"

namespace velmora {
namespace {

// A settings file is a few hundred bytes; anything far larger is not one of ours.
constexpr std::streamsize kMaxSettingsFile = 1 << 20;

// A field that the rest of the file cannot hold whole ends the file: it and every field after
// it keep their values (a string becomes empty), and no later field is read from the bytes of
// a damaged one.
void ReadStringField(net::ByteStream& in, std::string& field) {
    if (!in.ReadString(field)) {
        in.SkipToEnd();
    }
}

void ReadFlag(net::ByteStream& in, bool& field) {
    std::uint8_t raw = 0;
    if (in.ReadUInt8(raw)) {
        field = raw != 0;
    } else {
        in.SkipToEnd();
    }
}

void ReadNumber(net::ByteStream& in, std::int32_t& field) {
    if (!in.ReadInt32(field)) {
        in.SkipToEnd();
    }
}

}  // namespace

std::string EncodeSettings(const PanelSettings& s) {
    net::ByteStream out;
    out.AppendString(s.m_PanelName);
    out.AppendInt32(s.m_WindowRect.left);
    out.AppendInt32(s.m_WindowRect.top);
    out.AppendInt32(s.m_WindowRect.right);
    out.AppendInt32(s.m_WindowRect.bottom);
    out.AppendString(s.m_ServerIp);
    out.AppendString(s.m_FarName);
    out.AppendUInt8(s.m_ShowTopBar ? 1 : 0);
    out.AppendUInt8(s.m_HideTaskBar ? 1 : 0);
    out.AppendUInt8(s.m_StartFullScreen ? 1 : 0);
    out.AppendInt32(s.m_StationIndex);
    out.AppendUInt8(s.m_LaunchAtStartup ? 1 : 0);
    out.AppendUInt8(s.m_AlwaysOnTop ? 1 : 0);
    out.AppendUInt8(s.m_LaunchDrawTool ? 1 : 0);
    out.AppendString(s.m_Language);
    out.AppendUInt8(s.m_VoiceFilter ? 1 : 0);
    out.AppendString(s.m_LoadedFile);
    return std::string(out.bytes());
}

void DecodeSettings(std::string_view bytes, PanelSettings& s) {
    net::ByteStream in(bytes);
    ReadStringField(in, s.m_PanelName);
    // The rectangle is one 16-byte field: it is taken whole or not at all.
    if (in.remaining() >= 16) {
        ReadNumber(in, s.m_WindowRect.left);
        ReadNumber(in, s.m_WindowRect.top);
        ReadNumber(in, s.m_WindowRect.right);
        ReadNumber(in, s.m_WindowRect.bottom);
    } else {
        in.SkipToEnd();
    }
    ReadStringField(in, s.m_ServerIp);
    ReadStringField(in, s.m_FarName);
    ReadFlag(in, s.m_ShowTopBar);
    ReadFlag(in, s.m_HideTaskBar);
    ReadFlag(in, s.m_StartFullScreen);
    ReadNumber(in, s.m_StationIndex);
    ReadFlag(in, s.m_LaunchAtStartup);
    ReadFlag(in, s.m_AlwaysOnTop);
    ReadFlag(in, s.m_LaunchDrawTool);
    ReadStringField(in, s.m_Language);
    ReadFlag(in, s.m_VoiceFilter);
    ReadStringField(in, s.m_LoadedFile);
    s.m_LaunchDrawTool = false;
}

bool LoadSettingsFile(const std::string& nativePath, PanelSettings& settings) {
    std::ifstream file(nativePath, std::ios::binary);
    if (!file) {
        return false;
    }
    std::string bytes(static_cast<std::size_t>(kMaxSettingsFile), '\0');
    file.read(bytes.data(), kMaxSettingsFile);
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    DecodeSettings(bytes, settings);
    return true;
}

bool SaveSettingsFile(const std::string& nativePath, const PanelSettings& settings) {
    std::ofstream file(nativePath, std::ios::binary | std::ios::trunc);
    if (!file) {
        return false;
    }
    const std::string bytes = EncodeSettings(settings);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file.flush());
}

}  // namespace velmora
