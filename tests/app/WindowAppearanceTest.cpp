/*
 * Drives WindowAppearance::Apply on a real captioned top-level window and checks what the window
 * system then shows: caption and frame, opacity, background transparency, outer rectangle and
 * window state. Every test goes through the fixture's Apply, which pumps the event loop so the
 * window's answer arrives before the checks. The fixture's settings object is the one the
 * appearance reads, so setting m_ShowTopBar in a test changes what the next Apply does.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

#include "app/RectRules.h"
#include "app/WindowAppearance.h"
#include "app/WindowFrame.h"

namespace velmora {
namespace {

// Show commands as Apply takes them: 1 puts the window in its normal state, and 5 shows it while
// leaving its state as it is.
constexpr int kShowNormal = 1;
constexpr int kShow = 5;

// A shown top-level window with a caption, as the main window starts.
class WindowAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stays-on-top flag is set here so the cases can check that changing the caption never
        // drops it.
        window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                              Qt::WindowStaysOnTopHint);
        window.setAutoFillBackground(true);
        // A placement is left, top, width and height, unlike the left, top, right and bottom
        // rectangles passed to Apply.
        PlaceFrame(window, {60, 80, 400, 300});
        window.show();
        QApplication::processEvents();
        // Records each report so a test can see how many were made and in which order.
        appearance.SetTransparencyHandler([this](bool on) { transparencyCalls.push_back(on); });
    }

    void Apply(int showCmd, int alpha, const WindowRect& rect) {
        appearance.Apply(showCmd, alpha, rect);
        QApplication::processEvents();
    }

    // Converts the opacity back to the 0 to 255 scale of alpha with rounding, so alpha 128, stored
    // as about 0.502, reads back as 128.
    int Opacity255() const { return static_cast<int>(std::lround(window.windowOpacity() * 255)); }

    QWidget window;
    PanelSettings settings;
    WindowAppearance appearance{window, settings};
    std::vector<bool> transparencyCalls;
};

TEST_F(WindowAppearanceTest, AlphaDecidesCaptionOpacityAndTransparency) {
    struct Case {
        int alpha;
        bool showTopBar;
        bool caption;
        int opacity;
        bool transparent;
    };
    // A caption appears only at alpha 255 with the top bar in the settings; alpha 0 or below keeps
    // full opacity but makes the background transparent; 256 and above count as 255.
    const Case cases[] = {
        {255, true, true, 255, false},
        {255, false, false, 255, false},
        {128, true, false, 128, false},
        {1, true, false, 1, false},
        {0, true, false, 255, true},
        {-7, true, false, 255, true},
        // Out of range: 256 must not become the low byte 0, a window nobody can see.
        {256, true, true, 255, false},
        {1000, false, false, 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        settings.m_ShowTopBar = c.showTopBar;
        Apply(kShow, c.alpha, {60, 80, 460, 380});
        EXPECT_EQ(HasCaptionAndFrame(window), c.caption);
        EXPECT_EQ(Opacity255(), c.opacity);
        EXPECT_EQ(appearance.BackgroundTransparent(), c.transparent);
        EXPECT_EQ(window.testAttribute(Qt::WA_TranslucentBackground), c.transparent);
        EXPECT_EQ(window.autoFillBackground(), !c.transparent);
        EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(window.isVisible());
    }
}

TEST_F(WindowAppearanceTest, TransparencyIsReportedOnChangeAndUndoneAfterwards) {
    // Read before any change, so the test can check that undoing transparency puts this attribute
    // back as it was, whatever the platform's default.
    const bool noSystemBackground = window.testAttribute(Qt::WA_NoSystemBackground);
    Apply(kShow, 0, {60, 80, 460, 380});
    Apply(kShow, 0, {60, 80, 460, 380});
    Apply(kShow, 200, {60, 80, 460, 380});
    // The two equal requests for alpha 0 give one report, true, and alpha 200 then gives false:
    // the handler hears only changes.
    EXPECT_EQ(transparencyCalls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(window.testAttribute(Qt::WA_NoSystemBackground), noSystemBackground);
    EXPECT_TRUE(window.autoFillBackground());
}

TEST_F(WindowAppearanceTest, TheWindowGoesToTheRectangleWithItsBottomOnePixelLower) {
    Apply(kShowNormal, 255, {30, 40, 330, 240});
    // {30,40,330,240} is 300 by 200, and the outer frame is 300 by 201 because its bottom goes one
    // pixel lower.
    EXPECT_EQ(window.frameGeometry(), QRect(30, 40, 300, 201));
    Apply(kShowNormal, 100, {50, 60, 250, 160});
    EXPECT_EQ(window.frameGeometry(), QRect(50, 60, 200, 101));
}

TEST_F(WindowAppearanceTest, UnusableRectanglesFromTheServerLeaveAReachableWindow) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        const char* what;
        WindowRect rect;
    };
    const Case cases[] = {
        {"off every screen", {50000, 50000, 50300, 50200}},
        {"above and left of every screen", {-9000, -9000, -8700, -8800}},
        {"absurdly large", {0, 0, 2000000000, 2000000000}},
        {"inverted", {300, 300, 100, 100}},
        {"empty", {100, 100, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Apply(kShowNormal, 255, c.rect);
        const QRect frame = window.frameGeometry();
        EXPECT_GE(frame.width(), kMinServerWindowWidth);
        EXPECT_GE(frame.height(), kMinServerWindowHeight);
        // At least a minimum-sized piece lies on the screen (the extra bottom pixel may not).
        const QRect onScreen = frame.intersected(screen);
        EXPECT_GE(onScreen.width(), kMinServerWindowWidth);
        EXPECT_GE(onScreen.height(), kMinServerWindowHeight);
        EXPECT_LE(frame.width(), screen.width());
    }
    // An empty or inverted rectangle keeps the size the window had, however often it comes.
    Apply(kShowNormal, 255, {100, 100, 400, 300});
    // Twice, so that a kept height of 201 is seen not to grow by the extra pixel at each request.
    for (int i = 0; i < 2; ++i) {
        Apply(kShowNormal, 255, {120, 130, 120, 130});
        EXPECT_EQ(window.frameGeometry(), QRect(120, 130, 300, 201));
    }
}

TEST_F(WindowAppearanceTest, ShowCommandsSetTheWindowState) {
    struct Case {
        int cmd;
        bool visible;
        Qt::WindowStates state;
    };
    const Case cases[] = {
        {3, true, Qt::WindowMaximized},
        {9, true, Qt::WindowNoState},
        {2, true, Qt::WindowMinimized},
        {1, true, Qt::WindowNoState},
        {6, true, Qt::WindowMinimized},
        {4, true, Qt::WindowNoState},
        {0, false, Qt::WindowNoState},
        // An unknown show command leaves the window as it is, hidden here.
        {42, false, Qt::WindowNoState},
        {5, true, Qt::WindowNoState},
    };
    // The cases run in order and each starts from what the one before left: 0 hides the window, 42
    // leaves it hidden, and 5 then shows it in the normal state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        Apply(c.cmd, 255, {60, 80, 460, 380});
        EXPECT_EQ(window.isVisible(), c.visible);
        EXPECT_EQ(window.windowState(), c.state);
    }
}

}  // namespace
}  // namespace velmora
