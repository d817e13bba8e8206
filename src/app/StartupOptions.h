#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/PanelSettings.h"

namespace velmora {

inline constexpr int kDefaultDiscoveryPort = 1200;

// velmora-panel [SETTINGS_FILE] [--drive-root DIR] [--discovery-port N] [--help]
struct StartupOptions {
    std::string settingsArgument;  // the positional argument, as given
    std::optional<std::string> driveRoot;
    int discoveryPort = kDefaultDiscoveryPort;
    bool help = false;
    std::string error;  // set when the command line cannot be used
};

StartupOptions ParseStartupOptions(const std::vector<std::string>& args);
std::string StartupUsage(const std::string& program);

// The machine's start-up entry passes a text holding "ftp" (plain, case-sensitive).
bool IsStartupLaunch(const std::string& settingsArgument);

// The settings file in the system's own path form: the default file for no argument or a
// start-up launch, else the argument.
std::string ChooseSettingsPath(const std::string& settingsArgument);

// A start-up launch goes on only when the settings allow launching at start-up.
bool ShouldRun(const std::string& settingsArgument, const PanelSettings& settings);

// Numbers in commands and files are written with "%f" and read with atof semantics, and both
// follow LC_NUMERIC. QApplication sets the C locale from the environment on Unix, so on a
// German machine "50.000000" would go out as "50,000000" and "150.5" would be read as 150.
// Called right after the QApplication is constructed, before any thread of ours runs.
void UseCNumericLocale();

}  // namespace velmora
