// Message reassembly against handing over whole blocks, on a recorded session fed to a dispatcher
// that only finds each message's command number. Both paths copy every received byte once into
// their receive space, as the kernel does; the assembler's goal is at least 0.9 of whole blocks.
// The session is cut at uniformly random points (what a receiver that falls behind sees) and,
// as a second case, into 1448-byte segments (a receiver that keeps up with an Ethernet LAN).

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net/CommandText.h"
#include "net/MessageAssembler.h"
#include "net/ReceivedMessage.h"

namespace {

using velmora::net::MessageAssembler;

// A session as a server sends it: a description in 34000-byte packets, state bursts, files,
// identity requests and appearance records.
std::vector<std::string> RecordedSession() {
    using velmora::net::ComposeBinaryCommand;
    using velmora::net::ComposeCommand;
    std::vector<std::string> messages;
    std::mt19937 random(2026);
    const auto bytes = [&](std::size_t n) {
        std::string b(n, '\0');
        for (char& c : b) {
            c = static_cast<char>(random());
        }
        return b;
    };
    for (int round = 0; round < 8; ++round) {
        for (int pack = 1; pack <= 12; ++pack) {
            const std::string tags = "[packs:12][pack:" + std::to_string(pack) + "][size_A:400000]";
            messages.push_back(ComposeBinaryCommand(160, tags, bytes(33900)));
        }
        for (int burst = 0; burst < 50; ++burst) {
            messages.push_back(ComposeBinaryCommand(130, "", bytes(50 * 40)));
            messages.push_back(ComposeCommand(131, ""));
        }
        messages.push_back(
            ComposeBinaryCommand(161, "[packs:1][pack:1][fn:logo.png]", bytes(20000)));
        messages.push_back(ComposeBinaryCommand(151, "", bytes(24)));
    }
    return messages;
}

struct Session {
    std::string stream;
    std::vector<std::size_t> wholeBlocks;  // one message per receive, as a gap-sending server
    std::vector<std::size_t> randomCuts;   // what a LAN makes of it
    std::vector<std::size_t> segments;     // one full TCP segment per receive
};

constexpr std::size_t kSegment = 1448;

const Session& TheSession() {
    static const Session session = [] {
        Session s;
        for (const std::string& m : RecordedSession()) {
            s.stream += m;
            s.wholeBlocks.push_back(m.size());
        }
        std::mt19937 random(1448);
        std::uniform_int_distribution<std::size_t> cut(1, MessageAssembler::kMaxMessage);
        for (std::size_t left = s.stream.size(); left > 0;) {
            const std::size_t n = std::min(cut(random), left);
            s.randomCuts.push_back(n);
            left -= n;
        }
        for (std::size_t left = s.stream.size(); left > 0;) {
            const std::size_t n = std::min(kSegment, left);
            s.segments.push_back(n);
            left -= n;
        }
        return s;
    }();
    return session;
}

// The dispatcher's fixed cost: the head and the command number of every message.
struct NoOpDispatcher {
    std::uint64_t messages = 0;
    std::uint64_t numbers = 0;
    void operator()(std::string_view message) {
        ++messages;
        numbers += static_cast<std::uint64_t>(
            velmora::net::ReceivedCommandNumber(velmora::net::MessageHead(message)));
    }
};

std::uint64_t WholeBlocks(const Session& s, std::string& receiveBuffer) {
    NoOpDispatcher dispatch;
    std::size_t at = 0;
    for (const std::size_t n : s.wholeBlocks) {
        std::memcpy(receiveBuffer.data(), s.stream.data() + at, n);
        dispatch(std::string_view(receiveBuffer.data(), n));
        at += n;
    }
    return dispatch.numbers;
}

std::uint64_t Reassembled(const Session& s, const std::vector<std::size_t>& cuts,
                          MessageAssembler& assembler) {
    NoOpDispatcher dispatch;
    const MessageAssembler::Sink sink = [&](std::string_view message, std::uint64_t) {
        dispatch(message);
    };
    assembler.Reset();
    std::size_t at = 0;
    for (const std::size_t n : cuts) {
        char* space = assembler.PrepareReceive(MessageAssembler::kMaxMessage);
        std::memcpy(space, s.stream.data() + at, n);
        assembler.CommitReceive(n, at, sink);
        at += n;
    }
    return dispatch.numbers;
}

std::uint64_t CpuNs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(now.tv_nsec);
}

void BM_WholeBlocks(benchmark::State& state) {
    const Session& s = TheSession();
    std::string buffer(MessageAssembler::kMaxMessage, '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(WholeBlocks(s, buffer));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.stream.size()));
}

void BM_Reassembled(benchmark::State& state) {
    const Session& s = TheSession();
    MessageAssembler assembler;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Reassembled(s, s.randomCuts, assembler));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.stream.size()));
}

// Both paths alternating every iteration, so the machine's load hits both alike; "ratio" is the
// reassembling path's throughput over the whole-block path's, by thread CPU time. The argument
// is the segment size of the reassembled path's receives, 0 for random cuts.
void BM_SideBySide(benchmark::State& state) {
    const Session& s = TheSession();
    const std::vector<std::size_t>& cuts = state.range(0) == 0 ? s.randomCuts : s.segments;
    std::string buffer(MessageAssembler::kMaxMessage, '\0');
    MessageAssembler assembler;
    std::uint64_t wholeNs = 0;
    std::uint64_t reassembledNs = 0;
    for (auto _ : state) {
        const std::uint64_t t0 = CpuNs();
        const std::uint64_t a = WholeBlocks(s, buffer);
        const std::uint64_t t1 = CpuNs();
        const std::uint64_t b = Reassembled(s, cuts, assembler);
        const std::uint64_t t2 = CpuNs();
        if (a != b) {
            state.SkipWithError("the two paths saw different messages");
            return;
        }
        wholeNs += t1 - t0;
        reassembledNs += t2 - t1;
    }
    state.counters["ratio"] =
        reassembledNs > 0 ? static_cast<double>(wholeNs) / static_cast<double>(reassembledNs) : 0;
    state.SetBytesProcessed(static_cast<std::int64_t>(2 * state.iterations() * s.stream.size()));
}

BENCHMARK(BM_WholeBlocks)->MinTime(0.5);
BENCHMARK(BM_Reassembled)->MinTime(0.5);
BENCHMARK(BM_SideBySide)->ArgName("segment")->Arg(0)->Arg(kSegment)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
