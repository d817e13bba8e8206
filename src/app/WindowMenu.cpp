/*
 * Builds the window menu's entries as plain id-and-caption values, without any widget.
 * BuildWindowMenu picks each toggle entry from the given state, and WithLayoutEntry adds the layer
 * editor's entry to a list built that way.
 */
#include "app/WindowMenu.h"

#include <algorithm>

namespace velmora {

std::vector<MenuEntry> BuildWindowMenu(const WindowMenuState& state) {
    using namespace window_menu;
    std::vector<MenuEntry> entries;
    entries.push_back({kSettings, "Settings"});
    if (state.fullScreen) {
        entries.push_back({kExitFullScreen, "Exit Full Screen"});
    } else {
        entries.push_back({kFullScreen, "Full Screen"});
    }
    entries.push_back({kOriginalSize, "Original Window size"});
    entries.push_back({kSaveSize, "Save Window size"});
    // Without a task bar neither task-bar entry appears, so the menu then has five entries.
    if (state.taskBarAvailable) {
        if (state.taskBarVisible) {
            entries.push_back({kHideTaskBar, "Hide Task bar"});
        } else {
            entries.push_back({kShowTaskBar, "Show Task bar"});
        }
    }
    entries.push_back({kClose, "Close"});
    return entries;
}

std::vector<MenuEntry> WithLayoutEntry(std::vector<MenuEntry> entries, bool editing) {
    using namespace window_menu;
    const MenuEntry entry = editing ? MenuEntry{kEndEditLayout, "End Layout Editing"}
                                    : MenuEntry{kEditLayout, "Edit Layout"};
    // With no Close entry, find_if yields end() and the layout entry is appended last.
    const auto close = std::find_if(entries.begin(), entries.end(),
                                    [](const MenuEntry& e) { return e.id == kClose; });
    entries.insert(close, entry);
    return entries;
}

}  // namespace velmora
