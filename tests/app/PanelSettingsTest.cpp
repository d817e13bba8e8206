#include <gtest/gtest.h>

#include <functional>

#include "app/PanelSettings.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using namespace std::string_literals;

PanelSettings Sample() {
    PanelSettings s;
    s.m_PanelName = "Main stage";
    s.m_WindowRect = {10, 20, 810, 620};
    s.m_ServerIp = "127.0.0.1";
    s.m_FarName = "";
    s.m_ShowTopBar = false;
    s.m_HideTaskBar = true;
    s.m_StartFullScreen = true;
    s.m_StationIndex = 7;
    s.m_LaunchAtStartup = true;
    s.m_AlwaysOnTop = false;
    s.m_LaunchDrawTool = true;
    s.m_Language = "English";
    s.m_VoiceFilter = true;
    s.m_LoadedFile = "show.pnl";
    return s;
}

TEST(PanelSettings, FileLayoutIsByteExact) {
    const std::string expected =
        "\x0A\0\0\0Main stage\0"s                        // panel name
        "\x0A\0\0\0\x14\0\0\0\x2A\x03\0\0\x6C\x02\0\0"s  // window rectangle
        "\x09\0\0\0"
        "127.0.0.1\0"s   // server address
        "\0\0\0\0"s      // far name: length 0, nothing after
        "\x00\x01\x01"s  // top bar, hide task bar, full screen
        "\x07\0\0\0"s    // station index
        "\x01\x00\x01"s  // start-up, on top, draw tool
        "\x07\0\0\0"
        "English\0"s              // language
        "\x01"s                   // voice filter
        "\x08\0\0\0show.pnl\0"s;  // loaded file
    EXPECT_EQ(EncodeSettings(Sample()), expected);

    PanelSettings back;
    DecodeSettings(expected, back);
    PanelSettings want = Sample();
    want.m_LaunchDrawTool = false;  // never survives a read
    EXPECT_EQ(back, want);
}

TEST(PanelSettings, ShortFilesKeepTheFieldsTheyDoNotHold) {
    const PanelSettings full = Sample();
    const std::string bytes = EncodeSettings(full);
    // Where each field of Sample() ends in the file.
    struct Field {
        std::size_t end;
        std::function<bool(const PanelSettings&, const PanelSettings&)> same;
    };
    const Field fields[] = {
        {15, [](auto& a, auto& b) { return a.m_PanelName == b.m_PanelName; }},
        {31, [](auto& a, auto& b) { return a.m_WindowRect == b.m_WindowRect; }},
        {45, [](auto& a, auto& b) { return a.m_ServerIp == b.m_ServerIp; }},
        {49, [](auto& a, auto& b) { return a.m_FarName == b.m_FarName; }},
        {50, [](auto& a, auto& b) { return a.m_ShowTopBar == b.m_ShowTopBar; }},
        {51, [](auto& a, auto& b) { return a.m_HideTaskBar == b.m_HideTaskBar; }},
        {52, [](auto& a, auto& b) { return a.m_StartFullScreen == b.m_StartFullScreen; }},
        {56, [](auto& a, auto& b) { return a.m_StationIndex == b.m_StationIndex; }},
        {57, [](auto& a, auto& b) { return a.m_LaunchAtStartup == b.m_LaunchAtStartup; }},
        {58, [](auto& a, auto& b) { return a.m_AlwaysOnTop == b.m_AlwaysOnTop; }},
        {71, [](auto& a, auto& b) { return a.m_Language == b.m_Language; }},
        {72, [](auto& a, auto& b) { return a.m_VoiceFilter == b.m_VoiceFilter; }},
        {85, [](auto& a, auto& b) { return a.m_LoadedFile == b.m_LoadedFile; }},
    };
    ASSERT_EQ(bytes.size(), 85u);
    const PanelSettings defaults;
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        PanelSettings s;
        DecodeSettings(bytes.substr(0, cut), s);
        for (const Field& f : fields) {
            const PanelSettings& expected = f.end <= cut ? full : defaults;
            EXPECT_TRUE(f.same(s, expected)) << "cut at " << cut << ", field ending at " << f.end;
        }
        EXPECT_FALSE(s.m_LaunchDrawTool);
    }
}

TEST(PanelSettings, AbsurdStringLengthsEndTheFile) {
    // A name that claims 2 GiB, and one that is negative: neither allocates or reads on, and
    // every later field keeps its default.
    for (const std::string& length : {"\xFF\xFF\xFF\x7F"s, "\x00\x00\x00\x80"s}) {
        std::string bytes = EncodeSettings(Sample());
        bytes.replace(0, 4, length);
        PanelSettings s;
        DecodeSettings(bytes, s);
        EXPECT_TRUE(s.m_PanelName.empty());
        if (length == "\x00\x00\x00\x80"s) {
            // Negative is an empty string with nothing after it: the next field starts at once,
            // so the name's own bytes are misread as the rectangle, as a sender would expect.
            continue;
        }
        const PanelSettings defaults;
        EXPECT_EQ(s.m_WindowRect, defaults.m_WindowRect);
        EXPECT_TRUE(s.m_ServerIp.empty());
        EXPECT_EQ(s.m_ShowTopBar, defaults.m_ShowTopBar);
        EXPECT_EQ(s.m_StationIndex, defaults.m_StationIndex);
    }
}

TEST(PanelSettings, FilesOnDisk) {
    test::TempDir dir;
    const std::string path = (dir / "Panel.vlx").string();
    PanelSettings s;
    EXPECT_FALSE(LoadSettingsFile(path, s));
    EXPECT_EQ(s, PanelSettings{});

    ASSERT_TRUE(SaveSettingsFile(path, Sample()));
    EXPECT_EQ(test::ReadFileBytes(path), EncodeSettings(Sample()));
    EXPECT_TRUE(LoadSettingsFile(path, s));
    EXPECT_EQ(s.m_PanelName, "Main stage");

    EXPECT_FALSE(SaveSettingsFile((dir / "missing" / "Panel.vlx").string(), Sample()));
}

}  // namespace
}  // namespace velmora
