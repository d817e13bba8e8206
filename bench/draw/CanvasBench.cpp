// The canvas's own time on the window thread, on the offscreen platform: a pointer move to its
// point painted (the goal is under 1 ms), a full repaint of a drawing of 10 000 points (under
// 8 ms), and the slot picture's export.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <random>
#include <vector>

#include "draw/CDrawCtrl.h"
#include "platform/Tick.h"

namespace {

using namespace velmora::draw;

// 10 000 points in 500 strokes of 20, curves and shapes, as thinned finger strokes leave them:
// each point within a few percent of the one before.
std::vector<Stroke> Sketch(std::size_t strokes, std::size_t points) {
    std::mt19937 random(2712);
    std::uniform_real_distribution<float> unit(0.05f, 0.95f);
    std::uniform_real_distribution<float> step(-0.04f, 0.04f);
    std::vector<Stroke> drawing(strokes);
    for (std::size_t s = 0; s < strokes; ++s) {
        drawing[s].m_Color = static_cast<std::uint32_t>(random()) & 0xFFFFFF;
        drawing[s].m_Thickness = 1 + static_cast<std::int32_t>(s % 12);
        drawing[s].m_Kind = s % 5 == 0 ? kStrokeShape : kStrokeCurve;
        StrokePoint p{unit(random), unit(random)};
        for (std::size_t i = 0; i < points; ++i) {
            drawing[s].m_Points.push_back(p);
            p = {std::clamp(p.x + step(random), 0.0f, 1.0f),
                 std::clamp(p.y + step(random), 0.0f, 1.0f)};
        }
    }
    return drawing;
}

void Send(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(target.mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

// A move that keeps a point, through the canvas's handler and the repaint of what it changed,
// over a drawing of 2 000 points already there.
void BM_PointToScreen(benchmark::State& state) {
    QWidget window;
    window.resize(1280, 800);
    auto* canvas = new CDrawCtrl(1015, &window);
    canvas->setGeometry(0, 0, 1280, 800);
    window.show();
    canvas->Model().Replace(Sketch(100, 20));
    canvas->SetMode(DrawMode::Curve);
    QApplication::processEvents();
    velmora::platform::DriveTick(1000000);
    int x = 40;
    int y = 40;
    int pointsInStroke = 0;
    Send(*canvas, QEvent::MouseButtonPress, {x, y}, Qt::LeftButton);
    for (auto _ : state) {
        velmora::platform::AdvanceTick(25);
        x = x >= 1200 ? 40 : x + 30;
        y = y >= 740 ? 40 : y + 29;
        Send(*canvas, QEvent::MouseMove, {x, y}, Qt::LeftButton);
        QApplication::processEvents();  // the next frame: what the move changed, painted
        if (++pointsInStroke == 200) {
            state.PauseTiming();
            Send(*canvas, QEvent::MouseButtonRelease, {x, y}, Qt::NoButton);
            canvas->Model().Replace(Sketch(100, 20));
            Send(*canvas, QEvent::MouseButtonPress, {x, y}, Qt::LeftButton);
            pointsInStroke = 0;
            state.ResumeTiming();
        }
    }
    velmora::platform::ReleaseTick();
}

// The whole canvas painted again, 10 000 points on it.
void BM_Repaint10000Points(benchmark::State& state) {
    QWidget window;
    window.resize(1280, 800);
    auto* canvas = new CDrawCtrl(1015, &window);
    canvas->setGeometry(0, 0, 1280, 800);
    window.show();
    canvas->Model().Replace(Sketch(500, 20));
    QApplication::processEvents();
    for (auto _ : state) {
        canvas->repaint();
    }
}

// The first paint after the drawing changed below its top (a load, a deletion, the selection):
// every stroke drawn again.
void BM_RedrawAll10000Points(benchmark::State& state) {
    QWidget window;
    window.resize(1280, 800);
    auto* canvas = new CDrawCtrl(1015, &window);
    canvas->setGeometry(0, 0, 1280, 800);
    window.show();
    const std::vector<Stroke> drawing = Sketch(500, 20);
    QApplication::processEvents();
    for (auto _ : state) {
        canvas->Model().Replace(drawing);
        canvas->repaint();
    }
}

// The 400 x 400 picture of a slot from the same drawing.
void BM_ExportPicture10000Points(benchmark::State& state) {
    QWidget window;
    auto* canvas = new CDrawCtrl(1015, &window);
    canvas->Model().Replace(Sketch(500, 20));
    for (auto _ : state) {
        QImage picture = canvas->RenderPicture(400, 400);
        benchmark::DoNotOptimize(picture.constBits());
    }
}

BENCHMARK(BM_PointToScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Repaint10000Points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawAll10000Points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPicture10000Points)->Unit(benchmark::kMillisecond);

}  // namespace
