#pragma once

namespace velmora {

// The desktop's task bar, where the desktop has one that a program may hide. Where it has none
// (most X11 and Wayland desktops) Available() is false and Show does nothing.
class TaskBar {
public:
    static bool Available();
    static bool Visible();
    static void Show(bool visible);
};

}  // namespace velmora
