// Press-to-wire time of the real panel program: from an X click on a push button to the
// button's value record (command 129) arriving at the server's socket.
//
// This program is the server side and the clicker in one process, so both ends are read from
// one steady clock: it writes a settings file that points the station at itself, listens on
// free loopback ports, serves a one-page panel with one large push button, and once the panel
// shows it, runs `xdotool click 1` over the button for each press. The time of a press is
// taken just before xdotool is started, so the figure includes starting xdotool; the run time
// of a no-op xdotool is printed alongside as the share of that. press_to_wire.sh starts the
// display and the panel program around it.
//
//   bench_press_to_wire --drive-root DIR [--presses N] [--warmup N]
//
// Prints "discovery-port N" first, then waits up to 60 s for the panel to connect.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "Percentile.h"
#include "app/PanelSettings.h"
#include "net/CommandNumbers.h"
#include "net/CommandText.h"
#include "panel/PanelWriter.h"
#include "sim/ServerMessages.h"

extern char** environ;

namespace {

using velmora::bench::Clock;
using Ms = std::chrono::duration<double, std::milli>;
namespace fs = std::filesystem;

constexpr const char* kPanelName = "Wire";
constexpr const char* kWindowTitle = "Velmora panel";

struct Options {
    std::string driveRoot;
    int presses = 20;
    int warmup = 2;
};

// The value records that arrived, with the time of the receive that brought each.
class Arrivals {
public:
    void Push(Clock::time_point t) {
        {
            std::lock_guard lock(m_Mutex);
            m_Times.push_back(t);
        }
        m_Changed.notify_all();
    }

