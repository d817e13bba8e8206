// How many frames of a 1280x720, 30 frames/s clip reach the media view while the panel keeps
// taking presses, and how long a press waits meanwhile.
//
// The real main window runs on the offscreen platform (no server) with a one-page panel: a
// text entry item over most of the window, which asks for the clip as the server's state would,
// and a push button beside it. The clip is made with ffmpeg's test picture. The window's own
// timers play and place the video. A press is a mouse press and release posted to the panel
// control at the button's centre, as the platform delivers input; its wait is the time from
// posting to the panel control's press report (WM_PANELEVENT) reaching the main window.
//
// Reported: the clip's frames, the frames that reached the view's video sink and the share
// dropped (goal: at most 1 %), the frames painted, the time from the start of playback to its
// end (a player that fell behind would take longer than the clip), and the press waits (median,
// 95th percentile, largest) before the video starts and while it plays.
//
//   bench_video_frames [--seconds N] [--presses-per-second N] [--sound]

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Percentile.h"
#include "app/CQuilloDlg.h"
#include "panel/CPlexaCtrl.h"
#include "platform/PathMap.h"
#include "support/PanelItems.h"
#include "support/VideoClip.h"
#include "video/CMediaView.h"
#include "video/VideoPlayback.h"
#include "winmsg/PostedMessage.h"

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

struct Options {
    int seconds = 10;
    int pressesPerSecond = 2;
    bool sound = false;
};

// Presses the button at a steady rate and times each press: from the moment it was due to the
// panel control's press report reaching the main window. The time a press waits for the window
// thread counts in it, as it would for the operator's touch.
class Presser : public QObject {
public:
    // `at` is the point to press, in fractions of the target.
    Presser(QWidget* target, QPointF at, int perSecond) : m_Target(target), m_At(at) {
        m_PeriodMs = 1000 / perSecond;
        m_Timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { PressNow(); });
    }
    void Start() {
        m_Due = Clock::now() + std::chrono::milliseconds(m_PeriodMs);
        m_Timer.start(m_PeriodMs);
    }
    void Stop() { m_Timer.stop(); }
    std::vector<double> TakeWaits() { return std::exchange(m_WaitsMs, {}); }
    int Reports() const { return m_Reports; }
    int Presses() const { return m_Presses; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const winmsg::PostedMessage* msg = winmsg::AsPostedMessage(event);
        if (msg != nullptr && msg->id() == panel::WM_PANELEVENT &&
            msg->wParam() == panel::kPanelPress) {
            ++m_Reports;
            if (m_Waiting) {
                m_Waiting = false;
                m_WaitsMs.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - m_PressDue).count());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void PressNow() {
        m_PressDue = m_Due;
        m_Due += std::chrono::milliseconds(m_PeriodMs);
        m_Waiting = true;
        ++m_Presses;
        const QPointF at(m_At.x() * m_Target->width(), m_At.y() * m_Target->height());
        const QPointF global(m_Target->mapToGlobal(at));
        // Posted as the platform delivers input: the press waits behind whatever the window
        // thread has queued.
        QCoreApplication::postEvent(
            m_Target, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                      Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(
            m_Target, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                      Qt::NoButton, Qt::NoModifier));
    }

    QWidget* m_Target;
    QPointF m_At;
    int m_PeriodMs = 100;
    QTimer m_Timer;
    Clock::time_point m_Due{};
    Clock::time_point m_PressDue{};
    bool m_Waiting = false;
    int m_Reports = 0;
    int m_Presses = 0;
    std::vector<double> m_WaitsMs;
};

// Runs the window's events for up to `ms`, or until `until` holds.
template <typename Until>
void Run(int ms, Until until) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms && !until()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void PrintWaits(const char* what, const std::vector<double>& waits) {
    std::printf("press wait %-14s %4zu presses: median %.2f ms, p95 %.2f ms, largest %.2f ms\n",
                what, waits.size(), Percentile(waits, 0.5), Percentile(waits, 0.95),
                Percentile(waits, 1.0));
}

