// The window's outer rectangle under a real window manager (the suite's main starts Xvfb and
// openbox): the frame is drawn by the window manager and its margins are known only after the
// window has been framed, at the first show and after every change of the caption.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <sstream>
#include <string>

#include "app/RectRules.h"
#include "app/WindowAppearance.h"
#include "app/WindowFrame.h"
#include "app/WindowModes.h"
#include "support/WaitUntil.h"

namespace velmora {
namespace {

constexpr int kWaitMs = 10000;
constexpr int kShow = 5;

constexpr Qt::WindowFlags kCaptioned = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                       Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

QRect ToQRect(const WindowRect& r) {
    return QRect(r.left, r.top, static_cast<int>(r.Width()), static_cast<int>(r.Height()));
}

// What the window system reports, not what the code under test computed.
QMargins MarginsOf(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle != nullptr ? handle->frameMargins() : QMargins();
}

std::string Describe(const QWidget& window) {
    const QRect f = window.frameGeometry();
    const QRect c = window.geometry();
    const QMargins m = MarginsOf(window);
    std::ostringstream out;
    out << "frame " << f.x() << "," << f.y() << " " << f.width() << "x" << f.height() << ", client "
        << c.x() << "," << c.y() << " " << c.width() << "x" << c.height() << ", margins "
        << m.left() << " " << m.top() << " " << m.right() << " " << m.bottom();
    return out.str();
}

// Shown, framed by the window manager (a title bar when it has a caption, none without) and
// with its outer rectangle at `outer`.
bool FramedAt(const QWidget& window, const QRect& outer, bool caption) {
    const QWindow* handle = window.windowHandle();
    if (handle == nullptr || !handle->isExposed() || window.windowState() != Qt::WindowNoState) {
        return false;
    }
    const QMargins m = MarginsOf(window);
    if ((m.top() > 0) != caption) {
        return false;
    }
    return window.frameGeometry() == outer && window.geometry() == outer.marginsRemoved(m);
}

// As the main window starts: placed before it is ever shown, so before it has a frame.
void StartFramed(QWidget& window, const WindowPlacement& placement) {
    window.setWindowFlags(kCaptioned);
    PlaceFrame(window, placement);
    window.show();
    const QRect outer(placement.x, placement.y, placement.width, placement.height);
    ASSERT_TRUE(test::WaitUntil([&] { return FramedAt(window, outer, true); }, kWaitMs))
        << Describe(window);
}

// A window that has been shown and framed for a while, placed again once its frame is known,
// for the tests of what comes later.
void ShowFramed(QWidget& window, const WindowPlacement& placement) {
    window.setWindowFlags(kCaptioned);
    window.show();
    ASSERT_TRUE(test::WaitUntil(
        [&] { return window.windowHandle()->isExposed() && MarginsOf(window).top() > 0; },
        kWaitMs));
    PlaceFrame(window, placement);
    const QRect outer(placement.x, placement.y, placement.width, placement.height);
    ASSERT_TRUE(test::WaitUntil([&] { return FramedAt(window, outer, true); }, kWaitMs))
        << Describe(window);
}

// "Save Window size" stores the outer rectangle and the next start places the window at it:
// start, save and start again must give the same rectangle every time, not one that creeps up
// by the title bar and grows by the frame.
TEST(WindowFrame, SavedSizeSurvivesRestarts) {
    PanelSettings settings;
    settings.m_WindowRect = {100, 100, 1100, 700};
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        QWidget window;
        StartFramed(window, OuterPlacement(settings.m_WindowRect));
        if (HasFatalFailure()) {
            return;
        }
        WindowRect current = settings.m_WindowRect;
        int saves = 0;
        WindowModeHooks hooks;
        hooks.saveSettings = [&saves] { ++saves; };
        WindowModes modes(window, settings, current, std::move(hooks));
        modes.Execute(10);
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(settings.m_WindowRect, (WindowRect{100, 100, 1100, 700}));
    }
}

TEST(WindowFrame, ExitFullScreenPutsTheTitleBarOnTheScreen) {
    QWidget window;
    ShowFramed(window, {60, 80, 400, 300});
    if (HasFatalFailure()) {
        return;
    }
    PanelSettings settings;
    settings.m_WindowRect = {20, 20, 500, 290};
    WindowRect current = settings.m_WindowRect;
    WindowModes modes(window, settings, current, {});

    modes.Execute(7);
    ASSERT_TRUE(test::WaitUntil([&] { return modes.IsFullScreen(); }, kWaitMs)) << Describe(window);
    modes.Execute(4);
    // Half the saved position, the saved size; the title bar starts at y = 10, on the screen.
    EXPECT_TRUE(
        test::WaitUntil([&] { return FramedAt(window, QRect(10, 10, 480, 270), true); }, kWaitMs))
        << Describe(window);
    EXPECT_EQ(FrameRectOf(window), (WindowRect{10, 10, 490, 280}));
}

// Command 151 switches the caption off (any alpha but 255) and on again (255 with the caption
// in the settings); each time the outer rectangle is the requested one, bottom one pixel lower.
TEST(WindowFrame, AppearanceRequestsPlaceTheOuterRectangleWhateverTheCaptionWas) {
    QWidget window;
    ShowFramed(window, {60, 80, 400, 300});
    if (HasFatalFailure()) {
        return;
    }
    PanelSettings settings;
    settings.m_ShowTopBar = true;
    WindowAppearance appearance(window, settings);

    struct Step {
        int alpha;
        WindowRect rect;
        bool caption;
    };
    const Step steps[] = {
        {128, {100, 100, 740, 500}, false},
        {255, {0, 0, 640, 400}, true},  // the title bar must not go above the screen
        {200, {0, 0, 640, 400}, false},
        {255, {300, 200, 700, 500}, true},
        {255, {320, 220, 720, 520}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.alpha);
        SCOPED_TRACE(step.rect.left);
        appearance.Apply(kShow, step.alpha, step.rect);
        QRect outer = ToQRect(step.rect);
        outer.setHeight(outer.height() + 1);
        EXPECT_TRUE(test::WaitUntil([&] { return FramedAt(window, outer, step.caption); }, kWaitMs))
            << Describe(window);
        EXPECT_EQ(HasCaptionAndFrame(window), step.caption);
    }
}

}  // namespace
}  // namespace velmora
