// Painting a full-HD panel page of 300 mixed widgets into a premultiplied ARGB frame: the whole
// frame, and the repaint of one changed widget. Goal: under 8 ms and well under 0.5 ms.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "controls/ShapeCache.h"
#include "controls/WidgetContainer.h"
#include "controls/WidgetRenderer.h"

namespace {

using velmora::CPngSliderCtrl;
using velmora::WidgetContainer;

constexpr int kColumns = 20;
constexpr int kRows = 15;
constexpr int kCellW = 1920 / kColumns;
constexpr int kCellH = 1080 / kRows;

void Populate(WidgetContainer& page) {
    const int kinds[] = {3, 0, 3, 8, 5, 1, 3, 4, 17, 12, 3, 7, 6, 10, 13, 14, 3, 0, 2, 5};
    for (int i = 0; i < kColumns * kRows; ++i) {
        const int kind = kinds[i % std::size(kinds)];
        CPngSliderCtrl* w = page.Acquire(i, kind);
        w->style = 1;
        w->faceStyle.color1 = 0xFF2B3440;
        w->faceStyle.border = 0xFF56657A;
        w->thumbStyle.color1 = 0xFF4A90D9;
        w->thumbStyle.color2 = 0xFFFF9F30;
        w->captionColor = 0xFFF2F5F8;
        w->faceStyle.sizeFraction = kind == 0 ? 0.2f : 1.0f;
        w->thumbRatio = kind == 0 ? 0.5 : 2.0;
        char caption[32];
        std::snprintf(caption, sizeof caption, "Cue %d", i);
        w->caption = kind == 10 ? "[-[PieV:60](RGB:074,144,217,255)-][-[PieV:40](RGB:255,159,"
                                  "048,255)-]"
                                : caption;
        w->rotation = i % 7 == 0 ? 15 : -1;
        const int col = i % kColumns;
        const int row = i / kColumns;
        w->SetWidgetRect(col * kCellW + 4, row * kCellH + 4, (col + 1) * kCellW - 4,
                         (row + 1) * kCellH - 4);
        w->SetValue(kind == 7 ? 3723000.0 : (i * 37) % 100);
    }
}

void BM_FullFrame(benchmark::State& state) {
    WidgetContainer page;
    Populate(page);
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        p.fillRect(frame.rect(), QColor(0x1E, 0x1E, 0x1E));
        page.Paint(p);
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond);

// The first paint of a page: no shape rasterised before.
void BM_FullFrameFirstPaint(benchmark::State& state) {
    WidgetContainer page;
    Populate(page);
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        velmora::ShapeCache::Clear();
        QPainter p(&frame);
        p.fillRect(frame.rect(), QColor(0x1E, 0x1E, 0x1E));
        page.Paint(p);
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_FullFrameFirstPaint)->Unit(benchmark::kMillisecond);

void BM_OneChangedWidget(benchmark::State& state) {
    WidgetContainer page;
    Populate(page);
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&frame);
        page.Paint(p);
    }
    CPngSliderCtrl* changed = page.Find(static_cast<int>(state.range(0)));
    const QRect dirty = velmora::WidgetBounds(*changed);
    double value = 0;
    for (auto _ : state) {
        value = value >= 100 ? 0 : value + 1;
        changed->SetValue(value);
        QPainter p(&frame);
        p.setClipRect(dirty);
        p.fillRect(dirty, QColor(0x1E, 0x1E, 0x1E));
        page.Paint(p, dirty);
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
// A fader, a captioned button and a rotated button.
BENCHMARK(BM_OneChangedWidget)->Arg(1)->Arg(2)->Arg(14)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
