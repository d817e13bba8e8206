#include "support/XvfbSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace velmora::test {
namespace {

constexpr int kStartTimeoutMs = 20000;
// The descriptor Xvfb writes its display number to.
constexpr int kDisplayFd = 3;

using Clock = std::chrono::steady_clock;

// Runs `args` with its output thrown away. The child ends with the test process (SIGTERM when
// the parent dies), so a killed test leaves no X server behind. `passFd`, when not -1, is
// handed to the child as descriptor kDisplayFd.
pid_t Spawn(const std::vector<std::string>& args, const std::string& display, int passFd) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) {
        _exit(127);
    }
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    if (passFd >= 0) {
        dup2(passFd, kDisplayFd);  // dup2 leaves the copy open across exec
    }
    if (!display.empty()) {
        setenv("DISPLAY", display.c_str(), 1);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Reaps a child that ended, and forgets its id so that nothing is ever sent to it again.
bool Running(pid_t& pid) {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) != 0) {
        pid = -1;
    }
    return pid > 0;
}

void StopChild(pid_t& pid) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (Clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid = -1;
}

}  // namespace

XvfbSession::~XvfbSession() {
    Stop();
}

bool XvfbSession::Start(int width, int height, std::string& error) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = "cannot create a pipe";
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    m_Server = Spawn({"Xvfb", "-displayfd", std::to_string(kDisplayFd), "-screen", "0", screen,
                      "-nolisten", "tcp"},
                     {}, fds[1]);
    close(fds[1]);

    // Xvfb writes the number of the display it took once it accepts connections.
    std::string number;
    const auto end = Clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (number.find('\n') == std::string::npos && Clock::now() < end) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            continue;
        }
        char c[16];
        const ssize_t n = read(fds[0], c, sizeof c);
        if (n <= 0) {
            break;
        }
        number.append(c, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        error = "Xvfb did not start (is the xvfb package installed?)";
        Stop();
        return false;
    }
    m_Display = ":" + number.substr(0, number.find('\n'));

    // The window manager announces itself on the root window before it is ready to frame
    // windows; what it starts after its start-up is done says that it is.
    char folder[] = "/tmp/velmora-xvfb-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        error = "cannot create a temporary folder";
        Stop();
        return false;
    }
    const std::string ready = std::string(folder) + "/ready";
    m_WindowManager =
        Spawn({"openbox", "--sm-disable", "--startup", "touch " + ready}, m_Display, -1);
    bool started = false;
    while (!(started = access(ready.c_str(), F_OK) == 0)) {
        if (!Running(m_WindowManager) || Clock::now() > end) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    unlink(ready.c_str());
    rmdir(folder);
    if (!started) {
        error = "the window manager did not start on " + m_Display +
                " (is the openbox package installed?)";
        Stop();
        return false;
    }
    return true;
}

void XvfbSession::Stop() {
    StopChild(m_WindowManager);
    StopChild(m_Server);
}

}  // namespace velmora::test
