#pragma once

#include <string>
#include <vector>

namespace velmora {

// One entry of a popup menu; a separator has no id and no caption.
struct MenuEntry {
    int id = 0;
    std::string caption;
    bool separator = false;
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// The ids of the window menu (a right press on empty panel space).
namespace window_menu {
inline constexpr int kSettings = 2;
inline constexpr int kClose = 3;
inline constexpr int kExitFullScreen = 4;
inline constexpr int kHideTaskBar = 5;
inline constexpr int kShowTaskBar = 6;
inline constexpr int kFullScreen = 7;
inline constexpr int kOriginalSize = 9;
inline constexpr int kSaveSize = 10;
inline constexpr int kEditLayout = 11;     // turns the panel's layer editor on
inline constexpr int kEndEditLayout = 12;  // and off again
}  // namespace window_menu

struct WindowMenuState {
    bool fullScreen = false;
    bool taskBarAvailable = false;  // the desktop has a task bar this program may hide
    bool taskBarVisible = false;
};

// The entries in the order the menu shows them. Full screen offers "Exit Full Screen" in place
// of "Full Screen"; a visible task bar offers "Hide Task bar" in place of "Show Task bar", and
// a desktop without one offers neither.
std::vector<MenuEntry> BuildWindowMenu(const WindowMenuState& state);

// The window menu with the layer editor's entry just before "Close" (at the end without one):
// "Edit Layout", in which the mouse and the arrow keys move and size the panel's items instead
// of operating them, or "End Layout Editing" while the editor is on. A right press on empty
// panel space opens the window menu in the editor too, so it is left the way it is entered.
std::vector<MenuEntry> WithLayoutEntry(std::vector<MenuEntry> entries, bool editing);

}  // namespace velmora
