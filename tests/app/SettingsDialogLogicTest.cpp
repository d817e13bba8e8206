/*
 * Checks the settings dialog's decisions without any widgets: splitting the server's panel list
 * into names and numbers, the fixed 20-byte language file, the dotted IPv4 test for the server
 * address, and ReadBackOnOk, which merges control input into the stored fields or refuses with a
 * reason. A round trip through DialogFieldsOf and ApplyDialogFields checks that the settings come
 * back whole. Table rows stream their input on failure, so a failing case names itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SettingsDialogLogic.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

// Each entry sits between "[|" and "|]"; a "[x]" after the name is dropped and trailing digits
// give the number, so "Stage A[x]07" yields "Stage A" and 7, while "Lobby03" keeps its whole text
// as the name and gives 3.
TEST(PanelListEntries, SplitIntoNamesAndNumbers) {
    struct Case {
        const char* list;
        std::vector<PanelListEntry> entries;
    } const cases[] = {
        {"[|Stage A[x]07|][|Lobby03|]", {{"Stage A", 7}, {"Lobby03", 3}}},
        // Shorter than two characters: the number of what there is, never before the start.
        {"[|7|]", {{"7", 7}}},
        {"[||]", {{"", 0}}},
        // A "[" at the start is part of the name.
        {"[|[x]12|]", {{"[x]12", 12}}},
        {"[|Foyer 5|]", {{"Foyer 5", 5}}},
        {"[|Left-4|]", {{"Left-4", -4}}},
        {"[|Hall|]", {{"Hall", 0}}},
        // An entry that never closes ends the list.
        {"[|Stage|][|Broken", {{"Stage", 0}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParsePanelEntries(c.list), c.entries) << c.list;
    }
}

// Always twenty bytes: "English" is 7 bytes plus 13 zeros, and the 28-byte name is cut to its
// first 19 bytes so the last byte is still a zero.
TEST(LanguageFile, IsTwentyBytesOfNameAndZeros) {
    EXPECT_EQ(LanguageFileBytes("English"), std::string("English") + std::string(13, '\0'));
    EXPECT_EQ(LanguageFileBytes(""), std::string(20, '\0'));
    const std::string cut = LanguageFileBytes("A language name far too long");
    EXPECT_EQ(cut, std::string("A language name far") + '\0');

    test::TempDir dir;
    const std::string path = (dir / "SpeechToTextLan.txt").string();
    test::WriteFileBytes(path, std::string(64, 'x'));  // a longer file is cut to 20 bytes
    ASSERT_TRUE(WriteLanguageFile(path, "Hebrew"));
    EXPECT_EQ(test::ReadFileBytes(path), std::string("Hebrew") + std::string(14, '\0'));
    // A path whose directory does not exist makes the write report failure.
    EXPECT_FALSE(WriteLanguageFile((dir / "no-such-dir" / "x.txt").string(), "English"));
}

// Passing needs exactly four decimal parts of 0 to 255, with no leading zeros, signs or
// surrounding spaces; host names fail.
TEST(ServerAddress, OnlyDottedIpv4Passes) {
    struct Case {
        const char* text;
        bool valid;
    } const cases[] = {
        {"192.168.1.20", true},
        {"0.0.0.0", true},
        {"255.255.255.255", true},
        {"127.0.0.1", true},
        {"", false},
        {"256.1.1.1", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"1.2.3.4 ", false},
        {" 1.2.3.4", false},
        {"1..3.4", false},
        {"01.2.3.4", false},
        {"1.2.3.x", false},
        {"server.local", false},
        {"1.2.3.1000", false},
        {"-1.2.3.4", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDottedIpv4(c.text), c.valid) << '"' << c.text << '"';
    }
}

// Before plays the stored fields and Input the dialog's controls; launchAtStartup is set only in
// Before, since the input has no such control, so the tests can see it pass through.
class OkDecision : public ::testing::Test {
protected:
    SettingsDialogFields Before() const {
        SettingsDialogFields f;
        f.serverIp = "10.0.0.1";
        f.stationIndex = 4;
        f.language = "Hebrew";
        f.launchAtStartup = true;
        return f;
    }
    SettingsDialogInput Input() const {
        SettingsDialogInput in;
        in.ipText = "10.0.0.2";
        in.farName = "Booth";
        in.showTopBar = false;
        in.alwaysOnTop = true;
        in.voiceFilter = true;
        in.stationIndex = 6;
        in.language = "English";
        return in;
    }
};

TEST_F(OkDecision, CopiesTheControlsAndCarriesWhatTheyDoNotShow) {
    const auto out = ReadBackOnOk(Before(), Input(), nullptr);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->serverIp, "10.0.0.2");
    EXPECT_EQ(out->farName, "Booth");
    EXPECT_FALSE(out->showTopBar);
    EXPECT_TRUE(out->voiceFilter);
    EXPECT_EQ(out->stationIndex, 6);
    EXPECT_EQ(out->language, "English");
    EXPECT_TRUE(out->launchAtStartup);
}

// Resetting the optionals stands for an empty selection in the station and language lists.
TEST_F(OkDecision, NothingSelectedKeepsTheOldStationAndLanguage) {
    SettingsDialogInput in = Input();
    in.stationIndex.reset();
    in.language.reset();
    const auto out = ReadBackOnOk(Before(), in, nullptr);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->stationIndex, 4);
    EXPECT_EQ(out->language, "Hebrew");
}

TEST_F(OkDecision, ABadAddressRefusesWithAReason) {
    SettingsDialogInput in = Input();
    in.ipText = "10.0.0";
    std::string why;
    EXPECT_FALSE(ReadBackOnOk(Before(), in, &why));
    EXPECT_NE(why.find("10.0.0"), std::string::npos);
}

// Only the panel name is set on the copy beforehand, so equality shows the round trip restores the
// address, station, language and draw-tool flag.
TEST(SettingsDialogFieldsTest, RoundTripThroughTheSettings) {
    PanelSettings s;
    s.m_PanelName = "Stage";
    s.m_ServerIp = "1.2.3.4";
    s.m_StationIndex = 3;
    s.m_Language = "English";
    s.m_LaunchDrawTool = true;
    PanelSettings copy;
    copy.m_PanelName = "Stage";
    ApplyDialogFields(DialogFieldsOf(s), copy);
    EXPECT_EQ(copy, s);
}

}  // namespace
}  // namespace velmora
