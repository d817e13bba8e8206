/*
 * Reads the command line into StartupOptions and decides which settings file is used and whether a
 * start-up launch goes on. ParseStartupOptions stops at the first error and leaves its text in
 * `error`. The positional argument it keeps is what ChooseSettingsPath and ShouldRun read.
 */
#include "app/StartupOptions.h"

#include <charconv>
#include <clocale>

#include "app/FixedPaths.h"

namespace velmora {

StartupOptions ParseStartupOptions(const std::vector<std::string>& args) {
    StartupOptions options;
    bool positionalSeen = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The value comes after "=" in the same argument, or else is the next argument, which is
        // consumed by advancing i. The next argument is taken even when it starts with "--":
        // "--drive-root --help" sets the root to "--help".
        auto value = [&](const std::string& name) -> std::optional<std::string> {
            if (arg.starts_with(name + "=")) {
                return arg.substr(name.size() + 1);
            }
            if (i + 1 < args.size()) {
                return args[++i];
            }
            options.error = name + " needs a value";
            return std::nullopt;
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--drive-root" || arg.starts_with("--drive-root=")) {
            if (auto dir = value("--drive-root")) {
                // "--drive-root=" passes an empty value, which is refused here.
                if (dir->empty()) {
                    options.error = "--drive-root needs a folder";
                } else {
                    options.driveRoot = *dir;
                }
            }
        } else if (arg == "--discovery-port" || arg.starts_with("--discovery-port=")) {
            if (auto text = value("--discovery-port")) {
                int port = 0;
                // from_chars takes no leading blanks or "+". The end check refuses "80x", and the
                // range check refuses "0" and "70000".
                const auto [end, ec] =
                    std::from_chars(text->data(), text->data() + text->size(), port);
                if (ec != std::errc{} || end != text->data() + text->size() || port < 1 ||
                    port > 65535) {
                    options.error =
                        "--discovery-port takes a port number from 1 to 65535, not '" + *text + "'";
                } else {
                    options.discoveryPort = port;
                }
            }
        } else if (arg.starts_with("--")) {
            options.error = "unknown option " + arg;
        } else if (positionalSeen) {
            options.error = "only one settings file can be given (got '" +
                            options.settingsArgument + "' and '" + arg + "')";
        } else {
            options.settingsArgument = arg;
            positionalSeen = true;
        }
        // Arguments after the first error are not read. Flags already set, such as help, stay set.
        if (!options.error.empty()) {
            break;
        }
    }
    return options;
}

std::string StartupUsage(const std::string& program) {
    return "Usage: " + program +
           " [SETTINGS_FILE] [--drive-root DIR] [--discovery-port N]\n"
           "\n"
           "Shows the panels of a Velmora server full-screen and sends every press back.\n"
           "\n"
           "  SETTINGS_FILE        settings file to load and save (default "
           "C:\\Orvantis\\Panel.vlx).\n"
           "                       A text containing \"ftp\" marks a launch by the machine's\n"
           "                       start-up entry: the default file is used, and the program\n"
           "                       ends at once unless its settings allow launching at start-up.\n"
           "  --drive-root DIR     folder that stands for the Windows drives: C:\\a\\b is read as\n"
           "                       DIR/C/a/b and \\\\host\\share\\a as DIR/UNC/host/share/a\n"
           "                       (default $VELMORA_DRIVE_ROOT, else\n"
           "                       ~/.local/share/velmora-panel/drives).\n"
           "  --discovery-port N   the server's discovery port (default 1200).\n"
           "  -h, --help           show this text.\n";
}

bool IsStartupLaunch(const std::string& settingsArgument) {
    return settingsArgument.find("ftp") != std::string::npos;
}

std::string ChooseSettingsPath(const std::string& settingsArgument) {
    // A start-up launch ignores the path it passed and uses the default file.
    if (settingsArgument.empty() || IsStartupLaunch(settingsArgument)) {
        return std::string(paths::kHomeDir) + paths::kSettingsFileName;
    }
    return settingsArgument;
}

bool ShouldRun(const std::string& settingsArgument, const PanelSettings& settings) {
    return !IsStartupLaunch(settingsArgument) || settings.m_LaunchAtStartup;
}

void UseCNumericLocale() {
    // Only LC_NUMERIC is reset; the other locale categories stay as the environment set them.
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace velmora
