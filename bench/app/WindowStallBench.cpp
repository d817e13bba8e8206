// How long the window thread stops answering while the server floods the panel.
//
// The real main window runs on the offscreen platform against a fake server on loopback: the
// discovery port answers with the data port, and the data port, once the panel connects, sends
// a panel description of about 4 MB (command 160 packets) and 200 item-state messages of 50
// states each (command 130) as fast as TCP takes them, then an identity request (131). Its
// answer tells that the connection has got through everything before it; the window then runs
// on for a settle time, so work it was handed late still falls inside the measurement.
//
// A 1 ms precise timer on the window thread records when it fires; the lateness of a firing is
// its gap to the one before minus the 1 ms period. Reported per run: the longest stall (largest
// lateness) and the 99th percentile from the data connection to the end of the settle time,
// the time to the answer, and two baselines of the same timer: idle (window shown, waiting for
// the discovery connection) and the port switch (announcement to data connection). Beside the
// timer, another thread posts a call to the window thread every 1 ms and the wait of each call
// is kept: the delay an event from outside meets. Then the median over the runs. The goal is a
// longest stall below 16 ms, one frame at 60 Hz.
//
//   bench_window_stall [--runs N] [--panel-kb N] [--state-messages N] [--states N]
//                      [--settle-ms N] [--stack-after-ms N]
//
// --stack-after-ms N prints the window thread's stack to stderr whenever it has not run the
// timer for N ms, once per stall, to show what it waits in.

#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "Percentile.h"
#include "app/CQuilloDlg.h"
#include "app/PanelSettings.h"
#include "net/CommandNumbers.h"
#include "net/CommandText.h"
#include "panel/ItemStateStream.h"
#include "panel/PanelWriter.h"
#include "platform/PathMap.h"
#include "sim/ServerMessages.h"
#include "winmsg/TimerTable.h"