double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            options.seconds = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--presses-per-second") == 0 && i + 1 < argc) {
            options.pressesPerSecond = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--sound") == 0) {
            options.sound = true;
        } else {
            std::fprintf(stderr,
                         "usage: bench_video_frames [--seconds N] [--presses-per-second N] "
                         "[--sound]\n");
            return 2;
        }
    }
    if (options.seconds < 1 || options.pressesPerSecond < 1 || options.pressesPerSecond > 100) {
        std::fprintf(stderr, "bench_video_frames: seconds >= 1, presses per second 1 to 100\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_MEDIA_BACKEND", "ffmpeg", 0);
    QApplication app(argc, argv);

    QTemporaryDir work;
    const std::filesystem::path dir = work.path().toStdString();
    platform::PathMap::SetDriveRoot((dir / "drives").string());
    std::filesystem::create_directories(dir / "drives" / "C" / "Orvantis");
    test::ClipShape shape;
    shape.width = 1280;
    shape.height = 720;
    shape.fps = 30;
    shape.seconds = options.seconds;
    shape.sound = options.sound;
    shape.name = "bench.mp4";
    if (!test::HaveFfmpeg()) {
        std::fprintf(stderr, "bench_video_frames: needs ffmpeg to make its clip\n");
        return 1;
    }
    const std::string clip = test::MakeClip(dir, shape).string();
    const int clipFrames = shape.fps * shape.seconds;

    CQuilloDlg dlg(DialogConfig{"C:\\Orvantis\\Panel.vlx", 1200});
    panel::PanelPage home = test::MakePage(1, {});
    home.isStartPage = 1;
    home.items.push_back(test::MakeItem(91, 17, 0.05f, 0.05f, 0.65f, 0.65f, "Screen"));
    home.items.push_back(test::MakeItem(10, 1, 0.7f, 0.7f, 0.9f, 0.9f, "Cue"));
    dlg.PanelModel().pages = {home};
    dlg.show();
    dlg.PanelCtrl().LoadPage(false, false, home);
    QWidget* panelCtrl = &dlg.PanelCtrl();
    Presser presser(panelCtrl, QPointF(0.8, 0.8), options.pressesPerSecond);
    dlg.installEventFilter(&presser);
    // The window settles its rectangle while it starts; it is sized once that is over.
    Run(3500, [] { return false; });
    dlg.resize(1280, 800);
    Run(200, [] { return false; });
    presser.Start();
    Run(3000, [] { return false; });
    const std::vector<double> idleWaits = presser.TakeWaits();

    panel::ItemState state;
    state.name = "Screen";
    state.text = "S_Text-" + clip + "-E_Text)";
    dlg.PanelCtrl().ApplyItemStates({state});
    auto* playback = dlg.findChild<video::VideoPlayback*>();
    auto ended = [&] {
        return playback->Player() != nullptr &&
               playback->Player()->mediaStatus() == QMediaPlayer::EndOfMedia;
    };
    Run(5000, [&] { return playback->HasPlayer(); });
    const Clock::time_point started = Clock::now();
    Run((options.seconds + 30) * 1000, ended);
    const double playedS = std::chrono::duration<double>(Clock::now() - started).count();
    presser.Stop();
    const video::CMediaView* view = dlg.findChild<video::CMediaView*>();
    if (view == nullptr || !ended()) {
        std::fprintf(stderr, "bench_video_frames: the clip did not play to its end\n");
        return 1;
    }
    const auto received = static_cast<long long>(view->FramesReceived());
    const long long dropped = clipFrames - received;
    std::printf("clip 1280x720, %d frames/s, %d s%s: %d frames\n", shape.fps, shape.seconds,
                shape.sound ? ", with sound" : "", clipFrames);
    std::printf("frames reaching the video sink: %lld, dropped %lld (%.2f %%), painted %llu\n",
                received, dropped, 100.0 * static_cast<double>(dropped) / clipFrames,
                static_cast<unsigned long long>(view->FramesPainted()));
    std::printf("played in %.2f s (the clip lasts %d s)\n", playedS, shape.seconds);
    std::printf("view %dx%d at (%d, %d)%s\n", view->width(), view->height(), view->x(), view->y(),
                view->isVisible() ? "" : ", hidden");
    PrintWaits("before video", idleWaits);
    PrintWaits("during video", presser.TakeWaits());
    std::printf("presses %d, press reports %d\n", presser.Presses(), presser.Reports());
    std::printf("%d cores, load %.2f\n", static_cast<int>(std::thread::hardware_concurrency()),
                LoadAverage());
    return 0;
}
