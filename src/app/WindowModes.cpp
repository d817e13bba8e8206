#include "app/WindowModes.h"

#include <QWidget>

#include "app/PopupMenu.h"
#include "app/RectRules.h"
#include "app/WindowFrame.h"

namespace velmora {

WindowModes::WindowModes(QWidget& window, PanelSettings& settings, WindowRect& currentRect,
                         WindowModeHooks hooks)
    : window_(window), settings_(settings), currentRect_(currentRect), hooks_(std::move(hooks)) {
    chooser_ = [this](const std::vector<MenuEntry>& entries) {
        return TrackPopupMenuAtCursor(entries, &window_);
    };
}

bool WindowModes::IsFullScreen() const {
    return IsFullScreenClient(ClientRectOf(window_), ScreenRectOf(window_));
}

std::vector<MenuEntry> WindowModes::MenuEntries() const {
    const TaskBarAccess& bar = hooks_.taskBar;
    WindowMenuState state;
    state.fullScreen = IsFullScreen();
    state.taskBarAvailable = bar.available && bar.available();
    state.taskBarVisible = state.taskBarAvailable && bar.visible && bar.visible();
    return BuildWindowMenu(state);
}

int WindowModes::RunMenu() {
    const int chosen = chooser_ ? chooser_(MenuEntries()) : 0;
    if (chosen != 0) {
        Execute(chosen);
    }
    return chosen;
}

void WindowModes::Execute(int id) {
    using namespace window_menu;
    auto call = [](const std::function<void()>& hook) {
        if (hook) {
            hook();
        }
    };
    switch (id) {
        case kSettings:
            call(hooks_.openSettings);
            break;
        case kExitFullScreen:
            LeaveFullScreen();
            break;
        case kFullScreen:
            EnterFullScreen();
            break;
        case kOriginalSize:
            OriginalSize();
            break;
        case kSaveSize:
            SaveWindowSize();
            break;
        case kHideTaskBar:
        case kShowTaskBar:
            if (hooks_.taskBar.show) {
                hooks_.taskBar.show(id == kShowTaskBar);
            }
            break;
        case kClose:
            call(hooks_.closeWindow);
            break;
        default:
            break;
    }
}

void WindowModes::EnterFullScreen() {
    SetCaptionAndFrame(window_, false);
    if (settings_.m_AlwaysOnTop) {
        SetStaysOnTop(window_, true);
    }
    // A maximised window without caption covers the whole screen on the station's desktop;
    // elsewhere only the full-screen state does, and it is what the menu's test expects.
    window_.showFullScreen();
    Layout();
}

void WindowModes::LeaveFullScreen() {
    settings_.m_ShowTopBar = true;
    settings_.m_StartFullScreen = false;
    SetCaptionAndFrame(window_, true);
    currentRect_ = settings_.m_WindowRect;
    const WindowRect rect = LeaveFullScreenRect(currentRect_, PrimaryDesktopRect());
    if (rect != currentRect_) {
        settings_.m_WindowRect = currentRect_ = rect;
    }
    ShowNormalAt(rect);
}

void WindowModes::OriginalSize() {
    const WindowRect rect = DefaultSizeRect(PrimaryDesktopRect());
    settings_.m_WindowRect = currentRect_ = rect;
    ShowNormalAt(rect);
}

void WindowModes::SaveWindowSize() {
    settings_.m_WindowRect = currentRect_ = FrameRectOf(window_);
    if (hooks_.saveSettings) {
        hooks_.saveSettings();
    }
}

void WindowModes::ShowNormalAt(const WindowRect& rect) {
    // Normal first: leaving full screen restores the old geometry, which the placement replaces.
    window_.showNormal();
    PlaceFrame(window_, HalfPositionPlacement(rect));
    Layout();
}

void WindowModes::Layout() {
    if (hooks_.layoutPanel) {
        hooks_.layoutPanel();
    }
}

}  // namespace velmora
