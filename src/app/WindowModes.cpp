/*
 * Carries out the window menu's modes on a main window whose settings and current rectangle it
 * changes through references. RunMenu builds the entries from the window's state and the task-bar
 * hooks, lets the chooser pick one, and hands the id to Execute. Execute dispatches to a mode or a
 * hook. Each mode that reshapes the window ends by calling the layout hook, so the panel is placed
 * for its new size.
 */
#include "app/WindowModes.h"

#include <QWidget>

#include "app/PopupMenu.h"
#include "app/RectRules.h"
#include "app/WindowFrame.h"

namespace velmora {

WindowModes::WindowModes(QWidget& window, PanelSettings& settings, WindowRect& currentRect,
                         WindowModeHooks hooks)
    : m_Window(window),
      m_Settings(settings),
      m_CurrentRect(currentRect),
      m_Hooks(std::move(hooks)) {
    m_Chooser = [this](const std::vector<MenuEntry>& entries) {
        return TrackPopupMenuAtCursor(entries, &m_Window);
    };
}

bool WindowModes::IsFullScreen() const {
    return IsFullScreenClient(ClientRectOf(m_Window), ScreenRectOf(m_Window));
}

std::vector<MenuEntry> WindowModes::MenuEntries() const {
    const TaskBarAccess& bar = m_Hooks.taskBar;
    WindowMenuState state;
    state.fullScreen = IsFullScreen();
    // Each hook is tested before it is called: an unset visible hook counts as hidden, so the menu
    // then offers Show Task bar.
    state.taskBarAvailable = bar.available && bar.available();
    state.taskBarVisible = state.taskBarAvailable && bar.visible && bar.visible();
    return BuildWindowMenu(state);
}

int WindowModes::RunMenu() {
    // A cleared chooser counts as choosing nothing, and 0 is never executed.
    const int chosen = m_Chooser ? m_Chooser(MenuEntries()) : 0;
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
            call(m_Hooks.openSettings);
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
            // Both ids share one hook, whose argument is true only for Show.
            if (m_Hooks.taskBar.show) {
                m_Hooks.taskBar.show(id == kShowTaskBar);
            }
            break;
        case kClose:
            call(m_Hooks.closeWindow);
            break;
        default:
            break;
    }
}

void WindowModes::EnterFullScreen() {
    SetCaptionAndFrame(m_Window, false);
    if (m_Settings.m_AlwaysOnTop) {
        SetStaysOnTop(m_Window, true);
    }
    // A maximised window without caption covers the whole screen on the station's desktop;
    // elsewhere only the full-screen state does, and it is what the menu's test expects.
    m_Window.showFullScreen();
    Layout();
}

void WindowModes::LeaveFullScreen() {
    // These flags make a later start begin windowed, with its caption bar.
    m_Settings.m_ShowTopBar = true;
    m_Settings.m_StartFullScreen = false;
    SetCaptionAndFrame(m_Window, true);
    // The saved rectangle comes back first. LeaveFullScreenRect may swap it for the default one
    // when it lies off the desktop, and only then are both rectangles written.
    m_CurrentRect = m_Settings.m_WindowRect;
    const WindowRect rect = LeaveFullScreenRect(m_CurrentRect, PrimaryDesktopRect());
    if (rect != m_CurrentRect) {
        m_Settings.m_WindowRect = m_CurrentRect = rect;
    }
    ShowNormalAt(rect);
}

void WindowModes::OriginalSize() {
    const WindowRect rect = DefaultSizeRect(PrimaryDesktopRect());
    m_Settings.m_WindowRect = m_CurrentRect = rect;
    ShowNormalAt(rect);
}

void WindowModes::SaveWindowSize() {
    // Both rectangles take the outer rectangle, frame included, which is the rectangle PlaceFrame
    // expects when it restores it.
    m_Settings.m_WindowRect = m_CurrentRect = FrameRectOf(m_Window);
    if (m_Hooks.saveSettings) {
        m_Hooks.saveSettings();
    }
}

void WindowModes::ShowNormalAt(const WindowRect& rect) {
    // Normal first: leaving full screen restores the old geometry, which the placement replaces.
    m_Window.showNormal();
    PlaceFrame(m_Window, HalfPositionPlacement(rect));
    Layout();
}

void WindowModes::Layout() {
    if (m_Hooks.layoutPanel) {
        m_Hooks.layoutPanel();
    }
}

}  // namespace velmora