namespace {

using velmora::bench::Clock;
using Ms = std::chrono::duration<double, std::milli>;
namespace fs = std::filesystem;

constexpr int kItemsPerPage = 99;  // the reader refuses 100 or more
constexpr int kMaxPages = 99;
constexpr int kWatchdogTimer = 11;  // sends the station's announcement on the discovery port
constexpr const char* kPanelName = "Bench";

struct Options {
    int runs = 5;
    std::size_t panelBytes = 4u << 20;
    int stateMessages = 200;
    int statesPerMessage = 50;
    int settleMs = 500;
    int stackAfterMs = 0;  // 0: no stacks
};

struct Workload {
    std::vector<std::string> messages;
    std::size_t panelBytes = 0;
    std::size_t panelPackets = 0;
    std::size_t pages = 0;
};

struct RunResult {
    std::optional<std::string> error;
    double maxLatenessMs = 0;
    double maxAtMs = 0;    // where the longest stall began, after the data connection
    double maxBusyMs = 0;  // CPU time the window thread itself spent in it
    double p99LatenessMs = 0;
    double loadMs = 0;  // data connection to the answer of the identity request
    std::size_t samples = 0;
    // The same figures while the window waited for the discovery connection, before any
    // load: what the machine itself costs the timer.
    double idleMaxMs = 0;
    double idleP99Ms = 0;
    // The longest stall from the announcement until the data connection: the port switch.
    double handshakeMaxMs = 0;
    // A second view of the same window: how long a call posted to the window thread every
    // 1 ms from another thread waited to run. Unlike the timer it cannot be late because the
    // event loop slept past a due timer; it is late only when the thread is busy or blocked.
    double postedMaxMs = 0;
    double postedP99Ms = 0;
};

std::string ItemName(int page, int index) {
    return "P" + std::to_string(page) + " Item " + std::to_string(index);
}

// A page as a designer fills one: a grid of mixed controls with names, labels, captions and
// the image file names a real panel carries.
velmora::panel::PanelPage MakePage(int page) {
    static constexpr int kKinds[] = {0, 1, 2, 3, 5, 6, 9, 10, 12};
    constexpr int kColumns = 11;
    constexpr int kRows = (kItemsPerPage + kColumns - 1) / kColumns;
    velmora::panel::PanelPage result;
    result.name = "Page " + std::to_string(page + 1);
    result.backColor = 0x001E1E1E;
    result.isStartPage = page == 0 ? 1 : 0;
    result.pageId = page + 1;
    for (int i = 0; i < kItemsPerPage; ++i) {
        velmora::panel::WidgetItem item;
        const int column = i % kColumns;
        const int row = i / kColumns;
        item.left = (static_cast<float>(column) + 0.05f) / kColumns;
        item.right = (static_cast<float>(column) + 0.95f) / kColumns;
        item.top = (static_cast<float>(row) + 0.05f) / kRows;
        item.bottom = (static_cast<float>(row) + 0.95f) / kRows;
        item.itemKind = kKinds[static_cast<std::size_t>(i) % std::size(kKinds)];
        item.itemId = page * 100 + i;
        item.name = ItemName(page, i);
        item.label = "Channel " + std::to_string(i + 1);
        item.caption = "Ch " + std::to_string(i + 1) + " / page " + std::to_string(page + 1);
        const std::string image = "C:\\Orvantis\\Panel Image\\page" + std::to_string(page) +
                                  "_channel" + std::to_string(i);
        item.imageFile1 = image + "_face_off.png";
        item.imageFile2 = image + "_face_on.png";
        item.imageFile3 = image + "_thumb.png";
        result.items.push_back(std::move(item));
    }
    return result;
}

// Command 130 messages whose states change the values of the start page's items, interleaved
// with the panel packets: half of them while the description is arriving, the rest after it.
Workload BuildWorkload(const Options& options) {
    velmora::panel::PanelModel one;
    one.panelName = kPanelName;
    one.pages.push_back(MakePage(0));
    const std::size_t pageBytes = velmora::panel::WritePanel(one).size();
    const std::size_t pages = std::clamp<std::size_t>(
        (options.panelBytes + pageBytes / 2) / pageBytes, 1, static_cast<std::size_t>(kMaxPages));

    velmora::panel::PanelModel model;
    model.panelName = kPanelName;
    for (std::size_t p = 0; p < pages; ++p) {
        model.pages.push_back(MakePage(static_cast<int>(p)));
    }
    const std::string description = velmora::panel::WritePanel(model);
    const std::vector<std::string> packets = velmora::sim::PanelPackets(description, 0);

    std::vector<std::string> states;
    for (int m = 0; m < options.stateMessages; ++m) {
        std::vector<velmora::panel::ItemState> batch;
        for (int k = 0; k < options.statesPerMessage; ++k) {
            velmora::panel::ItemState state;
            state.name = ItemName(0, (m * options.statesPerMessage + k) % kItemsPerPage);
            state.x = static_cast<float>((m * 13 + k * 7) % 100);
            state.y = static_cast<float>((m * 7 + k * 3) % 100);
            state.value = 0;
            state.flags = 0;
            batch.push_back(std::move(state));
        }
        states.push_back(velmora::sim::ItemStatesMessage(velmora::panel::WriteItemStates(batch)));
    }

    Workload w;
    w.panelBytes = description.size();
    w.panelPackets = packets.size();
    w.pages = pages;
    const std::size_t during = states.size() / 2;
    std::size_t nextState = 0;
    for (std::size_t p = 0; p < packets.size(); ++p) {
        w.messages.push_back(packets[p]);
        // States spread evenly over the packets.
        const std::size_t due = during * (p + 1) / packets.size();
        while (nextState < due) {
            w.messages.push_back(states[nextState++]);
        }
    }
    while (nextState < states.size()) {
        w.messages.push_back(states[nextState++]);
    }
    return w;
}

class TempDrive {
public:
    TempDrive() {
        std::string pattern = (fs::temp_directory_path() / "velmora-stall-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_Path = pattern;
        }
    }
    ~TempDrive() {
        std::error_code ignored;
        if (!m_Path.empty()) {
            fs::remove_all(m_Path, ignored);
        }
    }
    const fs::path& Path() const { return m_Path; }

private:
    fs::path m_Path;
};

struct Firing {
    Clock::time_point wall;
    std::int64_t cpuNs;  // the window thread's CPU time: a stall it spent working, or waiting
};

std::int64_t ThreadCpuNs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Prints the stack of the thread it interrupts (the window thread). backtrace() is loaded
// before the first signal, and the symbols are written straight to the descriptor.
void PrintStackOnSignal(int) {
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    static const char kHead[] = "--- window thread stack during a stall ---\n";
    [[maybe_unused]] const auto head = ::write(2, kHead, sizeof kHead - 1);
    ::backtrace_symbols_fd(frames, count, 2);
}

// Watches the window thread's timer from a thread of its own and, when it has not fired for
// the threshold, interrupts the window thread to print its stack, once per stall.
class StallCatcher {
public:
    StallCatcher(int thresholdMs, const std::atomic<Clock::rep>& lastFire)
        : m_ThresholdMs(thresholdMs), m_LastFire(lastFire), m_Window(::pthread_self()) {
        if (m_ThresholdMs <= 0) {
            return;
        }
        void* warm[4];
        ::backtrace(warm, 4);
        struct sigaction action {};
        action.sa_handler = PrintStackOnSignal;
        ::sigaction(SIGUSR1, &action, nullptr);
        m_Thread = std::thread([this] { Run(); });
    }
    ~StallCatcher() {
        m_Stop.store(true);
        if (m_Thread.joinable()) {
            m_Thread.join();
        }
    }
    void Arm(bool on) { m_Armed.store(on); }

private:
    void Run() {
        Clock::rep reported = 0;
        while (!m_Stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const Clock::rep last = m_LastFire.load();
            const Clock::time_point lastTime{Clock::duration(last)};
            if (m_Armed.load() && last != 0 && last != reported &&
                Clock::now() - lastTime > std::chrono::milliseconds(m_ThresholdMs)) {
                reported = last;
                ::pthread_kill(m_Window, SIGUSR1);
            }
        }
    }

