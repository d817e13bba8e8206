// Receive throughput of the server connection against a bare blocking recv loop, both over
// loopback TCP with 34000-byte blocks. The connection's goal is at least 0.9 of the bare loop.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "net/CNetConnection.h"
#include "net/CommandText.h"

namespace {

using velmora::net::CNetConnection;

constexpr std::size_t kBlock = 34000;
constexpr int kBlocksPerIteration = 64;
constexpr std::uint64_t kBytesPerIteration = kBlock * kBlocksPerIteration;

int Listen(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    port = ntohs(local.sin_port);
    return fd;
}

bool SendAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// CPU time of the calling thread: what receiving costs, whatever else the machine runs.
std::uint64_t ThreadCpuNs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(now.tv_nsec);
}

// What a receiver reports from its own thread after every block: the CPU time it has used so
// far, then the bytes it has counted (in that order, so a reader that sees the bytes sees the
// time too).
struct ReceiveCounters {
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::uint64_t> cpuNs{0};

    void Count(std::uint64_t bytes) {
        cpuNs.store(ThreadCpuNs(), std::memory_order_relaxed);
        received.fetch_add(bytes, std::memory_order_release);
    }
};

// Pushes one iteration's blocks from the server side and waits until the receiver under test
// has counted them all.
bool PushBlocks(int server, const std::atomic<std::uint64_t>& received, std::uint64_t& target) {
    // One whole binary message per block, as the server sends a panel packet.
    static const std::string block = [] {
        const std::string header = velmora::net::ComposeBinaryCommand(160, "", "");
        return velmora::net::ComposeBinaryCommand(160, "",
                                                  std::string(kBlock - header.size(), 'v'));
    }();
    for (int i = 0; i < kBlocksPerIteration; ++i) {
        if (!SendAll(server, block.data(), block.size())) {
            return false;
        }
    }
    target += kBytesPerIteration;
    while (received.load(std::memory_order_acquire) < target) {
        std::this_thread::yield();
    }
    return true;
}

