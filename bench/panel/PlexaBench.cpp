// Item states applied to a full page of widgets, and the page painted, as the panel control
// does them when the server sends a burst of states.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <string>
#include <vector>

#include "panel/CPlexaCtrl.h"
#include "support/GridPage.h"

namespace {

using namespace velmora;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kColumns = 20;
constexpr int kRows = 15;  // 300 widgets

// The names cycle over the 300 widgets: 1000 states give names 0 to 99 four times and the rest
// three times. x and the RGB red value shift with round, so batches 0 and 1 differ.
std::vector<panel::ItemState> StateBatch(int round) {
    std::vector<panel::ItemState> states(1000);
    for (int i = 0; i < 1000; ++i) {
        panel::ItemState& s = states[i];
        s.name = "Item " + std::to_string(i % (kRows * kColumns));
        s.x = static_cast<float>((i + round) % 100);
        // Only two indices in six carry text: i % 6 == 2 gets an RGB tag with red from 100 to 199,
        // i % 6 == 3 gets a TC tag. The others leave text unset.
        if (i % 6 == 2) {
            s.text = "(RGB:" + std::to_string(100 + (i + round) % 100) + ",040,060,255)";
        } else if (i % 6 == 3) {
            s.text = "(TC:Level " + std::to_string(i + round) + ")";
        }
    }
    return states;
}

struct Panel {
    QWidget dialog;
    panel::CPlexaCtrl ctrl{&dialog, nullptr, QRect(0, 0, kWidth, kHeight)};
    Panel() { ctrl.LoadPage(false, true, bench::GridPage(kColumns, kRows)); }
};

void BM_ApplyStateBatch(benchmark::State& state) {
    Panel panel;
    const std::vector<panel::ItemState> batches[2] = {StateBatch(0), StateBatch(1)};
    int round = 0;
    for (auto _ : state) {
        // round++ & 1 picks batch 0, 1, 0, 1, so each call applies different values than the
        // previous one.
        panel.ctrl.ApplyItemStates(batches[round++ & 1]);
    }
    state.SetLabel("1000 states, 300 widgets");
}
BENCHMARK(BM_ApplyStateBatch)->Unit(benchmark::kMicrosecond);

void BM_RenderFrame(benchmark::State& state) {
    Panel panel;
    // States are applied once before the loop, so every frame paints the same page.
    panel.ctrl.ApplyItemStates(StateBatch(0));
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&frame);
        panel.ctrl.Render(painter, frame.rect());
        // Ends painting before the frame's bits are handed to DoNotOptimize.
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel("1920x1080, 300 widgets");
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

}  // namespace
