// Writes or edits a panel settings file from the command line, for stations set up by script
// and for the demo.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/PanelSettings.h"

namespace {

// Printed on stdout for --help and when there are no arguments, and on stderr after the error line
// for a missing value or an unknown option. A bad value prints only its own error line.
const char* kUsage =
    "Usage: velmora-settings FILE [--server IP] [--panel NAME] [--far-name NAME]\n"
    "                        [--station N] [--top-bar 0|1] [--on-top 0|1] [--full-screen 0|1]\n"
    "                        [--launch-at-startup 0|1] [--voice-filter 0|1] [--language NAME]\n"
    "                        [--rect LEFT,TOP,RIGHT,BOTTOM]\n"
    "Reads FILE when it exists, changes the fields given and writes it back.\n";

// Accepts exactly "0" or "1". Anything else, such as "true", "yes" or "01", returns false and
// leaves out as it was.
bool Flag(const std::string& text, bool& out) {
    if (text != "0" && text != "1") {
        return false;
    }
    out = text == "1";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using velmora::PanelSettings;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage;
        // No arguments is a usage error (exit 2), while --help or -h is a success (exit 0). Both
        // are recognised only as the first argument, because later arguments are read as option
        // and value pairs.
        return args.empty() ? 2 : 0;
    }
    const std::string file = args[0];
    PanelSettings settings;
    // Its result is not checked. The options below are applied to whatever settings holds after
    // the call, and the file is written whether or not the load succeeded.
    velmora::LoadSettingsFile(file, settings);
    // Options come as name and value pairs after FILE, so i steps by two. A repeated option
    // overwrites the earlier value.
    for (std::size_t i = 1; i < args.size(); i += 2) {
        // A trailing name with no value, e.g. "FILE --server" (size 2, i = 1), stops here before
        // anything is written.
        if (i + 1 >= args.size()) {
            std::cerr << "velmora-settings: " << args[i] << " needs a value\n" << kUsage;
            return 2;
        }
        const std::string& name = args[i];
        const std::string& value = args[i + 1];
        bool ok = true;
        if (name == "--server") {
            settings.m_ServerIp = value;
        } else if (name == "--panel") {
            settings.m_PanelName = value;
        } else if (name == "--far-name") {
            settings.m_FarName = value;
        } else if (name == "--language") {
            settings.m_Language = value;
        } else if (name == "--rect") {
            velmora::WindowRect r;
            // All four numbers must parse and the rectangle needs positive width and height.
            // "0,0,800,600" passes, and "10,0,10,5" fails on zero width.
            ok = std::sscanf(value.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) ==
                     4 &&
                 r.right > r.left && r.bottom > r.top;
            settings.m_WindowRect = r;
        } else if (name == "--station") {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            // end must have moved past at least one digit and reached the end of the text, and the
            // number must be 0 to 9. "3" passes, while "12", "3a" and "" fail.
            ok = end != value.c_str() && *end == '\0' && n >= 0 && n <= 9;
            settings.m_StationIndex = static_cast<int>(n);
        } else if (name == "--top-bar") {
            ok = Flag(value, settings.m_ShowTopBar);
        } else if (name == "--on-top") {
            ok = Flag(value, settings.m_AlwaysOnTop);
        } else if (name == "--full-screen") {
            ok = Flag(value, settings.m_StartFullScreen);
        } else if (name == "--launch-at-startup") {
            ok = Flag(value, settings.m_LaunchAtStartup);
        } else if (name == "--voice-filter") {
            ok = Flag(value, settings.m_VoiceFilter);
        } else {
            std::cerr << "velmora-settings: unknown option " << name << "\n" << kUsage;
            return 2;
        }
        // settings may already hold the rejected value, but returning here skips SaveSettingsFile,
        // so the file changes only when every option is valid.
        if (!ok) {
            std::cerr << "velmora-settings: bad value '" << value << "' for " << name << "\n";
            return 2;
        }
    }
    // Exit code 1 marks a write failure, kept apart from the 2 used for command-line errors.
    if (!velmora::SaveSettingsFile(file, settings)) {
        std::cerr << "velmora-settings: cannot write " << file << "\n";
        return 1;
    }
    return 0;
}
