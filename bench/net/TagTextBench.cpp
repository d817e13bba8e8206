/*
 * Times the text helpers the receive path runs on each message: finding the head and its tags in a
 * 500-byte packet, parsing an RGB tag, and reading strings back out of a ByteStream at three
 * lengths. Each benchmark builds its input once outside the timed loop.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "net/ByteStream.h"
#include "net/ReceivedMessage.h"
#include "net/TagText.h"

namespace {

using namespace velmora::net;

// A 500-byte head as a busy panel packet carries it, the wanted tags near its end.
std::string PacketHead() {
    std::string head = "Cmd:160:";
    // Each filler piece is 33 bytes, so 13 pieces take the head from 8 to 437 bytes. The 60-byte
    // tail then ends at 497, leaving the wanted tags behind most of the head.
    while (head.size() < 430) {
        head += "[note:filler text of the server] ";
    }
    head += "[packs:12][pack:7][size_A:398211][idx:3] [Size:000033400] *E";
    // Pads the 497 bytes to exactly 500, the figure the byte count below uses.
    head.resize(500, ' ');
    return head;
}

void BM_HeadTagSearch(benchmark::State& state) {
    const std::string block = PacketHead();
    for (auto _ : state) {
        const std::string_view head = MessageHead(block);
        benchmark::DoNotOptimize(ReceivedCommandNumber(head));
        benchmark::DoNotOptimize(GetTagInt(head, "[packs:", "]"));
        benchmark::DoNotOptimize(GetTagInt(head, "[pack:", "]"));
        // This head has no "[fn:" tag, so this lookup finds nothing.
        benchmark::DoNotOptimize(GetTagText(head, "[fn:", "]"));
        // Takes the whole block, not just the head.
        benchmark::DoNotOptimize(FindSizedPayload(block));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 500);
}
BENCHMARK(BM_HeadTagSearch);

void BM_RgbTag(benchmark::State& state) {
    const std::string text = "S_Text-Level-E_Text) (TC:1)(RGB:255,128,000,255)";
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseRgbTag(text));
    }
}
BENCHMARK(BM_RgbTag);

void BM_ByteStreamStrings(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    ByteStream source;
    for (int i = 0; i < 1000; ++i) {
        source.AppendString(std::string(length, 'a'));
    }
    std::string out;
    for (auto _ : state) {
        // Works on a copy, so each iteration reads the same 1000 strings from the start.
        ByteStream s = source;
        for (int i = 0; i < 1000; ++i) {
            s.ReadString(out);
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
    // The byte count is the whole stream's size, so it includes whatever AppendString writes
    // besides the characters.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_ByteStreamStrings)->Arg(8)->Arg(64)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