// A bare blocking recv loop on its own thread, as a lower bound of what receiving costs.
class BareReceiver {
public:
    BareReceiver() {
        int port = 0;
        m_Listener = Listen(port);
        m_Client = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<std::uint16_t>(port));
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_Listener < 0 ||
            ::connect(m_Client, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
            return;
        }
        m_Server = ::accept(m_Listener, nullptr, nullptr);
        m_Reader = std::thread([this] {
            std::vector<char> buffer(kBlock);
            for (;;) {
                const ssize_t got = ::recv(m_Client, buffer.data(), buffer.size(), 0);
                if (got <= 0) {
                    return;
                }
                m_Counters.Count(static_cast<std::uint64_t>(got));
            }
        });
    }
    ~BareReceiver() {
        ::shutdown(m_Client, SHUT_RDWR);
        if (m_Reader.joinable()) {
            m_Reader.join();
        }
        for (const int fd : {m_Server, m_Client, m_Listener}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    bool ok() const { return m_Server >= 0; }
    bool Push() { return PushBlocks(m_Server, m_Counters.received, m_Target); }
    std::uint64_t CpuNs() const { return m_Counters.cpuNs.load(std::memory_order_relaxed); }

private:
    int m_Listener = -1;
    int m_Client = -1;
    int m_Server = -1;
    ReceiveCounters m_Counters;
    std::uint64_t m_Target = 0;
    std::thread m_Reader;
};

// The server connection, its sink reading every message where it lies, as the main window does.
class ConnectionReceiver {
public:
    ConnectionReceiver() {
        int port = 0;
        m_Listener = Listen(port);
        if (m_Listener < 0) {
            return;
        }
        velmora::net::NetTimings timings;
        timings.connectPassDelayMs = 0;
        m_Connection.SetTimings(timings);
        m_Connection.SetEventSink([this](int code, CNetConnection& self) {
            if (code == velmora::net::NET_CONNECTED) {
                m_Connected.store(true);
            } else if (code == velmora::net::NET_RECEIVED) {
                m_Counters.Count(self.ReceivedMessage().size());
            }
        });
        m_Connection.Open("127.0.0.1", port, 0, {});
        m_Server = ::accept(m_Listener, nullptr, nullptr);
        while (m_Server >= 0 && !m_Connected.load()) {
            std::this_thread::yield();
        }
    }
    ~ConnectionReceiver() {
        m_Connection.Close();
        for (const int fd : {m_Server, m_Listener}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    bool ok() const { return m_Server >= 0; }
    bool Push() { return PushBlocks(m_Server, m_Counters.received, m_Target); }
    std::uint64_t CpuNs() const { return m_Counters.cpuNs.load(std::memory_order_relaxed); }

private:
    int m_Listener = -1;
    int m_Server = -1;
    ReceiveCounters m_Counters;
    std::atomic<bool> m_Connected{false};
    std::uint64_t m_Target = 0;
    CNetConnection m_Connection;
};

template <typename Receiver>
void BM_Receive(benchmark::State& state) {
    Receiver receiver;
    if (!receiver.ok()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    for (auto _ : state) {
        if (!receiver.Push()) {
            state.SkipWithError("send failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytesPerIteration));
}

void BM_BareRecvLoop(benchmark::State& state) {
    BM_Receive<BareReceiver>(state);
}

void BM_ConnectionReceive(benchmark::State& state) {
    BM_Receive<ConnectionReceiver>(state);
}

// Both receivers side by side, alternating every iteration, so a change in the machine's load
// hits both alike; "ratio" is the connection's throughput over the bare loop's.
void BM_SideBySide(benchmark::State& state) {
    BareReceiver bare;
    ConnectionReceiver connection;
    if (!bare.ok() || !connection.ok()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration bareTime{};
    Clock::duration connectionTime{};
    std::uint64_t bareCpu = 0;
    std::uint64_t connectionCpu = 0;
    for (auto _ : state) {
        const std::uint64_t bareCpuStart = bare.CpuNs();
        const auto start = Clock::now();
        const bool bareSent = bare.Push();
        const auto middle = Clock::now();
        const std::uint64_t connectionCpuStart = connection.CpuNs();
        const bool connectionSent = connection.Push();
        const auto end = Clock::now();
        if (!bareSent || !connectionSent) {
            state.SkipWithError("send failed");
            return;
        }
        bareTime += middle - start;
        connectionTime += end - middle;
        bareCpu += bare.CpuNs() - bareCpuStart;
        connectionCpu += connection.CpuNs() - connectionCpuStart;
    }
    const double bytes = static_cast<double>(state.iterations() * kBytesPerIteration);
    const auto rate = [&](Clock::duration time) {
        return bytes / std::chrono::duration<double>(time).count();
    };
    state.counters["bare_Bps"] = rate(bareTime);
    state.counters["connection_Bps"] = rate(connectionTime);
    state.counters["ratio"] = rate(connectionTime) / rate(bareTime);
    // The receiving thread's CPU cost per byte, bare over connection: the throughput ratio of a
    // receiver that has a core to itself, unaffected by the machine's other load.
    state.counters["cpu_ratio"] =
        connectionCpu > 0 ? static_cast<double>(bareCpu) / static_cast<double>(connectionCpu) : 0;
}

BENCHMARK(BM_BareRecvLoop)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_ConnectionReceive)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_SideBySide)->UseRealTime()->MinTime(2.0);

// Prints the runs as usual, then the connection's share of the bare loop's throughput.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto found = run.counters.find("ratio");
            const auto cpu = run.counters.find("cpu_ratio");
            if (found != run.counters.end() && cpu != run.counters.end()) {
                m_Ratio = found->second.value;
                m_CpuRatio = cpu->second.value;
            }
        }
    }
    void PrintRatio() const {
        if (m_Ratio > 0) {
            std::printf(
                "connection / bare recv loop, side by side (goal >= 0.9): throughput %.3f, "
                "receiving thread's CPU cost per byte %.3f\n",
                m_Ratio, m_CpuRatio);
        }
    }

private:
    double m_Ratio = 0;
    double m_CpuRatio = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
