// Stroke stream throughput, in bytes of stream per second: serialising a drawing (what the paint
// dialog does after every new point and on every save) and reading it back (every load). The
// goal is 500 MB/s or more each way. Two drawings: a sketch of short strokes, as a finger
// leaves them after thinning, and one of a few long strokes.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "draw/StrokeStream.h"
#include "net/ByteStream.h"

namespace {

using namespace velmora::draw;

std::vector<Stroke> Drawing(std::size_t strokes, std::size_t pointsPerStroke) {
    std::mt19937 random(2712);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Stroke> drawing(strokes);
    for (std::size_t s = 0; s < strokes; ++s) {
        drawing[s].m_Color = static_cast<std::uint32_t>(random()) & 0xFFFFFF;
        drawing[s].m_Thickness = 1 + static_cast<std::int32_t>(s % 20);
        drawing[s].m_Kind = static_cast<std::int32_t>(s % 2);
        for (std::size_t p = 0; p < pointsPerStroke; ++p) {
            drawing[s].m_Points.push_back({unit(random), unit(random)});
        }
    }
    return drawing;
}

void BM_Write(benchmark::State& state) {
    const std::vector<Stroke> drawing =
        Drawing(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        velmora::net::ByteStream stream;
        WriteStrokes(stream, drawing);
        bytes = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_Read(benchmark::State& state) {
    const std::string bytes = WriteStrokes(Drawing(static_cast<std::size_t>(state.range(0)),
                                                   static_cast<std::size_t>(state.range(1))));
    velmora::net::ByteStream stream(bytes);
    for (auto _ : state) {
        stream.Rewind();
        std::vector<Stroke> strokes = ReadStrokes(stream);
        benchmark::DoNotOptimize(strokes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// {strokes, points per stroke}: 10 000 points in 500 short strokes; 1 000 000 points in 100.
BENCHMARK(BM_Write)->Args({500, 20})->Args({100, 10000});
BENCHMARK(BM_Read)->Args({500, 20})->Args({100, 10000});

}  // namespace

BENCHMARK_MAIN();
