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

ProgramRun RunPanel(const std::string& arguments) {
    const std::string command = std::string(VELMORA_PANEL_BINARY) + " " + arguments + " 2>&1";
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
    ProgramRun help = RunPanel("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"SETTINGS_FILE", "--drive-root", "--discovery-port", "ftp"}) {
        EXPECT_NE(help.output.find(word), std::string::npos) << word;
    }
    ProgramRun bad = RunPanel("--discovery-port 70000");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("--discovery-port"), std::string::npos);
}

TEST(Program, StartUpLaunchSwitchedOffEndsAtOnceWithOneLine) {
    test::TempDir drives;
    std::filesystem::create_directories(drives / "C" / "Orvantis");
    PanelSettings off;
    off.m_LaunchAtStartup = false;
    ASSERT_TRUE(SaveSettingsFile((drives / "C" / "Orvantis" / "Panel.vlx").string(), off));

    // No display is needed: the program ends before it opens any window.
    ProgramRun run = RunPanel("ftp --drive-root " + drives.path().string());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("start-up"), std::string::npos) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
}

}  // namespace
}  // namespace velmora
