#include "app/WindowMenu.h"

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

}  // namespace velmora
