/*
 * Checks the startup command line: option parsing with its defaults and errors, how the one plain
 * argument picks the settings file and decides whether the panel runs, and how Windows-style paths
 * map under the drive root. Each table case is checked on its own, with the input streamed into
 * the failure message.
 */
#include <gtest/gtest.h>

#include "app/StartupOptions.h"
#include "platform/PathMap.h"

namespace velmora {
namespace {

TEST(StartupOptions, ParsesTheCommandLine) {
    auto parse = [](std::vector<std::string> args) { return ParseStartupOptions(args); };

    // With no arguments the defaults hold: no settings argument, discovery port 1200 and no drive
    // root.
    StartupOptions o = parse({});
    EXPECT_EQ(o.settingsArgument, "");
    EXPECT_EQ(o.discoveryPort, 1200);
    EXPECT_FALSE(o.driveRoot);
    EXPECT_TRUE(o.error.empty());

    // Options come both as two words and as one word joined by "=", in any order around the plain
    // argument.
    o = parse({"D:\\Stage2.vlx", "--drive-root", "/srv/drives", "--discovery-port=4100"});
    EXPECT_EQ(o.settingsArgument, "D:\\Stage2.vlx");
    EXPECT_EQ(*o.driveRoot, "/srv/drives");
    EXPECT_EQ(o.discoveryPort, 4100);
    EXPECT_TRUE(o.error.empty());

    EXPECT_TRUE(parse({"--help"}).help);
    // Each bad line sets an error: a missing or empty value, a port outside 1..65535 or with
    // non-digits, an unknown option, or a second plain argument.
    for (const auto& bad : std::vector<std::vector<std::string>>{{"--discovery-port"},
                                                                 {"--discovery-port", "0"},
                                                                 {"--discovery-port", "70000"},
                                                                 {"--discovery-port", "12ab"},
                                                                 {"--drive-root="},
                                                                 {"--colour"},
                                                                 {"a.vlx", "b.vlx"}}) {
        EXPECT_FALSE(parse(bad).error.empty()) << bad[0];
    }
}

TEST(StartupOptions, StartUpLaunchAndSettingsPath) {
    struct Case {
        std::string argument;
        bool launchAtStartup;
        std::string path;
        bool runs;
    };
    // "ftp" keeps the default settings path and runs only when the saved settings ask for a launch
    // at startup.
    const Case cases[] = {
        {"", false, "C:\\Orvantis\\Panel.vlx", true},
        {"ftp", false, "C:\\Orvantis\\Panel.vlx", false},
        {"ftp", true, "C:\\Orvantis\\Panel.vlx", true},
        {"/autoftpstart", false, "C:\\Orvantis\\Panel.vlx", false},
        {"FTP", false, "FTP", true},  // the test is case-sensitive
        {"D:\\Stage2.vlx", false, "D:\\Stage2.vlx", true},
    };
    for (const Case& c : cases) {
        PanelSettings s;
        s.m_LaunchAtStartup = c.launchAtStartup;
        EXPECT_EQ(ChooseSettingsPath(c.argument), c.path) << c.argument;
        EXPECT_EQ(ShouldRun(c.argument, s), c.runs) << c.argument;
    }
}

TEST(PathMap, MapsDrivesAndSharesUnderTheDriveRoot) {
    // The root is given with a trailing slash, and the mapped paths below show it is not doubled.
    platform::PathMap::SetDriveRoot("/srv/drives/");
    struct Case {
        std::string in, out;
    };
    // Drive letters are upper-cased and backslashes become slashes, UNC shares go under "UNC", and
    // POSIX, relative and empty paths stay as they are.
    const Case cases[] = {
        {"C:\\Orvantis\\Panel.vlx", "/srv/drives/C/Orvantis/Panel.vlx"},
        {"c:\\Orvantis\\Panel Image\\a.png", "/srv/drives/C/Orvantis/Panel Image/a.png"},
        {"D:\\", "/srv/drives/D/"},
        {"E:show.pnl", "/srv/drives/E/show.pnl"},
        {"\\\\stage-pc\\rec\\take1.wav", "/srv/drives/UNC/stage-pc/rec/take1.wav"},
        {"/home/op/panel.vlx", "/home/op/panel.vlx"},
        {"relative\\name.wav", "relative\\name.wav"},
        {"", ""},
    };
    for (const Case& c : cases) {
#ifdef _WIN32
        // On Windows the system's paths are the machine's own.
        EXPECT_EQ(platform::PathMap::ToNative(c.in), c.in) << c.in;
#else
        EXPECT_EQ(platform::PathMap::ToNative(c.in), c.out) << c.in;
#endif
    }
    // The name is what follows the last backslash, or the whole string when it has none.
    EXPECT_EQ(platform::PathMap::FileNameOf("C:\\a\\b\\logo.png"), "logo.png");
    EXPECT_EQ(platform::PathMap::FileNameOf("logo.png"), "logo.png");
}

}  // namespace
}  // namespace velmora
