#pragma once

#include <sys/types.h>

#include <string>

namespace velmora::test {

// A virtual X display of its own with a window manager on it, for tests of what only a framed
// window shows: frame margins that arrive after the window is shown, decorations that come and
// go with the caption, full screen. Xvfb picks a free display number itself, so two suites (or
// a demo) never share or kill each other's display. Both programs are stopped when the object
// goes away, and end with the test process if it is killed.
class XvfbSession {
public:
    XvfbSession() = default;
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    // Starts Xvfb with one screen of the given size, then the window manager, and waits until
    // the window manager has taken the display. False with `error` set when either cannot run.
    bool Start(int width, int height, std::string& error);
    void Stop();

    // ":N", for DISPLAY.
    const std::string& Display() const { return m_Display; }

private:
    pid_t m_Server = -1;
    pid_t m_WindowManager = -1;
    std::string m_Display;
};

}  // namespace velmora::test
