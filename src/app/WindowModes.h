#pragma once

#include <functional>
#include <vector>

#include "app/PanelSettings.h"
#include "app/WindowMenu.h"

class QWidget;

namespace velmora {

// The desktop's task bar as the window menu sees it. Without `available` (or when it answers
// false) the menu offers no task-bar entry.
struct TaskBarAccess {
    std::function<bool()> available;
    std::function<bool()> visible;
    std::function<void(bool visible)> show;
};

// What the window modes need of the main window beyond the window itself.
struct WindowModeHooks {
    std::function<void()> layoutPanel;   // places the panel control after every mode change
    std::function<void()> saveSettings;  // writes the settings file in use
    std::function<void()> closeWindow;   // ends the program's run
    std::function<void()> openSettings;  // the settings dialog
    TaskBarAccess taskBar;
};

// The window menu of a right press on empty panel space and the window modes it offers: full
// screen, leaving it, the original window size and saving the window size. The main window
// keeps owning the settings and its current rectangle; they are changed here through the
// references given.
class WindowModes {
public:
    // Picks one of the entries (0 for none); by default a popup menu at the cursor.
    using MenuChooser = std::function<int(const std::vector<MenuEntry>&)>;

    WindowModes(QWidget& window, PanelSettings& settings, WindowRect& currentRect,
                WindowModeHooks hooks);

    void SetMenuChooser(MenuChooser chooser) { m_Chooser = std::move(chooser); }

    // The client area covers its whole screen.
    bool IsFullScreen() const;
    std::vector<MenuEntry> MenuEntries() const;

    // Offers the window menu and carries out what was chosen; the chosen id, 0 for none.
    int RunMenu();
    void Execute(int id);

    // Id 7: no caption or frame, covering the screen, on top when the settings say so. The
    // settings are not changed.
    void EnterFullScreen();
    // Id 4: caption and frame back (the settings now say so and no longer start full screen),
    // back at the saved rectangle, or the default one when that is off the desktop.
    void LeaveFullScreen();
    // Id 9: (20, 20, W/4 + 20, H/4 + 20) becomes both rectangles.
    void OriginalSize();
    // Id 10: the window's outer rectangle becomes both rectangles, then the settings are saved.
    void SaveWindowSize();

private:
    void ShowNormalAt(const WindowRect& rect);
    void Layout();

    QWidget& m_Window;
    PanelSettings& m_Settings;
    WindowRect& m_CurrentRect;
    WindowModeHooks m_Hooks;
    MenuChooser m_Chooser;
};

}  // namespace velmora
