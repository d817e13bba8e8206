// What push-to-talk recording costs, on the real capture path: Qt Multimedia's default input
// on a private PulseAudio daemon whose microphone is a pipe, fed in real time (20 ms of sound
// every 20 ms, as a microphone delivers it) by a thread of this program.
//
// - BM_StartToFirstBuffer: from the order to start (device idle, as after "[StartRec]") to the
//   first 1000-frame buffer processed by the capture object. A buffer is 125 ms of sound, so
//   that is the floor; the goal is under 150 ms.
// Each runs on two microphones (see UseSource): the fed pipe and a clocked source.
// - BM_RecordingCost: a 10 s recording. Reports the process's CPU time over the wall time, the
//   feeding thread's own CPU taken out (goal: under 2 % of a core), and the most sound that had
//   been fed but was not yet in the file on disk at any 50 ms sample (the file grows while
//   recording; nothing is held back beyond a write buffer and the input's own latency).
//
//   bench_capture [--benchmark_repetitions=N]

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "audio/CPipe.h"
#include "audio/CSoundIn.h"
#include "audio/QtCaptureDevice.h"
#include "support/PulseAudioFixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using velmora::audio::CBuffer;
using velmora::audio::CPipe;
using velmora::audio::CSoundIn;
using velmora::audio::QtCaptureDevice;

velmora::test::PulseAudioDaemon* g_Daemon = nullptr;

// Argument 0: the pipe microphone fed in real time. Argument 1: the daemon's clocked null
// source (silence), which delivers in the periods the input asks for, as a sound card does.
bool UseSource(benchmark::State& state) {
    const bool card = state.range(0) == 1;
    state.SetLabel(card ? "clocked source" : "pipe microphone");
    return g_Daemon->Pactl(card ? "set-default-source card" : "set-default-source mic") == 0;
}

double CpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Writes a quiet murmur into the microphone at its real rate until stopped.
class MicFeeder {
public:
    MicFeeder() {
        m_Fd = ::open(g_Daemon->MicFifo().c_str(), O_WRONLY);
        m_Thread = std::thread([this] { Run(); });
    }
    ~MicFeeder() {
        m_Stop = true;
        m_Thread.join();
        ::close(m_Fd);
    }
    std::uint64_t Fed() const { return m_Fed.load(); }
    double CpuSeconds() const { return m_Cpu.load(); }

private:
    void Run() {
        std::string chunk(320, '\0');  // 20 ms at 8000 Hz mono s16
        for (std::size_t i = 0; i < chunk.size(); i += 2) {
            chunk[i] = static_cast<char>((i * 37) & 0x3F);  // a little noise, no voice
        }
        auto next = Clock::now();
        while (!m_Stop) {
            if (::write(m_Fd, chunk.data(), chunk.size()) > 0) {
                m_Fed += chunk.size();
            }
            m_Cpu = ::CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            next += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(next);
        }
    }

    int m_Fd = -1;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
    std::atomic<std::uint64_t> m_Fed{0};
    std::atomic<double> m_Cpu{0};
};

// Runs task on the device's thread and waits for it.
void OnCapture(QtCaptureDevice& device, std::function<void()> task) {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    device.Post([&] {
        task();
        std::lock_guard lock(mutex);
        done = true;
        cv.notify_all();
    });
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return done; });
}

void BM_StartToFirstBuffer(benchmark::State& state) {
    if (!UseSource(state)) {
        state.SkipWithError("cannot choose the source");
        return;
    }
    MicFeeder feeder;
    QtCaptureDevice device;
    CSoundIn in(device);
    std::mutex mutex;
    std::condition_variable cv;
    Clock::time_point first{};
    bool seen = false;
    in.SetDataCallback([&](const CBuffer*) {
        std::lock_guard lock(mutex);
        if (!seen) {
            seen = true;
            first = Clock::now();
            cv.notify_all();
        }
        return true;
    });
    const velmora::audio::WaveFormat format = CPipe::RecordingFormat();
    double worst = 0;
    double worstOpen = 0;
    for (auto _ : state) {
        {
            std::lock_guard lock(mutex);
            seen = false;
        }
        const auto start = Clock::now();
        std::atomic<double> openSeconds{0};
        device.Post([&] {
            in.Start(&format);
            openSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        });
        {
            std::unique_lock lock(mutex);
            if (!cv.wait_for(lock, std::chrono::seconds(5), [&] { return seen; })) {
                state.SkipWithError("no buffer within 5 s");
                break;
            }
        }
        const double seconds = std::chrono::duration<double>(first - start).count();
        worst = std::max(worst, seconds);
        worstOpen = std::max(worstOpen, openSeconds.load());
        state.SetIterationTime(seconds);
        OnCapture(device, [&] {
            in.Stop();
            in.CloseFile();
        });
    }
    state.counters["worst_ms"] = worst * 1000;
    // The order to an open, capturing input: the program's own share of the wait.
    state.counters["worst_open_ms"] = worstOpen * 1000;
    device.Finish();
}
BENCHMARK(BM_StartToFirstBuffer)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_RecordingCost(benchmark::State& state) {
    if (!UseSource(state)) {
        state.SkipWithError("cannot choose the source");
        return;
    }
    const auto dir =
        std::filesystem::temp_directory_path() / ("bench_capture_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "rec.wav").string();
    for (auto _ : state) {
        MicFeeder feeder;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QtCaptureDevice device;
        CSoundIn in(device);
        in.SetDataCallback([](const CBuffer*) { return true; });
        const velmora::audio::WaveFormat format = CPipe::RecordingFormat();
        OnCapture(device, [&] {
            in.SetFileName(file);
            in.Start(&format);
        });
        const std::uint64_t fedAtStart = feeder.Fed();
        const double cpu0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double feed0 = feeder.CpuSeconds();
        const auto wall0 = Clock::now();
        std::int64_t worstLag = 0;
        while (Clock::now() - wall0 < std::chrono::seconds(10)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::error_code ec;
            const auto size = std::filesystem::file_size(file, ec);
            const auto inFile = ec ? 0 : static_cast<std::int64_t>(size) - 46;
            // The clocked source's sound comes at the same rate as the fed one.
            const auto fed = static_cast<std::int64_t>(feeder.Fed() - fedAtStart);
            worstLag = std::max(worstLag, fed - inFile);
        }
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        const double cpu =
            CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0 - (feeder.CpuSeconds() - feed0);
        OnCapture(device, [&] {
            in.Stop();
            in.CloseFile();
        });
        device.Finish();
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["max_unwritten_bytes"] = static_cast<double>(worstLag);
        state.counters["max_unwritten_ms"] = static_cast<double>(worstLag) / 16.0;
        state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RecordingCost)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    velmora::test::PulseAudioDaemon daemon;
    std::string error;
    if (!daemon.Start(&error)) {
        std::fprintf(stderr, "PulseAudio did not start: %s\n", error.c_str());
        return 1;
    }
    if (daemon.Pactl("load-module module-null-source source_name=card rate=8000 channels=1 "
                     "format=s16le") != 0) {
        std::fprintf(stderr, "the clocked source could not be loaded\n");
        return 1;
    }
    g_Daemon = &daemon;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    daemon.Stop();
    return 0;
}