    // The first arrival after `since`, waiting up to `timeout`; earlier ones are dropped.
    std::optional<Clock::time_point> FirstAfter(Clock::time_point since,
                                                std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_Mutex);
        const Clock::time_point deadline = Clock::now() + timeout;
        for (;;) {
            while (!m_Times.empty() && m_Times.front() < since) {
                m_Times.pop_front();
            }
            if (!m_Times.empty()) {
                const Clock::time_point t = m_Times.front();
                m_Times.pop_front();
                return t;
            }
            if (m_Changed.wait_until(lock, deadline) == std::cv_status::timeout) {
                return std::nullopt;
            }
        }
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<Clock::time_point> m_Times;
};

// Runs xdotool with `args`; returns when it has exited, with its exit status.
int RunXdotool(const std::vector<std::string>& args) {
    std::vector<std::string> all{"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // Its answers (the mouse location) are not ours to print.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "xdotool", &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct WindowBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The panel's top-level window on the display, found by its title.
std::optional<WindowBox> FindPanelWindow() {
    const std::string command = std::string("timeout 20 xdotool search --sync --onlyvisible ") +
                                "--name '^" + kWindowTitle + "$' getwindowgeometry --shell";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    WindowBox box;
    int found = 0;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        found += std::sscanf(line, "X=%d", &box.x) + std::sscanf(line, "Y=%d", &box.y) +
                 std::sscanf(line, "WIDTH=%d", &box.width) +
                 std::sscanf(line, "HEIGHT=%d", &box.height);
    }
    ::pclose(pipe);
    if (found < 4 || box.width <= 0 || box.height <= 0) {
        return std::nullopt;
    }
    return box;
}

// One page, one push button over the middle of the window.
std::vector<std::string> PanelPackets() {
    velmora::panel::PanelModel model;
    model.panelName = kPanelName;
    velmora::panel::PanelPage page;
    page.name = "Press";
    page.pageId = 1;
    page.isStartPage = 1;
    page.backColor = 0x00202020;
    velmora::panel::WidgetItem button;
    button.name = "Go";
    button.caption = "Go";
    button.itemKind = 1;  // a push button
    button.itemId = 1;
    button.left = 0.2f;
    button.right = 0.8f;
    button.top = 0.2f;
    button.bottom = 0.8f;
    page.items.push_back(button);
    model.pages.push_back(page);
    return velmora::sim::PanelPackets(velmora::panel::WritePanel(model), 0);
}

void PrintSummary(const char* what, const std::vector<double>& values) {
    if (values.empty()) {
        return;
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::printf("%s: median %.2f ms, min %.2f ms, p90 %.2f ms, max %.2f ms (%zu samples)\n", what,
                Percentile(values, 0.5), *low, Percentile(values, 0.9), *high, values.size());
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const std::string value = argv[i + 1];
        if (arg == "--drive-root") {
            options.driveRoot = value;
        } else if (arg == "--presses") {
            options.presses = std::atoi(value.c_str());
        } else if (arg == "--warmup") {
            options.warmup = std::atoi(value.c_str());
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && !options.driveRoot.empty() && options.presses > 0 &&
           options.warmup >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s --drive-root DIR [--presses N] [--warmup N]\n", argv[0]);
        return 2;
    }
    const fs::path settingsDir = fs::path(options.driveRoot) / "C" / "Orvantis";
    fs::create_directories(settingsDir);
    velmora::PanelSettings settings;
    settings.m_ServerIp = "127.0.0.1";
    settings.m_PanelName = kPanelName;
    settings.m_FarName = "Wire bench";
    settings.m_AlwaysOnTop = false;
    settings.m_WindowRect = {0, 0, 800, 600};
    if (!velmora::SaveSettingsFile((settingsDir / "Panel.vlx").string(), settings)) {
        std::fprintf(stderr, "cannot write the settings file under %s\n",
                     options.driveRoot.c_str());
        return 1;
    }

    velmora::bench::LoopbackListener discovery;
    velmora::bench::LoopbackListener data;
    if (!discovery.Ok() || !data.Ok()) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 1;
    }
    velmora::bench::DiscoveryResponder responder(discovery, data.Port(), "C:\\x");
    std::printf("discovery-port %d\n", discovery.Port());
    std::fflush(stdout);

    const int fd = data.Accept(60000);
    if (fd < 0) {
        std::fprintf(stderr, "the panel did not connect to the data port within 60 s\n");
        return 1;
    }
    velmora::bench::LoopbackPeer peer(fd);
    Arrivals arrivals;
    velmora::bench::PeerReader reader(
        peer, [&](const velmora::net::IncomingMessage& m, Clock::time_point arrival) {
            if (m.kind == velmora::net::IncomingMessage::Kind::Command &&
                m.number == velmora::net::cmd::kControlValue) {
                arrivals.Push(arrival);
            }
        });
    for (const std::string& packet : PanelPackets()) {
        peer.Send(packet);
    }
    // A real server keeps talking; a silent data port is closed by the panel's watchdog.
    std::atomic<bool> stop{false};
    std::thread heartbeat([&] {
        const std::string alive = velmora::net::ComposeCommand(0, "[Alive]");
        while (!stop.load()) {
            peer.Send(alive);
            for (int i = 0; i < 20 && !stop.load(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    });
    struct StopHeartbeat {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~StopHeartbeat() {
            stop.store(true);
            thread.join();
        }
    } stopHeartbeat{stop, heartbeat};

    const std::optional<WindowBox> window = FindPanelWindow();
    if (!window) {
        std::fprintf(stderr, "the panel window did not show within 20 s\n");
        return 1;
    }
    const int x = window->x + window->width / 2;
    const int y = window->y + window->height / 2;
    std::printf("panel window %dx%d at %d,%d; clicking around %d,%d\n", window->width,
                window->height, window->x, window->y, x, y);

    // xdotool's own start and X round trip, without a click.
    std::vector<double> noop;
    for (int i = 0; i < 10; ++i) {
        const Clock::time_point t0 = Clock::now();
        RunXdotool({"getmouselocation"});
        noop.push_back(Ms(Clock::now() - t0).count());
    }

    // One click, timed from just before xdotool starts. Consecutive presses land 40 px apart
    // and well over the double-click interval apart, so none of them is taken for the second
    // half of a double click.
    struct Press {
        std::optional<double> wireMs;
        double clickerMs = 0;
    };
    int count = 0;
    const auto press = [&](std::chrono::milliseconds timeout) {
        const int offset = (count++ % 2 == 0) ? -20 : 20;
        RunXdotool({"mousemove", std::to_string(x + offset), std::to_string(y)});
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Press result;
        const Clock::time_point t0 = Clock::now();
        RunXdotool({"click", "1"});
        result.clickerMs = Ms(Clock::now() - t0).count();
        if (const auto arrival = arrivals.FirstAfter(t0, timeout)) {
            result.wireMs = Ms(*arrival - t0).count();
        }
        // The release's own record follows 100 ms after the release; let it pass.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        return result;
    };

    // Warm-up presses also wait for the page to be shown: the first ones may land before it.
    int warm = 0;
    for (int attempt = 0; attempt < 30 && warm < options.warmup; ++attempt) {
        if (press(std::chrono::milliseconds(1000)).wireMs) {
            ++warm;
        }
    }
    if (warm < options.warmup) {
        std::fprintf(stderr, "no value record arrived for the warm-up presses\n");
        return 1;
    }

    std::vector<double> wire;
    std::vector<double> clicker;
    int lost = 0;
    for (int n = 1; n <= options.presses; ++n) {
        const Press p = press(std::chrono::milliseconds(3000));
        if (!p.wireMs) {
            ++lost;
            std::printf("press %2d: no value record within 3 s\n", n);
            continue;
        }
        wire.push_back(*p.wireMs);
        clicker.push_back(p.clickerMs);
        std::printf("press %2d: %.2f ms to the wire (xdotool ran %.2f ms)\n", n, *p.wireMs,
                    p.clickerMs);
        std::fflush(stdout);
    }
    std::printf("presses without a value record: %d of %d\n", lost, options.presses);
    PrintSummary("press to wire", wire);
    PrintSummary("xdotool click run time", clicker);
    PrintSummary("xdotool no-op run time", noop);
    return static_cast<int>(wire.size()) == options.presses ? 0 : 1;
}