    int m_ThresholdMs;
    const std::atomic<Clock::rep>& m_LastFire;
    pthread_t m_Window;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Armed{false};
    std::thread m_Thread;
};

// Posts a call to the window thread every millisecond and keeps, on the window thread, when
// each was posted and how long it waited.
class PostedProbe {
public:
    struct Sample {
        Clock::time_point posted;
        double waitMs;
    };

    explicit PostedProbe(QObject* target) : m_Target(target) {
        m_Samples.reserve(1u << 20);
        m_Thread = std::thread([this] {
            while (!m_Stop.load()) {
                const Clock::time_point posted = Clock::now();
                QMetaObject::invokeMethod(
                    m_Target,
                    [this, posted] {
                        m_Samples.push_back({posted, Ms(Clock::now() - posted).count()});
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~PostedProbe() { Stop(); }
    void Stop() {
        m_Stop.store(true);
        if (m_Thread.joinable()) {
            m_Thread.join();
        }
    }
    // Window thread only.
    const std::vector<Sample>& Samples() const { return m_Samples; }

private:
    QObject* m_Target;
    std::vector<Sample> m_Samples;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

RunResult RunOnce(const Options& options, const Workload& workload) {
    RunResult result;
    TempDrive drive;
    if (drive.Path().empty()) {
        result.error = "cannot create a drive folder";
        return result;
    }
    velmora::platform::PathMap::SetDriveRoot(drive.Path().string());
    fs::create_directories(drive.Path() / "C" / "Orvantis");
    velmora::PanelSettings settings;
    settings.m_ServerIp = "127.0.0.1";
    settings.m_PanelName = kPanelName;
    settings.m_FarName = "Bench station";
    settings.m_AlwaysOnTop = false;
    settings.m_WindowRect = {0, 0, 1280, 800};
    if (!velmora::SaveSettingsFile((drive.Path() / "C" / "Orvantis" / "Panel.vlx").string(),
                                   settings)) {
        result.error = "cannot write the settings file";
        return result;
    }

    velmora::bench::LoopbackListener discovery;
    velmora::bench::LoopbackListener data;
    if (!discovery.Ok() || !data.Ok()) {
        result.error = "cannot listen on loopback";
        return result;
    }
    velmora::bench::DiscoveryResponder responder(discovery, data.Port(), "C:\\x");

    std::atomic<bool> stop{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> answered{false};
    std::atomic<Clock::rep> acceptTime{0};
    std::atomic<Clock::rep> answerTime{0};
    std::thread server([&] {
        const int fd = data.Accept(30000);
        if (fd < 0) {
            failed.store(true);
            return;
        }
        acceptTime.store(Clock::now().time_since_epoch().count());
        velmora::bench::LoopbackPeer peer(fd);
        {
            // The panel asks for its panel with "[name][Loaded:...]"; the identity answer is
            // "[name]" alone.
            velmora::bench::PeerReader reader(
                peer, [&](const velmora::net::IncomingMessage& m, Clock::time_point arrival) {
                    if (m.kind == velmora::net::IncomingMessage::Kind::Command &&
                        m.number == velmora::net::cmd::kRequestPanel &&
                        m.text.find("[Loaded:") == std::string::npos && !answered.load()) {
                        answerTime.store(arrival.time_since_epoch().count());
                        answered.store(true);
                    }
                });
            for (const std::string& message : workload.messages) {
                if (stop.load() || !peer.Send(message)) {
                    break;
                }
            }
            peer.Send(velmora::net::ComposeCommand(velmora::net::cmd::kIdentityRequest, ""));
            while (!stop.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            peer.Shutdown();
        }
    });

    std::vector<Firing> fires;
    fires.reserve(1u << 20);
    std::optional<Clock::time_point> kicked;
    std::atomic<Clock::rep> lastFire{0};
    StallCatcher catcher(options.stackAfterMs, lastFire);
    std::vector<double> posted;
    {
        velmora::CQuilloDlg dlg(velmora::DialogConfig{"C:\\Orvantis\\Panel.vlx", discovery.Port()});
        dlg.show();

        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            fires.push_back({Clock::now(), ThreadCpuNs()});
            lastFire.store(fires.back().wall.time_since_epoch().count());
        });
        tick.start();
        catcher.Arm(true);
        QObject probeTarget;
        PostedProbe probe(&probeTarget);

        // The station announces itself every 4 s; the first announcement is asked for as soon
        // as the discovery connection is up (before that the same tick would reopen it).
        QTimer kick;
        kick.setInterval(200);
        QObject::connect(&kick, &QTimer::timeout, [&] {
            if (responder.Answered() > 0) {
                kick.stop();
            } else if (responder.Accepted() > 0) {
                if (!kicked) {
                    kicked = Clock::now();
                }
                dlg.Timers().Fire(kWatchdogTimer);
            }
        });
        kick.start();

        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
        const auto settle = std::chrono::milliseconds(options.settleMs);
        QEventLoop loop;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (failed.load() || Clock::now() > deadline) {
                loop.quit();
                return;
            }
            if (!answered.load()) {
                return;
            }
            const Clock::time_point answer{Clock::duration(answerTime.load())};
            if (!fires.empty() && fires.back().wall > answer + settle) {
                loop.quit();
            }
        });
        watch.start();
        loop.exec();
        catcher.Arm(false);
        probe.Stop();
        for (const PostedProbe::Sample& sample : probe.Samples()) {
            if (sample.posted >= Clock::time_point{Clock::duration(acceptTime.load())}) {
                posted.push_back(sample.waitMs);
            }
        }
        tick.stop();
        watch.stop();
        kick.stop();

        if (failed.load()) {
            result.error = "the panel never connected to the data port";
        } else if (!kicked) {
            result.error = "the discovery port never heard from the panel";
        } else if (!answered.load()) {
            result.error = "no answer to the identity request within 120 s";
        } else {
            if (dlg.PanelModel().pages.size() != workload.pages) {
                result.error = "the panel holds " + std::to_string(dlg.PanelModel().pages.size()) +
                               " pages instead of " + std::to_string(workload.pages);
            }
        }
        stop.store(true);
        server.join();
    }
    if (result.error) {
        return result;
    }

    const Clock::time_point start{Clock::duration(acceptTime.load())};
    const Clock::time_point answer{Clock::duration(answerTime.load())};
    result.loadMs = Ms(answer - start).count();
    // The first moments after showing the window are its start-up, not the idle baseline.
    const Clock::time_point idleFrom =
        fires.empty() ? start : fires.front().wall + std::chrono::milliseconds(300);
    std::vector<double> lateness;
    std::vector<double> idle;
    std::vector<double> handshake;
    for (std::size_t i = 1; i < fires.size(); ++i) {
        const double late = std::max(0.0, Ms(fires[i].wall - fires[i - 1].wall).count() - 1.0);
        if (fires[i].wall >= start) {
            if (lateness.empty() || late > result.maxLatenessMs) {
                result.maxLatenessMs = late;
                result.maxAtMs = Ms(fires[i - 1].wall - start).count();
                result.maxBusyMs = static_cast<double>(fires[i].cpuNs - fires[i - 1].cpuNs) / 1e6;
            }
            lateness.push_back(late);
        } else if (fires[i].wall >= *kicked) {
            handshake.push_back(late);
        } else if (fires[i - 1].wall >= idleFrom) {
            idle.push_back(late);
        }
    }
    result.samples = lateness.size();
    result.p99LatenessMs = Percentile(lateness, 0.99);
    result.idleMaxMs = Percentile(idle, 1.0);
    result.idleP99Ms = Percentile(idle, 0.99);
    result.handshakeMaxMs = Percentile(handshake, 1.0);
    result.postedMaxMs = Percentile(posted, 1.0);
    result.postedP99Ms = Percentile(posted, 0.99);
    return result;
}

double Median(std::vector<double> values) {
    return Percentile(std::move(values), 0.5);
}

// The machine is shared: its load says how much of a figure is other people's work.
std::string LoadAverage() {
    std::FILE* file = std::fopen("/proc/loadavg", "r");
    char line[128] = "?\n";
    if (file != nullptr) {
        if (std::fgets(line, sizeof line, file) == nullptr) {
            std::snprintf(line, sizeof line, "?\n");
        }
        std::fclose(file);
    }
    return line;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const long value = std::strtol(argv[++i], nullptr, 10);
        if (value <= 0) {
            return false;
        }
        if (arg == "--runs") {
            options.runs = static_cast<int>(value);
        } else if (arg == "--panel-kb") {
            options.panelBytes = static_cast<std::size_t>(value) * 1024;
        } else if (arg == "--state-messages") {
            options.stateMessages = static_cast<int>(value);
        } else if (arg == "--states") {
            options.statesPerMessage = static_cast<int>(value);
        } else if (arg == "--stack-after-ms") {
            options.stackAfterMs = static_cast<int>(value);
        } else if (arg == "--settle-ms") {
            options.settleMs = static_cast<int>(value);
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--runs N] [--panel-kb N] [--state-messages N] [--states N] "
                     "[--settle-ms N] [--stack-after-ms N]\n",
                     argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);

    const Workload workload = BuildWorkload(options);
    std::printf(
        "workload: panel description %zu bytes (%zu pages of %d items) in %zu packets, "
        "%d item-state messages of %d states\n",
        workload.panelBytes, workload.pages, kItemsPerPage, workload.panelPackets,
        options.stateMessages, options.statesPerMessage);

    std::vector<double> maxima;
    std::vector<double> p99s;
    std::vector<double> idleMaxima;
    std::vector<double> postedMaxima;
    std::vector<double> postedP99s;
    for (int run = 1; run <= options.runs; ++run) {
        const RunResult r = RunOnce(options, workload);
        if (r.error) {
            std::printf("run %d: failed: %s\n", run, r.error->c_str());
            return 1;
        }
        std::printf(
            "run %d: longest stall %.2f ms (at %+.0f ms, window thread busy %.2f ms of it), "
            "p99 %.3f ms, %zu timer samples, load %.0f ms | posted calls: longest wait "
            "%.2f ms, p99 %.3f ms | idle: longest %.2f ms, p99 %.3f ms | port switch: "
            "longest %.2f ms\n",
            run, r.maxLatenessMs, r.maxAtMs, r.maxBusyMs, r.p99LatenessMs, r.samples, r.loadMs,
            r.postedMaxMs, r.postedP99Ms, r.idleMaxMs, r.idleP99Ms, r.handshakeMaxMs);
        std::fflush(stdout);
        maxima.push_back(r.maxLatenessMs);
        p99s.push_back(r.p99LatenessMs);
        postedMaxima.push_back(r.postedMaxMs);
        postedP99s.push_back(r.postedP99Ms);
        idleMaxima.push_back(r.idleMaxMs);
    }
    std::printf(
        "median of %d runs: longest stall %.2f ms, p99 %.3f ms (goal: longest < 16 ms); "
        "posted calls: longest wait %.2f ms, p99 %.3f ms; idle longest %.2f ms; "
        "load average %s",
        options.runs, Median(maxima), Median(p99s), Median(postedMaxima), Median(postedP99s),
        Median(idleMaxima), LoadAverage().c_str());
    return 0;
}
