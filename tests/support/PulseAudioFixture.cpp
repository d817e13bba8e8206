/*
 * Runs a private PulseAudio daemon and parec recorders as child processes for audio tests, and
 * measures the recorded s16le samples. Spawn is the one way children start: it finds the program
 * on PATH, sends its output into files in the daemon's runtime folder and arms SIGTERM on parent
 * death; WaitForExit and EndChild poll and reap them. PulseAudioDaemon::Start spawns the daemon,
 * polls pactl info until it answers, selects the null sink and pipe source, then points
 * PULSE_SERVER at it, and Stop undoes that variable. SinkRecorder needs a running daemon and
 * reaches it through the daemon's socket address and runtime folder.
 */
#include "support/PulseAudioFixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

// Read by EnvironmentWith to build each child's environment.
extern char** environ;

namespace velmora::test {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Returns the first PATH entry that holds an executable of that name, or nothing when none does;
// an empty entry (as in "a::b") means the current directory, and an unset PATH falls back to
// /usr/bin:/bin.
std::optional<fs::path> FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

// This process's environment with the given NAME=value entries replacing or adding to it.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        // An entry is matched by the text before its first '='. Example: with HOME=/home/u in the
        // environment and the override HOME=/x, the old entry is dropped here and HOME=/x is
        // appended below, while PATH stays as it was.
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& o : overrides) {
            replaced = replaced || o.substr(0, o.find('=')) == name;
        }
        if (!replaced) {
            env.push_back(entry);
        }
    }
    // Overrides go last, so they are present even when the environment had no entry of that name.
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

// Starts argv[0] from PATH with stdout and stderr sent to the given files; returns its pid or
// -1. The child gets SIGTERM when this process dies, so a test that crashes leaves no daemon or
// recorder behind.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err,
            const std::vector<std::string>& envOverrides = {}) {
    // args.at(0) throws when args is empty.
    const std::optional<fs::path> program = FindOnPath(args.at(0));
    if (!program) {
        return -1;
    }
    // Everything the child needs is prepared before fork: after it only async-signal-safe
    // calls are allowed, as other threads may hold locks.
    const std::string programPath = program->string();
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const std::vector<std::string> env = EnvironmentWith(envOverrides);
    std::vector<char*> envp;
    for (const auto& e : env) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
    const std::string outPath = out.string();
    const std::string errPath = err.string();
    // Taken before fork so the child can tell whether this process had already died before the
    // death signal was armed.
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid != 0) {
        return pid < 0 ? -1 : pid;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent ended between fork and prctl, no death signal would ever arrive, so a
    // re-parented child quits at once.
    if (::getppid() != parent) {
        ::_exit(127);
    }
    // Standard input comes from /dev/null so the child never reads this process's terminal; stdout
    // is opened truncated and stderr opened for appending.
    const int in = ::open("/dev/null", O_RDONLY);
    const int o = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (in < 0 || o < 0 || e < 0) {
        ::_exit(127);
    }
    ::dup2(in, STDIN_FILENO);
    ::dup2(o, STDOUT_FILENO);
    ::dup2(e, STDERR_FILENO);
    // Nothing else of ours (sound server connections, test files) goes into the child.
    if (::close_range(3, ~0U, 0) != 0) {
        // Fallback when close_range fails: close a fixed range of descriptors one by one.
        for (int fd = 3; fd < 4096; ++fd) {
            ::close(fd);
        }
    }
    ::execve(programPath.c_str(), argv.data(), envp.data());
    ::_exit(127);
}

// Waits up to ms for pid to end; true when it has ended (and has been reaped).
bool WaitForExit(pid_t pid, int ms, int* status = nullptr) {
    // Polls with WNOHANG every 20 ms until the deadline; ms = 0 gives a single check. ECHILD
    // counts as ended because the pid is no longer a child to wait for, for example when it was
    // already reaped, and the status then stays 0.
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    int st = 0;
    while (true) {
        const pid_t r = ::waitpid(pid, &st, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD)) {
            if (status != nullptr) {
                *status = st;
            }
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Ends a child of ours: first the polite signal, then the blunt one.
void EndChild(pid_t pid, int politeSignal, int graceMs) {
    // A child that has already ended is only reaped, with no signal sent.
    if (WaitForExit(pid, 0)) {
        return;
    }
    ::kill(pid, politeSignal);
    // After graceMs without an exit, SIGKILL follows and up to 5 s more is spent reaping it.
    if (!WaitForExit(pid, graceMs)) {
        ::kill(pid, SIGKILL);
        WaitForExit(pid, 5000);
    }
}

// Splits on whitespace, so Pactl cannot pass a single argument that contains spaces.
std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::stringstream in(text);
    std::string w;
    while (in >> w) {
        words.push_back(w);
    }
    return words;
}

}  // namespace

