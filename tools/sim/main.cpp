// velmora-sim: a Velmora server simulator for trying the panel without a server.
#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QJsonObject>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>

#include "sim/CommandLog.h"
#include "sim/ControlInput.h"
#include "sim/SimOptions.h"
#include "sim/Simulator.h"

namespace {

// Both ends of a socket pair: the signal handler writes to index 1 and the event loop's notifier
// reads from index 0.
int g_signalPipe[2] = {-1, -1};

// Only writes one byte, so the handler does nothing beyond a single write call; a failed write is
// ignored.
void OnSignal(int) {
    const char byte = 's';
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

int Fail(const std::string& message, int code) {
    std::fprintf(stderr, "velmora-sim: %s\n", message.c_str());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velmora::sim;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const std::optional<SimOptions> options = ParseSimOptions(args, error);
    if (!options) {
        // Bad options exit with code 2; every later failure exits with code 1.
        return Fail(error, 2);
    }
    if (options->help) {
        std::fputs(SimHelpText().c_str(), stdout);
        return 0;
    }

    QCoreApplication app(argc, argv);
    // Signals become a byte on a pipe that the event loop watches, so shutdown runs on the main
    // thread like everything else.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) {
        return Fail("cannot create the signal pipe", 1);
    }
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    // Reads the byte to drain the pair, so the notifier does not fire again for the same signal,
    // then ends the event loop.
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls interrupted by SIGINT or SIGTERM are restarted instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Ignoring SIGPIPE makes writes to a closed peer return an error rather than end the process.
    std::signal(SIGPIPE, SIG_IGN);

    CommandLog log(stdout);
    if (!options->logFile.empty() && !log.OpenFile(options->logFile, error)) {
        return Fail(error, 1);
    }
    Simulator simulator(*options, log);
    if (!simulator.LoadPanels(error)) {
        return Fail(error, 1);
    }
    if (!simulator.Listen(error)) {
        return Fail(error, 1);
    }
    auto logScript = [&log](const std::string& line, const ScriptResult& result) {
        // A blank line with no result message leaves no trace in the log.
        if (line.empty() && result.message.empty()) {
            return;
        }
        log.Event("script", QJsonObject{{"line", QString::fromStdString(line)},
                                        {"ok", result.ok},
                                        {"message", QString::fromStdString(result.message)}});
    };
    ControlServer control(simulator, logScript);
    // A negative control port means no control server; the listening record then reports -1.
    if (options->controlPort >= 0 && !control.Listen(options->controlPort, error)) {
        return Fail(error, 1);
    }

    const QJsonObject ports{{"event", "listening"},
                            {"discoveryPort", simulator.DiscoveryPort()},
                            {"dataPort", simulator.DataPort()},
                            {"controlPort", options->controlPort >= 0 ? control.Port() : -1}};
    // When the log goes to a file, the listening record is also written to stdout, so the ports
    // stay visible there.
    if (!options->logFile.empty()) {
        CommandLog(stdout).Write(ports);
    }
    log.Write(ports);
    // An empty panel list is only logged as an error; the simulator still runs.
    if (simulator.PanelNames().empty()) {
        log.Error("no panels loaded (see --panel, --panels, --panel-file)");
    }

    // Left empty unless the option is set, so reaching the end of stdin does not stop the
    // simulator by default.
    std::function<void()> atEndOfInput;
    if (options->quitAtEndOfInput) {
        atEndOfInput = [] { QCoreApplication::quit(); };
    }
    StdinReader stdinReader(
        [&](const std::string& line) {
            const ScriptResult result = RunScriptLine(line, simulator);
            logScript(line, result);
            // Failed script lines are logged and also printed to stderr.
            if (!result.ok) {
                std::fprintf(stderr, "velmora-sim: %s\n", result.message.c_str());
            }
        },
        atEndOfInput);
    stdinReader.Start();

    const int code = app.exec();
    log.Event("stopped");
    return code;
}
