// One step of a layer drag in the panel's layer editor on a full-HD page of 300 items: what the
// step leaves to repaint, painted as the control's paint event paints it, against repainting
// the whole page at every step.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <string>

#include "panel/CPlexaCtrl.h"
#include "support/GridPage.h"

namespace {

using namespace velmora;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kColumns = 20;
constexpr int kRows = 15;  // 300 items, each with its layer

// A page in the editor with a layer in the middle pressed, ready to be dragged.
struct Editing {
    QWidget dialog;
    panel::CPlexaCtrl ctrl{&dialog, nullptr, QRect(0, 0, kWidth, kHeight)};
    QImage frame{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
    int step = 0;
    static constexpr int kX = kWidth / 2 + 10;
    static constexpr int kY = kHeight / 2 + 10;

    Editing() {
        ctrl.LoadPage(false, true, bench::GridPage(kColumns, kRows));
        ctrl.SetEditMode(true);
        QPainter painter(&frame);
        ctrl.Render(painter, frame.rect());
        ctrl.LayerEditor().OnLeftDown(kX, kY, false, false);
        ctrl.LayerEditor().TakeDirtyRects();
    }
    // The next drag step: back and forth over 40 pixels.
    QRegion Step() {
        const int d = step++ % 40;
        const int offset = d < 20 ? d + 1 : 39 - d;
        ctrl.LayerEditor().OnMouseMove(kX + offset, kY + offset / 2, true);
        QRegion dirty;
        for (const layers::LayerRect& r : ctrl.LayerEditor().TakeDirtyRects()) {
            dirty +=
                QRect(r.left, r.top, static_cast<int>(r.Width()), static_cast<int>(r.Height()));
        }
        return dirty;
    }
};

void BM_DragStepRepaintingWhatMoved(benchmark::State& state) {
    Editing editing;
    double pixels = 0.0;
    for (auto _ : state) {
        const QRegion dirty = editing.Step();
        QPainter painter(&editing.frame);
        painter.setClipRegion(dirty);
        editing.ctrl.Render(painter, dirty.boundingRect());
        painter.end();
        benchmark::DoNotOptimize(editing.frame.constBits());
        for (const QRect& r : dirty) {
            pixels += static_cast<double>(r.width()) * r.height();
        }
    }
    state.counters["px_per_step"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
    state.counters["page_share"] =
        benchmark::Counter(pixels / (double{kWidth} * kHeight), benchmark::Counter::kAvgIterations);
    state.SetLabel("1920x1080, 300 items, one layer dragged");
}
BENCHMARK(BM_DragStepRepaintingWhatMoved)->Unit(benchmark::kMicrosecond);

// The baseline: every step repaints the whole page.
void BM_DragStepRepaintingThePage(benchmark::State& state) {
    Editing editing;
    for (auto _ : state) {
        editing.Step();
        QPainter painter(&editing.frame);
        editing.ctrl.Render(painter, editing.frame.rect());
        painter.end();
        benchmark::DoNotOptimize(editing.frame.constBits());
    }
    state.SetLabel("1920x1080, 300 items, whole page");
}
BENCHMARK(BM_DragStepRepaintingThePage)->Unit(benchmark::kMicrosecond);

}  // namespace
