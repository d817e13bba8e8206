/*
 * Finds the Windows task bar by its window class "Shell_TrayWnd" on every call, to report or
 * change its visibility. On other systems every query gives false and Show does nothing.
 */
#include "app/TaskBar.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace velmora {

bool TaskBar::Available() {
#ifdef _WIN32
    return FindWindowA("Shell_TrayWnd", nullptr) != nullptr;
#else
    return false;
#endif
}

bool TaskBar::Visible() {
#ifdef _WIN32
    HWND bar = FindWindowA("Shell_TrayWnd", nullptr);
    return bar != nullptr && IsWindowVisible(bar);
#else
    return false;
#endif
}

void TaskBar::Show(bool visible) {
#ifdef _WIN32
    // No task bar window found means nothing is done.
    if (HWND bar = FindWindowA("Shell_TrayWnd", nullptr)) {
        ShowWindow(bar, visible ? SW_SHOWNORMAL : SW_HIDE);
    }
#else
    (void)visible;
#endif
}

}  // namespace velmora
