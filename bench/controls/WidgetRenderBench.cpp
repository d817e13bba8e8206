// Painting a full-HD panel page of 300 mixed widgets into a premultiplied ARGB frame: the whole
// frame, and the repaint of one changed widget. Beside them, in the same run, a baseline: the
// same 300 rectangles as rounded rectangles whose captions are laid out by plain QPainter calls
// (drawText into the rectangle, wrapped and clipped), nothing kept between frames.
// Goals: the full frame, captions laid out in their rectangles, at most the baseline (the
// program prints the ratio of the medians); one changed widget under 0.1 ms.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "controls/ShapeCache.h"
#include "controls/WidgetContainer.h"
#include "controls/WidgetRenderer.h"
#include "controls/WidgetStyle.h"

namespace {

using velmora::controls::CPngSliderCtrl;
using velmora::controls::WidgetContainer;

constexpr int kColumns = 20;
constexpr int kRows = 15;
// Each cell is 1920 / 20 = 96 px wide and 1080 / 15 = 72 px high, so the 300 widgets tile the
// full-HD frame exactly.
constexpr int kCellW = 1920 / kColumns;
constexpr int kCellH = 1080 / kRows;

void Populate(velmora::controls::WidgetContainer& page) {
    // The list has 20 entries, as many as there are columns, so i % 20 equals the column and every
    // widget in a column gets the same kind.
    const int kinds[] = {3, 0, 3, 8, 5, 1, 3, 4, 17, 12, 3, 7, 6, 10, 13, 14, 3, 0, 2, 5};
    for (int i = 0; i < kColumns * kRows; ++i) {
        const int kind = kinds[i % std::size(kinds)];
        velmora::controls::CPngSliderCtrl* w = page.Acquire(i, kind);
        w->style = 1;
        w->faceStyle.color1 = 0xFF2B3440;
        w->faceStyle.border = 0xFF56657A;
        w->thumbStyle.color1 = 0xFF4A90D9;
        w->thumbStyle.color2 = 0xFFFF9F30;
        w->captionColor = 0xFFF2F5F8;
        // Only kind 0 gets the small face fraction and the 0.5 thumb ratio; every other kind gets
        // 1.0 and 2.0.
        w->faceStyle.sizeFraction = kind == 0 ? 0.2f : 1.0f;
        w->thumbRatio = kind == 0 ? 0.5 : 2.0;
        // 32 bytes hold the longest caption, "Cue 299", with room to spare.
        char caption[32];
        std::snprintf(caption, sizeof caption, "Cue %d", i);
        // Kind 10 widgets get this markup caption in place of "Cue i".
        w->caption = kind == 10 ? "[-[PieV:60](RGB:074,144,217,255)-][-[PieV:40](RGB:255,159,"
                                  "048,255)-]"
                                : caption;
        // Every seventh widget (0, 7, 14, ...) is rotated by 15; all the others get -1.
        w->rotation = i % 7 == 0 ? 15 : -1;
        const int col = i % kColumns;
        const int row = i / kColumns;
        // Each widget is inset 4 px inside its cell. For example, i = 21 is column 1, row 1,
        // giving the rectangle (100, 76, 188, 140).
        w->SetWidgetRect(col * kCellW + 4, row * kCellH + 4, (col + 1) * kCellW - 4,
                         (row + 1) * kCellH - 4);
        // Kind 7 gets the large value 3723000. The others get (i * 37) % 100; for example, i = 3
        // gives 11.
        w->SetValue(kind == 7 ? 3723000.0 : (i * 37) % 100);
    }
}

// Unlike BM_FullFrameFirstPaint, the shape cache is never cleared here, so after the first
// iteration the frame is painted from whatever the page keeps between frames.
void BM_FullFrame(benchmark::State& state) {
    velmora::controls::WidgetContainer page;
    Populate(page);
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        p.fillRect(frame.rect(), QColor(0x1E, 0x1E, 0x1E));
        page.Paint(p);
        p.end();
        // Using the pixels keeps the compiler from discarding the painting as unused work.
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_FullFrameBaseline(benchmark::State& state) {
    velmora::controls::WidgetContainer page;
    Populate(page);
    // The rectangles, radii and converted captions are built before the timed loop, from the same
    // populated page, so the baseline draws the same geometry and text.
    struct Box {
        QRectF rect;
        double radius;
        QString caption;
    };
    std::vector<Box> boxes;
    for (int i = 0; i < kColumns * kRows; ++i) {
        const velmora::controls::CPngSliderCtrl* w = page.Find(i);
        const velmora::controls::IntRect& r = w->Geometry().givenRect;
        const QRectF rect(r.left, r.top, double(r.Width()), double(r.Height()));
        // The corner radius is a quarter of the height; a 64 px tall box gets 16.
        boxes.push_back({rect, rect.height() / 4.0, velmora::controls::WidenText(w->caption)});
    }
    const velmora::controls::WidgetStyle look;
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.fillRect(frame.rect(), QColor(0x1E, 0x1E, 0x1E));
        for (const Box& box : boxes) {
            p.setPen(QPen(QColor(0x56, 0x65, 0x7A), 1.0));
            p.setBrush(QColor(0x2B, 0x34, 0x40));
            p.drawRoundedRect(box.rect, box.radius, box.radius);
            // The font is built again for every box in every frame, because the baseline keeps
            // nothing between frames. Its pixel size is the style's text fraction of the box
            // height, never below 1.
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(std::max(1, int(look.textSizeFraction * box.rect.height())));
            p.setFont(font);
            p.setPen(QColor(0xF2, 0xF5, 0xF8));
            p.drawText(box.rect, Qt::AlignCenter | Qt::TextWordWrap, box.caption);
        }
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_FullFrameBaseline)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The first paint of a page: no shape rasterised before.
void BM_FullFrameFirstPaint(benchmark::State& state) {
    velmora::controls::WidgetContainer page;
    Populate(page);
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Clearing happens inside the timed loop, so every iteration rasterises all shapes again
        // and the clear itself is counted.
        velmora::controls::ShapeCache::Clear();
        QPainter p(&frame);
        p.fillRect(frame.rect(), QColor(0x1E, 0x1E, 0x1E));
        page.Paint(p);
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_FullFrameFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_OneChangedWidget(benchmark::State& state) {
    velmora::controls::WidgetContainer page;
    Populate(page);
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&frame);
        page.Paint(p);
    }
    // The benchmark argument is the widget index. Index 14 is the rotated one, since 14 % 7 == 0.
    velmora::controls::CPngSliderCtrl* changed = page.Find(static_cast<int>(state.range(0)));
    // The dirty rectangle is taken once, before the loop, so every iteration clears and repaints
    // the same area.
    const QRect dirty = velmora::controls::WidgetBounds(*changed);
    double value = 0;
    for (auto _ : state) {
        // The value steps 0, 1, ..., 100 and then wraps to 0, so each iteration paints a changed
        // widget.
        value = value >= 100 ? 0 : value + 1;
        changed->SetValue(value);
        QPainter p(&frame);
        // Clipping, then filling only the dirty area, limits both the erase and the repaint to
        // that widget.
        p.setClipRect(dirty);
        p.fillRect(dirty, QColor(0x1E, 0x1E, 0x1E));
        page.Paint(p, dirty);
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
// A fader, a captioned button and a rotated button.
BENCHMARK(BM_OneChangedWidget)
    ->Arg(1)
    ->Arg(2)
    ->Arg(14)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);

// The console's report, and at its end the full frame's median over the baseline's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With Repetitions(5) each benchmark also reports aggregate rows; only the median is
            // kept, in the benchmark's own unit, which is milliseconds for both full-frame runs.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_Medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        // Every row still goes to the console reporter, so the normal output is unchanged.
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto frame = m_Medians.find("BM_FullFrame");
        const auto baseline = m_Medians.find("BM_FullFrameBaseline");
        // The ratio is printed only when both medians were seen and the baseline is positive, for
        // example not when a filter ran just one of them.
        if (frame != m_Medians.end() && baseline != m_Medians.end() && baseline->second > 0.0) {
            std::printf("full frame / baseline (medians): %.3f ms / %.3f ms = %.2f\n",
                        frame->second, baseline->second, frame->second / baseline->second);
        }
    }

private:
    std::map<std::string, double> m_Medians;
};

}  // namespace

int main(int argc, char** argv) {
    // The platform is chosen when QGuiApplication is constructed, so the variable must be set
    // first; offscreen lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
