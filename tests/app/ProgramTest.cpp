// The panel program as a user starts it: options, help and the start-up launch rule.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "app/PanelSettings.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

struct ProgramRun {
    int status;
    std::string output;  // standard output and standard error together
};

// The program keeps the session's start-up entry under XDG_CONFIG_HOME: a run of a test gets
// a folder of its own, never the real one of the user running the tests.
ProgramRun RunPanel(const std::string& arguments, const std::string& configHome) {
    const std::string command = "XDG_CONFIG_HOME='" + configHome + "' " +
                                std::string(VELMORA_PANEL_BINARY) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ProgramRun run{-1, {}};
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        run.output += buffer.data();
    }
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

TEST(Program, HelpAndBadOptions) {
    test::TempDir config;
    ProgramRun help = RunPanel("--help", config.path().string());
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"SETTINGS_FILE", "--drive-root", "--discovery-port", "ftp"}) {
        EXPECT_NE(help.output.find(word), std::string::npos) << word;
    }
    ProgramRun bad = RunPanel("--discovery-port 70000", config.path().string());
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("--discovery-port"), std::string::npos);
}

TEST(Program, StartUpLaunchSwitchedOffEndsAtOnceWithOneLine) {
    test::TempDir drives;
    std::filesystem::create_directories(drives / "C" / "Orvantis");
    PanelSettings off;
    off.m_LaunchAtStartup = false;
    ASSERT_TRUE(SaveSettingsFile((drives / "C" / "Orvantis" / "Panel.vlx").string(), off));

    // The session's start-up entry that launched it is still there.
    test::TempDir config;
    const auto entry = config / "autostart" / "velmora-panel.desktop";
    std::filesystem::create_directories(entry.parent_path());
    test::WriteFileBytes(entry, "[Desktop Entry]\n");

    // No display is needed: the program ends before it opens any window.
    ProgramRun run = RunPanel("ftp --drive-root " + drives.path().string(), config.path().string());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("start-up"), std::string::npos) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    // With the flag off the entry goes, so the next session does not even start the program.
    EXPECT_FALSE(std::filesystem::exists(entry));
}

}  // namespace
}  // namespace velmora
