/*
 * Exercises WindowModes, which carries out the window menu's entries (full screen, leaving it, the
 * original size, saving the size, and the menu itself) on a real captioned window. The fixture
 * owns the settings and the current rectangle that WindowModes is built on, and its hooks only
 * count calls or record the settings rectangle at each save. Tests therefore check both the window
 * and this fixture state. Run pumps the event loop after each entry, so the checks see the window
 * system's answer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include "app/RectRules.h"
#include "app/WindowAppearance.h"
#include "app/WindowFrame.h"
#include "app/WindowModes.h"

namespace velmora {
namespace {

QRect ToQRect(const WindowPlacement& p) {
    return QRect(p.x, p.y, p.width, p.height);
}

// A shown top-level window with a caption, as the main window starts, and the main window's
// side of the window modes: its settings, its current rectangle and what the hooks were asked.
class WindowModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 400 by 300 at 60,80, the rectangle the window is placed at below, so the settings, the
        // current rectangle and the window agree at the start.
        settings.m_WindowRect = {60, 80, 460, 380};
        current = settings.m_WindowRect;
        window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint);
        PlaceFrame(window, {60, 80, 400, 300});
        window.show();
    }

    WindowModes Modes(TaskBarAccess taskBar = {}) {
        WindowModeHooks hooks;
        hooks.layoutPanel = [this] { ++layouts; };
        // Records the settings rectangle as it is when the save is asked for, so a test can see
        // what was stored and not what was set afterwards.
        hooks.saveSettings = [this] { saved.push_back(settings.m_WindowRect); };
        hooks.closeWindow = [this] { ++closes; };
        hooks.openSettings = [this] { ++settingsDialogs; };
        // A default TaskBarAccess, as most tests pass, means no task bar: the menu then offers
        // neither entry 5 nor 6.
        hooks.taskBar = std::move(taskBar);
        return WindowModes(window, settings, current, std::move(hooks));
    }

    // Carries out the entry and lets the window system's answers arrive, as the event loop
    // does between two presses.
    static void Run(WindowModes& modes, int id) {
        modes.Execute(id);
        QApplication::processEvents();
    }

    static WindowRect Desktop() { return PrimaryDesktopRect(); }

    QWidget window;
    PanelSettings settings;
    WindowRect current;
    int layouts = 0;
    int closes = 0;
    int settingsDialogs = 0;
    std::vector<WindowRect> saved;
};

TEST_F(WindowModesTest, OriginalWindowSizeSetsBothRectanglesAndMovesToHalfThePosition) {
    WindowModes modes = Modes();
    // Entry 9: the default rectangle has left 20 and right a quarter of the desktop width plus 20,
    // and the window goes to half its position, 10,10, keeping its size.
    Run(modes, 9);

    const WindowRect expected = DefaultSizeRect(Desktop());
    EXPECT_EQ(expected.left, 20);
    EXPECT_EQ(expected.right, Desktop().Width() / 4 + 20);
    EXPECT_EQ(settings.m_WindowRect, expected);
    EXPECT_EQ(current, expected);
    EXPECT_EQ(window.frameGeometry(), ToQRect(HalfPositionPlacement(expected)));
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(10, 10));
    EXPECT_EQ(window.windowState(), Qt::WindowNoState);
    EXPECT_EQ(layouts, 1);
    EXPECT_TRUE(saved.empty());
}

TEST_F(WindowModesTest, FullScreenThenExitAlwaysBringsTheCaptionBack) {
    // Both caption settings are tried, since leaving full screen must bring the caption back even
    // when the settings had it off.
    for (const bool showTopBar : {false, true}) {
        SCOPED_TRACE(showTopBar);
        settings.m_ShowTopBar = showTopBar;
        settings.m_StartFullScreen = true;
        settings.m_AlwaysOnTop = true;
        SetCaptionAndFrame(window, showTopBar);
        WindowModes modes = Modes();
        // Reset, because the previous pass of the loop has already counted its layouts.
        layouts = 0;

        Run(modes, 7);
        EXPECT_TRUE(modes.IsFullScreen());
        EXPECT_EQ(ClientRectOf(window), ScreenRectOf(window));
        EXPECT_FALSE(HasCaptionAndFrame(window));
        EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // While full screen is on, the second menu entry is 4, Exit Full Screen, in the place of
        // 7.
        EXPECT_EQ(modes.MenuEntries()[1].id, 4);
        EXPECT_EQ(settings.m_ShowTopBar, showTopBar);  // full screen leaves the settings alone
        EXPECT_EQ(layouts, 1);

        Run(modes, 4);
        EXPECT_TRUE(HasCaptionAndFrame(window));
        EXPECT_TRUE(settings.m_ShowTopBar);
        EXPECT_FALSE(settings.m_StartFullScreen);
        EXPECT_FALSE(modes.IsFullScreen());
        EXPECT_EQ(modes.MenuEntries()[1].id, 7);
        EXPECT_EQ(current, settings.m_WindowRect);
        // Half the saved position 60,80 is 30,40, with the saved size of 400 by 300.
        EXPECT_EQ(window.frameGeometry(), QRect(30, 40, 400, 300));
        EXPECT_EQ(layouts, 2);
    }
}

TEST_F(WindowModesTest, ExitFullScreenWithASavedRectangleOffTheDesktopUsesTheDefault) {
    const WindowRect desk = Desktop();
    // The right edge lies 300 pixels past the desktop, so leaving full screen rejects this
    // rectangle.
    settings.m_WindowRect = {desk.right - 100, 100, desk.right + 300, 400};
    WindowModes modes = Modes();
    Run(modes, 7);
    Run(modes, 4);

    const WindowRect expected = DefaultSizeRect(desk);
    EXPECT_EQ(settings.m_WindowRect, expected);
    EXPECT_EQ(current, expected);
    EXPECT_EQ(window.frameGeometry(), ToQRect(HalfPositionPlacement(expected)));
    EXPECT_TRUE(saved.empty());  // the settings file is not written
}

TEST_F(WindowModesTest, SaveWindowSizeSavesTheFrameRectangle) {
    WindowModes modes = Modes();
    // At 70,90 with size 321 by 203, the frame rectangle is {70,90,391,293}: 70 + 321 and 90 +
    // 203.
    PlaceFrame(window, {70, 90, 321, 203});
    Run(modes, 10);

    const WindowRect frame{70, 90, 391, 293};
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], frame);  // both rectangles are set before the save
    EXPECT_EQ(current, frame);
}

TEST_F(WindowModesTest, TheMenuCarriesOutTheChosenEntry) {
    bool barVisible = true;
    std::vector<bool> barShown;
    // The three functions tell whether there is a task bar and whether it is visible, and set its
    // visibility; barVisible lets the test change the second answer.
    TaskBarAccess bar{[] { return true; }, [&barVisible] { return barVisible; },
                      [&barShown](bool visible) { barShown.push_back(visible); }};
    WindowModes modes = Modes(bar);
    std::vector<std::vector<MenuEntry>> offered;
    int choice = 0;
    modes.SetMenuChooser([&](const std::vector<MenuEntry>& entries) {
        offered.push_back(entries);
        return choice;
    });

    // RunMenu returns the id the chooser picked; 2 opens the settings, 3 closes and 5 hides the
    // task bar, each seen through its hook.
    for (const int id : {0, 2, 3, 5}) {
        choice = id;
        EXPECT_EQ(modes.RunMenu(), id);
    }
    // With the bar reported hidden, the menu offers 6 in the place of 5, and choosing it shows the
    // bar again.
    barVisible = false;
    choice = 6;
    modes.RunMenu();

    EXPECT_EQ(settingsDialogs, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(barShown, (std::vector<bool>{false, true}));
    EXPECT_EQ(offered.front()[4], (MenuEntry{5, "Hide Task bar"}));
    EXPECT_EQ(offered.back()[4], (MenuEntry{6, "Show Task bar"}));
    EXPECT_EQ(layouts, 0);
}

TEST_F(WindowModesTest, WithoutATaskBarTheMenuOffersNoTaskBarEntry) {
    for (const MenuEntry& entry : Modes().MenuEntries()) {
        EXPECT_NE(entry.id, 5);
        EXPECT_NE(entry.id, 6);
    }
}

// The main window runs as a modal dialog: a mode change that hid it, even for an instant,
// would end the run and the program with it.
TEST(WindowModesModalRun, ModeChangesKeepTheModalRunGoing) {
    QDialog dialog;
    dialog.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    PanelSettings settings;
    settings.m_WindowRect = {40, 40, 340, 240};
    settings.m_ShowTopBar = false;
    WindowRect current = settings.m_WindowRect;
    WindowModes modes(dialog, settings, current, {});
    WindowAppearance appearance(dialog, settings);

    // Posted with delay 0 so the changes run inside the dialog's own exec loop, where the program
    // makes them.
    QTimer::singleShot(0, &dialog, [&] {
        modes.Execute(7);
        modes.Execute(4);
        modes.Execute(9);
        appearance.Apply(5, 128, {10, 10, 300, 200});
        appearance.Apply(5, 0, {10, 10, 300, 200});
        appearance.Apply(5, 255, {10, 10, 300, 200});
        // A timer started now fires in a later pass of the run's loop, so only if the changes
        // above left the run going.
        QTimer::singleShot(1, &dialog, [&dialog] { dialog.done(42); });
    });
    // exec returns 42 only if done(42) ended the run; a step that hid the dialog would have ended
    // it before that timer fired.
    EXPECT_EQ(dialog.exec(), 42);
}

}  // namespace
}  // namespace velmora
