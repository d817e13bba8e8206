/*
 * Tests the pure rules behind the window code without any window: the default size, half-position
 * moves, leaving full screen, start-up and server rectangles, alpha clamping, the show-command
 * mapping and the window menu's entries. Rectangles are left, top, right and bottom in int32, and
 * placements are x, y, width and height. Most tests use a 1920 by 1080 desktop and feed int32
 * extremes to check that no size wraps. Each test runs a table of cases and names the failing one
 * by its input or description.
 */
#include <gtest/gtest.h>

#include <limits>

#include "app/AppearanceRules.h"
#include "app/RectRules.h"
#include "app/WindowMenu.h"

namespace velmora {
namespace {

// The ends of int32, the range any rectangle corner can hold.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

const WindowRect kDesktop{0, 0, 1920, 1080};

TEST(WindowRectRules, OriginalWindowSizeAndTheHalfPositionMove) {
    // A quarter of the desktop plus 20: 1920/4 + 20 = 500 and 1080/4 + 20 = 290.
    EXPECT_EQ(DefaultSizeRect(kDesktop), (WindowRect{20, 20, 500, 290}));
    // Half of left and top, 20/2 = 10, keeping the 480 by 270 size.
    EXPECT_EQ(HalfPositionPlacement(DefaultSizeRect(kDesktop)),
              (WindowPlacement{10, 10, 480, 270}));
    // 1366/4 truncates to 341, so the right edge is 361; 768/4 + 20 = 212.
    EXPECT_EQ(DefaultSizeRect(WindowRect{0, 0, 1366, 768}), (WindowRect{20, 20, 361, 212}));

    struct Case {
        WindowRect rect;
        WindowPlacement placed;
    };
    // 33/2 truncates to 16; with left at kMin the true width, 100 - kMin, does not fit in int32,
    // and the placement caps it at kMax.
    const Case cases[] = {
        {{21, 33, 521, 333}, {10, 16, 500, 300}},
        // Division truncates toward zero, also left of and above the desktop.
        {{-21, -5, 479, 295}, {-10, -2, 500, 300}},
        {{kMin, 0, 100, 100}, {kMin / 2, 0, kMax, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HalfPositionPlacement(c.rect), c.placed) << c.rect.left << "," << c.rect.top;
    }
}

// Rectangles from a settings file or the server can hold any int32 corners: sizes never wrap.
TEST(WindowRectRules, ExtremeRectanglesKeepTheirSize) {
    const WindowRect huge{kMin, kMin, kMax, kMax};
    // Width and Height give the full 2^32 - 1 here, a value no int32 holds.
    EXPECT_EQ(huge.Width(), std::int64_t{kMax} - kMin);
    EXPECT_EQ(huge.Height(), std::int64_t{kMax} - kMin);
    // (2^32 - 1)/4 + 20 fits in int32, so the rectangle built from that size keeps a positive
    // width.
    const WindowRect rect = DefaultSizeRect(huge);
    EXPECT_EQ(rect.right, (std::int64_t{kMax} - kMin) / 4 + 20);
    EXPECT_GT(rect.Width(), 0);
}

TEST(WindowRectRules, LeavingFullScreenFallsBackToTheDefaultRectangleWhenOffTheDesktop) {
    // DefaultSizeRect of the 1920 by 1080 desktop.
    const WindowRect fallback{20, 20, 500, 290};
    struct Case {
        const char* what;
        WindowRect saved;
        bool kept;
    };
    // One pixel past the right or bottom edge already falls back, while a rectangle sticking out
    // on the left is kept as long as part of it lies on the desktop.
    const Case cases[] = {
        {"inside", {100, 100, 600, 400}, true},
        {"the whole desktop", {0, 0, 1920, 1080}, true},
        {"partly left of the desktop", {-10, 100, 500, 400}, true},
        {"right edge beyond", {1500, 100, 1921, 400}, false},
        {"bottom edge beyond", {100, 900, 600, 1081}, false},
        {"starts right of the desktop", {2000, 100, 2500, 400}, false},
        {"starts below the desktop", {100, 1100, 600, 1400}, false},
        {"a settings file that never held one", {kMax, kMax, kMax, kMax}, false},
        // No area, wholly left of or above, or larger than the desktop: nobody could use it.
        {"inverted", {600, 400, 100, 100}, false},
        {"no width", {100, 100, 100, 400}, false},
        {"wholly left of the desktop", {-800, 100, -100, 400}, false},
        {"wholly above the desktop", {100, -800, 600, -100}, false},
        {"far wider than the desktop", {kMin, 0, 100, 100}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeaveFullScreenRect(c.saved, kDesktop), c.kept ? c.saved : fallback) << c.what;
    }
}

// The rectangle of the settings file at start-up: only one nobody could see or use is replaced,
// and a window saved on another screen opens there again.
TEST(WindowRectRules, StartRectangleIsMendedOnlyWhenUnusable) {
    const std::vector<ScreenArea> primary{{kDesktop, {0, 0, 1920, 1040}}};
    // A second screen right of the primary one, shorter, and a third left of it.
    const std::vector<ScreenArea> three{{kDesktop, {0, 0, 1920, 1040}},
                                        {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}},
                                        {{-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}}};
    const std::vector<ScreenArea> none;
    // Built from the desktop passed in, not from the screen list: 1920/4 + 100 = 580 and 1080/4 +
    // 100 = 370.
    const WindowRect mended{100, 100, 580, 370};
    struct Case {
        const char* what;
        const std::vector<ScreenArea>* screens;
        WindowRect saved;
        bool kept;
    };
    // A rectangle with area is kept when it shares at least a pixel with some screen:
    // {1919,1079,...} shares one and stays, while {1920,1080,...} only touches the corner and is
    // replaced. With no screens known, the desktop stands in for them.
    const Case cases[] = {
        {"inside", &primary, {100, 100, 1100, 700}, true},
        {"partly above and left of the screen", &primary, {-50, -20, 700, 500}, true},
        {"one pixel on the screen", &primary, {1919, 1079, 2500, 1500}, true},
        {"on the second screen", &three, {2000, 100, 2600, 500}, true},
        {"on the screen left of the primary one", &three, {-1000, 100, -200, 500}, true},
        {"across two screens", &three, {1500, 100, 2500, 900}, true},
        {"every corner at the limit", &primary, {kMin, kMin, kMax, kMax}, true},
        {"no screen known, on the primary one", &none, {100, 100, 1100, 700}, true},
        {"no width", &primary, {100, 100, 100, 700}, false},
        {"no height", &primary, {100, 100, 700, 100}, false},
        {"inverted", &primary, {700, 500, 100, 100}, false},
        {"inverted at the ends of int32", &primary, {kMax, kMax, kMin, kMin}, false},
        {"a settings file that never held one", &primary, {kMax, kMax, kMax, kMax}, false},
        {"right of the only screen", &primary, {2000, 100, 2600, 500}, false},
        {"below the screen", &primary, {10, 1081, 400, 1300}, false},
        {"touching the corner only", &primary, {1920, 1080, 2000, 1200}, false},
        {"wholly above", &primary, {100, -800, 600, -100}, false},
        {"below the shorter second screen", &three, {2000, 1030, 2600, 1070}, false},
        {"far beyond every screen", &three, {kMax - 10, 0, kMax, 500}, false},
        {"no screen known, off the primary one", &none, {3000, 100, 3600, 500}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StartWindowRect(c.saved, kDesktop, *c.screens), c.kept ? c.saved : mended)
            << c.what;
    }
    // W/4 + 100 and H/4 + 100 of the primary screen, whatever its size.
    EXPECT_EQ(StartWindowRect({0, 0, 0, 0}, {0, 0, 1366, 767}, {}),
              (WindowRect{100, 100, 441, 291}));
    // Like 767/4 = 191 plus 100 = 291 above, a desktop spanning all of int32 gives (2^32 - 1)/4 +
    // 100, which still fits in int32.
    const auto quarter = static_cast<std::int32_t>((std::int64_t{kMax} - kMin) / 4 + 100);
    EXPECT_EQ(StartWindowRect({0, 0, 0, 0}, {kMin, kMin, kMax, kMax}, {}),
              (WindowRect{100, 100, quarter, quarter}));
}

TEST(WindowRectRules, OuterPlacementKeepsTheRectangleAndAtLeastAPixel) {
    // The width is right minus left and the height bottom minus top; a zero or negative extent
    // becomes 1, and a width past int32, as from kMin to kMax, stops at kMax.
    EXPECT_EQ(OuterPlacement({100, 100, 1100, 700}), (WindowPlacement{100, 100, 1000, 600}));
    EXPECT_EQ(OuterPlacement({-20, -10, 0, 0}), (WindowPlacement{-20, -10, 20, 10}));
    EXPECT_EQ(OuterPlacement({5, 5, 5, 1}), (WindowPlacement{5, 5, 1, 1}));
    EXPECT_EQ(OuterPlacement({kMin, 0, kMax, 10}), (WindowPlacement{kMin, 0, kMax, 10}));
}

TEST(WindowRectRules, FullScreenMeansTheClientAreaIsExactlyTheScreen) {
    // Only an exact match counts: a client area moved by 2 pixels, or 40 pixels shorter than the
    // screen, is not full screen.
    EXPECT_TRUE(IsFullScreenClient({0, 0, 1920, 1080}, kDesktop));
    EXPECT_TRUE(IsFullScreenClient({1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}));
    EXPECT_FALSE(IsFullScreenClient({2, 2, 1922, 1082}, kDesktop));
    EXPECT_FALSE(IsFullScreenClient({0, 0, 1920, 1040}, kDesktop));
}

TEST(WindowRectRules, ServerRectanglesAreMadeUsable) {
    const std::vector<ScreenArea> one{{kDesktop, {0, 0, 1920, 1040}}};
    const std::vector<ScreenArea> two{{kDesktop, {0, 0, 1920, 1040}},
                                      {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}}};
    // 640 by 480, the size used when a request has no usable width or height.
    const WindowRect current{100, 100, 740, 580};
    struct Case {
        const char* what;
        const std::vector<ScreenArea>* screens;
        WindowRect requested;
        WindowRect applied;
    };
    const std::vector<ScreenArea> none;
    // An empty width takes the current 640 from the requested left, 100 + 640 = 740; an inverted
    // rectangle keeps the current size at its own corner, 900 + 640 = 1540; a too small one grows
    // to 48 by 48; one with under 48 pixels on every screen moves in just far enough, keeping its
    // size, so 1900..2700 becomes 1120..1920.
    const Case cases[] = {
        {"usable as it is", &one, {100, 100, 900, 700}, {100, 100, 900, 700}},
        {"covering desktop panels", &one, kDesktop, kDesktop},
        {"a minimum-sized piece on screen", &one, {1872, 100, 2672, 700}, {1872, 100, 2672, 700}},
        {"empty width keeps the current one", &one, {100, 100, 100, 700}, {100, 100, 740, 700}},
        {"inverted keeps the current size", &one, {900, 700, 100, 100}, {900, 700, 1540, 1180}},
        {"tiny", &one, {10, 10, 12, 12}, {10, 10, 58, 58}},
        {"absurdly large", &one, {0, 0, 100000, 100000}, kDesktop},
        {"off the right edge", &one, {5000, 100, 5800, 700}, {1120, 100, 1920, 700}},
        {"barely on screen", &one, {1900, 100, 2700, 700}, {1120, 100, 1920, 700}},
        {"above and left of everything", &one, {-3000, -3000, -2000, -2500}, {0, 0, 1000, 500}},
        {"every corner at the limit", &one, {kMin, kMin, kMax, kMax}, {0, 0, 1920, 1040}},
        {"at the far end of int32", &one, {kMax - 10, 0, kMax, 500}, {1872, 0, 1920, 500}},
        {"spread over two screens", &two, {1000, 100, 3000, 900}, {1000, 100, 3000, 900}},
        {"right of the second screen", &two, {4000, 200, 4500, 600}, {2700, 200, 3200, 600}},
        {"below the first screen", &two, {100, 3000, 600, 3400}, {100, 640, 600, 1040}},
        {"no screen known", &none, {10, 10, 12, 12}, {10, 10, 58, 58}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitServerRect(c.requested, current, *c.screens), c.applied) << c.what;
    }
}

TEST(WindowRectRules, TheRequestPlacesTheBottomOnePixelLower) {
    const std::vector<ScreenArea> one{{kDesktop, {0, 0, 1920, 1040}}};
    // 300 by 201, a height that already includes the extra bottom pixel.
    const WindowRect current{100, 100, 400, 301};
    struct Case {
        WindowRect requested;
        WindowPlacement placed;
    };
    // A requested height gets one pixel more, 200 becoming 201, but a height taken from the
    // current rectangle is used as it is, so repeated empty requests never grow the window.
    const Case cases[] = {
        {kDesktop, {0, 0, 1920, 1081}},
        {{30, 40, 330, 240}, {30, 40, 300, 201}},
        // A height kept from the window does not grow by a pixel at every request.
        {{30, 40, 30, 40}, {30, 40, 300, 201}},
        {{30, 40, 330, 40}, {30, 40, 300, 201}},
        {{30, 40, 30, 240}, {30, 40, 300, 201}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppearancePlacement(c.requested, current, one), c.placed)
            << c.requested.right << "," << c.requested.bottom;
    }
}

TEST(AppearanceRules, AlphaIsClampedBeforeItDecidesFrameAndTransparency) {
    struct Case {
        int alpha;
        int clamped;
        FrameRule frame;
        bool transparent;
    };
    // Alpha is clamped to 0..255 first; below 255 the frame is removed, at 255 it follows the
    // settings, and only 0 makes the background transparent.
    const Case cases[] = {
        {kMin, 0, FrameRule::kRemove, true},
        {-5, 0, FrameRule::kRemove, true},
        {0, 0, FrameRule::kRemove, true},
        {1, 1, FrameRule::kRemove, false},
        {128, 128, FrameRule::kRemove, false},
        {254, 254, FrameRule::kRemove, false},
        {255, 255, FrameRule::kAsSettings, false},
        // The low byte of 256 is 0: an invisible topmost window.
        {256, 255, FrameRule::kAsSettings, false},
        {1000, 255, FrameRule::kAsSettings, false},
    };
    for (const Case& c : cases) {
        const int clamped = ClampAlpha(c.alpha);
        EXPECT_EQ(clamped, c.clamped) << c.alpha;
        EXPECT_EQ(FrameRuleForAlpha(clamped), c.frame) << c.alpha;
        EXPECT_EQ(BackgroundTransparentForAlpha(clamped), c.transparent) << c.alpha;
    }
}

TEST(AppearanceRules, ShowCommandsMapOntoWindowStates) {
    using S = ShowState;
    struct Case {
        int cmd;
        std::optional<ShowAction> action;
    };
    // Commands 0 to 10 each map to a state and a flag; 11, -1 and kMax map to nothing.
    const Case cases[] = {
        {0, ShowAction{S::kHidden, false}},
        {1, ShowAction{S::kNormal, true}},
        {2, ShowAction{S::kMinimized, true}},
        {3, ShowAction{S::kMaximized, true}},
        {4, ShowAction{S::kNormal, false}},
        {5, ShowAction{S::kUnchanged, true}},
        {6, ShowAction{S::kMinimized, false}},
        {7, ShowAction{S::kMinimized, false}},
        {8, ShowAction{S::kUnchanged, false}},
        {9, ShowAction{S::kNormal, true}},
        {10, ShowAction{S::kNormal, true}},
        {11, std::nullopt},
        {-1, std::nullopt},
        {kMax, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapShowCommand(c.cmd), c.action) << c.cmd;
    }
}

// Reduces entries to their ids so that order can be compared without the labels.
std::vector<int> Ids(const std::vector<MenuEntry>& entries) {
    std::vector<int> ids;
    for (const MenuEntry& e : entries) {
        ids.push_back(e.id);
    }
    return ids;
}

TEST(WindowMenu, EntriesFollowFullScreenAndTheTaskBar) {
    // As these cases show, the three fields are full screen, whether a task bar exists, and
    // whether it is visible.
    const std::vector<MenuEntry> windowed = BuildWindowMenu({false, true, true});
    const std::vector<MenuEntry> expected{
        {2, "Settings"},          {7, "Full Screen"},   {9, "Original Window size"},
        {10, "Save Window size"}, {5, "Hide Task bar"}, {3, "Close"}};
    EXPECT_EQ(windowed, expected);

    const std::vector<MenuEntry> full = BuildWindowMenu({true, true, false});
    EXPECT_EQ(full[1], (MenuEntry{4, "Exit Full Screen"}));
    EXPECT_EQ(full[4], (MenuEntry{6, "Show Task bar"}));

    struct Case {
        WindowMenuState state;
        std::vector<int> ids;
    };
    // In full screen 7 becomes 4; the task bar entry appears only when a task bar exists, as 5
    // while it is visible or 6 while hidden; Close, 3, is last in every case here.
    const Case cases[] = {
        {{false, false, false}, {2, 7, 9, 10, 3}},
        {{true, false, true}, {2, 4, 9, 10, 3}},
        {{true, true, true}, {2, 4, 9, 10, 5, 3}},
        {{false, true, false}, {2, 7, 9, 10, 6, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ids(BuildWindowMenu(c.state)), c.ids);
    }
}

TEST(WindowMenu, TheLayoutEntryTurnsTheEditorOnOrOffBeforeClose) {
    // The editor entry goes just before Close: 11 starts editing when the editor is off, 12 ends
    // it when it is on.
    const std::vector<MenuEntry> off = WithLayoutEntry(BuildWindowMenu({false, true, true}), false);
    EXPECT_EQ(Ids(off), (std::vector<int>{2, 7, 9, 10, 5, 11, 3}));
    EXPECT_EQ(off[5], (MenuEntry{11, "Edit Layout"}));
    const std::vector<MenuEntry> on = WithLayoutEntry(BuildWindowMenu({true, false, false}), true);
    EXPECT_EQ(Ids(on), (std::vector<int>{2, 4, 9, 10, 12, 3}));
    EXPECT_EQ(on[4], (MenuEntry{12, "End Layout Editing"}));
    // Without a "Close" entry it goes last.
    EXPECT_EQ(Ids(WithLayoutEntry({{2, "Settings"}}, false)), (std::vector<int>{2, 11}));
}

}  // namespace
}  // namespace velmora
