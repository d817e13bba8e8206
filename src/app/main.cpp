#include <QApplication>
#include <QStyleFactory>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/Autostart.h"
#include "app/CQuilloDlg.h"
#include "app/Logging.h"
#include "app/StartupOptions.h"
#include "audio/SoundPlayer.h"
#include "platform/PathMap.h"

namespace {

// The program's own file, for the start-up entry: the kernel's link to the running image,
// which holds also when the program was started through PATH or a relative name.
std::string ProgramPath(const char* argv0) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        return self.string();
    }
    return std::filesystem::absolute(argv0, error).string();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velmora;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const StartupOptions options = ParseStartupOptions(args);
    if (options.help) {
        std::cout << StartupUsage("velmora-panel");
        return 0;
    }
    if (!options.error.empty()) {
        std::cerr << "velmora-panel: " << options.error << "\n"
                  << "Try 'velmora-panel --help'.\n";
        return 2;
    }
    if (options.driveRoot) {
        platform::PathMap::SetDriveRoot(*options.driveRoot);
    }

    const std::string settingsPath = ChooseSettingsPath(options.settingsArgument);
    PanelSettings settings;
    LoadSettingsFile(platform::PathMap::ToNative(settingsPath), settings);
    // The session's start-up entry follows the default settings file, also on a start-up
    // launch that ends here: a flag turned off takes the entry away.
    const std::string autostartFolder = AutostartFolder();
    const std::string program = ProgramPath(argv[0]);
    if (settingsPath == ChooseSettingsPath("")) {
        std::string error;
        if (!SyncAutostartEntry(autostartFolder, settings.m_LaunchAtStartup, program,
                                platform::PathMap::DriveRoot(), &error)) {
            std::cerr << "velmora-panel: start-up entry: " << error << "\n";
        }
    }
    if (!ShouldRun(options.settingsArgument, settings)) {
        std::cerr << "velmora-panel: launched at start-up, but launching at start-up is off in "
                  << platform::PathMap::ToNative(settingsPath) << "; not starting.\n";
        return 0;
    }

    // Qt 6.4's default media backend (GStreamer) stalls or never shows the picture in some runs;
    // its ffmpeg backend plays steadily. A backend the user chose is kept.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }
    // Qt sees only the program name: the command line is ours alone (an option we do not know,
    // Qt's -platform among them, was refused above). Qt is steered through its environment
    // variables instead, QT_QPA_PLATFORM and the like.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    UseCNumericLocale();
    RouteLibraryLogs();
    // The panel's colours come from the server, never from the desktop theme.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    int code = 0;
    {
        DialogConfig config{settingsPath, options.discoveryPort};
        config.autostartFolder = autostartFolder;
        config.programPath = program;
        CQuilloDlg dialog(config);
        // The server may hide the window (command 151); only closing it ends the run.
        QApplication::setQuitOnLastWindowClosed(false);
        QObject::connect(&dialog, &QDialog::finished, &app, &QCoreApplication::quit);
        dialog.show();
        code = app.exec();
    }
    // A sound thread that had to be abandoned may still hold the audio system's lock, and Qt's
    // own clean-up at exit would wait for it for ever: everything of ours is saved and closed
    // by now, so the program ends without that clean-up.
    if (audio::SoundPlayer::AbandonedThreads() > 0) {
        std::cout.flush();
        std::cerr.flush();
        std::_Exit(code);
    }
    return code;
}