bool PulseAudioDaemon::Installed() {
    return FindOnPath("pulseaudio") && FindOnPath("pactl") && FindOnPath("parec");
}

PulseAudioDaemon::PulseAudioDaemon(MicFormat mic) : m_Mic(mic) {}

// Stopping here ends the daemon and restores PULSE_SERVER even when a test never calls Stop.
PulseAudioDaemon::~PulseAudioDaemon() {
    Stop();
}

std::string PulseAudioDaemon::ServerAddress() const {
    // This is the socket path passed as socket= to module-native-protocol-unix in Start.
    return "unix:" + (m_Dir.path() / "native").string();
}

bool PulseAudioDaemon::Start(std::string* error) {
    // Every failure path quotes the daemon log and stops whatever was started; Stop does nothing
    // once m_Pid is -1.
    auto fail = [&](const std::string& why) {
        if (error != nullptr) {
            *error = why + " (log: " + ReadFileBytes(m_Dir.path() / "daemon.log") + ")";
        }
        Stop();
        return false;
    };
    // A second Start while running neither restarts the daemon nor touches PULSE_SERVER.
    if (Running()) {
        return true;
    }
    if (!Installed()) {
        return fail("pulseaudio, pactl or parec is not installed");
    }
    const fs::path dir = m_Dir.path();
    fs::create_directories(dir / "state");
    fs::create_directories(dir / "config");
    const std::vector<std::string> args = {
        "pulseaudio",
        "--daemonize=no",
        "--system=false",
        "--exit-idle-time=-1",
        "--use-pid-file=no",
        "--high-priority=no",
        "--realtime=no",
        "-n",
        "--load=module-native-protocol-unix auth-anonymous=1 socket=" + (dir / "native").string(),
        "--load=module-null-sink sink_name=out",
        "--load=module-pipe-source source_name=mic file=" + MicFifo().string() +
            " format=s16le rate=" + std::to_string(m_Mic.rate) +
            " channels=" + std::to_string(m_Mic.channels),
    };
    // Everything the daemon keeps goes into our folder, not into the user's.
    const std::vector<std::string> env = {
        "HOME=" + dir.string(),
        "XDG_RUNTIME_DIR=" + dir.string(),
        "PULSE_RUNTIME_PATH=" + dir.string(),
        "PULSE_STATE_PATH=" + (dir / "state").string(),
        "XDG_CONFIG_HOME=" + (dir / "config").string(),
    };
    // Both streams go to daemon.log, which fail quotes in the error text.
    m_Pid = Spawn(args, dir / "daemon.log", dir / "daemon.log", env);
    if (m_Pid <= 0) {
        m_Pid = -1;
        return fail("cannot start pulseaudio");
    }
    // Readiness is polled with pactl info every 50 ms for up to 15 s, checking each time whether
    // the daemon has already exited.
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (Pactl("info") != 0) {
        if (WaitForExit(m_Pid, 0)) {
            // The child was already reaped by WaitForExit, so m_Pid is cleared before fail calls
            // Stop, which then does nothing more.
            m_Pid = -1;
            return fail("pulseaudio exited during start-up");
        }
        if (Clock::now() >= deadline) {
            return fail("pulseaudio did not answer within 15 s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (Pactl("set-default-sink out") != 0 || Pactl("set-default-source mic") != 0) {
        return fail("cannot select the null sink and the pipe source");
    }
    // The previous value is saved only after start-up succeeded, so Stop restores exactly what was
    // there before.
    if (const char* old = std::getenv("PULSE_SERVER")) {
        m_SavedServer = old;
    }
    ::setenv("PULSE_SERVER", ServerAddress().c_str(), 1);
    return true;
}

void PulseAudioDaemon::Stop() {
    if (m_Pid <= 0) {
        return;
    }
    // pactl exit asks the daemon to leave; EndChild then reaps it, or sends SIGTERM and later
    // SIGKILL when it lingers.
    Pactl("exit");
    EndChild(m_Pid, SIGTERM, 5000);
    m_Pid = -1;
    if (m_SavedServer) {
        ::setenv("PULSE_SERVER", m_SavedServer->c_str(), 1);
    } else {
        ::unsetenv("PULSE_SERVER");
    }
    m_SavedServer.reset();
}

// Spawns pactl against this daemon's socket and waits up to 10 s; returns -1 when it could not
// start, timed out (it is then ended) or died from a signal, otherwise its exit code.
int PulseAudioDaemon::Pactl(const std::string& args) const {
    std::vector<std::string> argv = {"pactl", "-s", ServerAddress()};
    for (auto& w : SplitWords(args)) {
        argv.push_back(std::move(w));
    }
    // Each run opens pactl.log as stdout with truncation, so the file holds only the latest call's
    // output.
    const fs::path log = m_Dir.path() / "pactl.log";
    const pid_t pid = Spawn(argv, log, log);
    if (pid <= 0) {
        return -1;
    }
    int status = 0;
    if (!WaitForExit(pid, 10000, &status)) {
        EndChild(pid, SIGTERM, 1000);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool PulseAudioDaemon::FeedMic(const std::string& rawSamples) const {
    // Non-blocking open fails at once when no daemon reads the fifo instead of waiting forever.
    const int fd = ::open(MicFifo().c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::size_t done = 0;
    while (done < rawSamples.size()) {
        const ssize_t n = ::write(fd, rawSamples.data() + done, rawSamples.size() - done);
        // A write interrupted by a signal is retried; any other error or a zero-byte write ends
        // the loop, and the result is then false.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done == rawSamples.size();
}

SinkRecorder::SinkRecorder(const PulseAudioDaemon& daemon, std::filesystem::path file, int rate,
                           int channels, std::string source)
    : m_Daemon(daemon),
      m_File(std::move(file)),
      m_Rate(rate),
      m_Channels(channels),
      m_Source(std::move(source)) {}

SinkRecorder::~SinkRecorder() {
    Stop();
}

bool SinkRecorder::Start() {
    // Returns true when already recording; when the daemon is not running nothing is started and
    // false is returned.
    if (m_Pid > 0 || !m_Daemon.Running()) {
        return m_Pid > 0;
    }
    const fs::path log = m_Daemon.RuntimeDir() / "parec.log";
    m_Pid = Spawn({"parec", "-s", m_Daemon.ServerAddress(), "-d", m_Source, "--raw",
                   "--format=s16le", "--rate=" + std::to_string(m_Rate),
                   "--channels=" + std::to_string(m_Channels), "--latency-msec=20"},
                  m_File, log);
    if (m_Pid <= 0) {
        m_Pid = -1;
        return false;
    }
    // A sound played before the recording stream exists would be missed.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // Each listing overwrites outputs.txt, so a non-empty file means the latest listing saw at
    // least one source output.
    const fs::path listing = m_Daemon.RuntimeDir() / "outputs.txt";
    while (Clock::now() < deadline) {
        // A parec that exits early makes Start fail at once instead of waiting the full 10 s.
        if (WaitForExit(m_Pid, 0)) {
            m_Pid = -1;
            return false;
        }
        // The daemon is ours alone, so any recording stream in the listing is this one.
        const pid_t lister =
            Spawn({"pactl", "-s", m_Daemon.ServerAddress(), "list", "short", "source-outputs"},
                  listing, m_Daemon.RuntimeDir() / "pactl.log");
        if (lister > 0 && WaitForExit(lister, 10000) && !ReadFileBytes(listing).empty()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // At the deadline parec may still be running; m_Pid stays set, so Stop or the destructor still
    // ends it.
    return false;
}

// Polls the file size every 20 ms. The size is checked before whether parec still runs, so bytes
// recorded before it ended still count.
bool SinkRecorder::WaitForBytes(std::size_t n, int timeoutMs) const {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        std::error_code ec;
        const auto size = fs::file_size(m_File, ec);
        if (!ec && size >= n) {
            return true;
        }
        if (Clock::now() >= deadline || m_Pid <= 0) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string SinkRecorder::Stop() {
    if (m_Pid <= 0) {
        return {};
    }
    // SIGINT first, then SIGKILL after 3 s; the file is read only after the process is reaped, so
    // everything it wrote is included.
    EndChild(m_Pid, SIGINT, 3000);
    m_Pid = -1;
    return ReadFileBytes(m_File);
}

// Samples are built little-endian from byte pairs; a trailing odd byte is ignored and empty input
// gives 0. Example: bytes 0x00 0x80 form -32768, whose absolute value 32768 becomes the peak,
// since the int arithmetic cannot overflow there.
int PeakS16(const std::string& raw) {
    int peak = 0;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        const auto v = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i]) |
                                                 (static_cast<std::uint8_t>(raw[i + 1]) << 8));
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    return peak;
}

// Counts samples strictly above threshold, decoded as in PeakS16; for example samples 100, -300
// and 200 with threshold 200 count 1.
std::size_t CountLoudS16(const std::string& raw, int threshold) {
    std::size_t loud = 0;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        const auto v = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i]) |
                                                 (static_cast<std::uint8_t>(raw[i + 1]) << 8));
        loud += std::abs(static_cast<int>(v)) > threshold ? 1 : 0;
    }
    return loud;
}

}  // namespace velmora::test
