#include "app/WindowFrame.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace velmora {
namespace {

// The desktop the window rules assume when no screen is known.
const QRect kFallbackDesktop(0, 0, 1920, 1080);

WindowRect ToWindowRect(const QRect& r) {
    return WindowRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

constexpr Qt::WindowFlags kChromeFlags = Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

void SetFlagsShown(QWidget& window, Qt::WindowFlags flags) {
    if (flags == window.windowFlags()) {
        return;
    }
    QWindow* handle = window.windowHandle();
    if (handle == nullptr) {
        // Not created yet, so nothing is shown that could be hidden.
        window.setWindowFlags(flags);
        return;
    }
    window.overrideWindowFlags(flags);
    handle->setFlags(flags);
}

// The frame as the window system has it now. QWidget's own idea of it follows only once the
// window system's events arrive, so right after a change of state it can still be the old one.
QMargins LiveFrameMargins(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    if (handle != nullptr && handle->handle() != nullptr) {
        return handle->frameMargins();
    }
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

}  // namespace

void SetCaptionAndFrame(QWidget& window, bool on) {
    const Qt::WindowFlags current = window.windowFlags();
    Qt::WindowFlags flags(window.windowType());
    flags |= on ? kChromeFlags : Qt::WindowFlags(Qt::FramelessWindowHint);
    flags |= current & Qt::WindowStaysOnTopHint;
    SetFlagsShown(window, flags);
}

bool HasCaptionAndFrame(const QWidget& window) {
    const Qt::WindowFlags flags = window.windowFlags();
    return !flags.testFlag(Qt::FramelessWindowHint) && flags.testFlag(Qt::WindowTitleHint);
}

void SetStaysOnTop(QWidget& window, bool onTop) {
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    SetFlagsShown(window, flags);
}

WindowRect FrameRectOf(const QWidget& window) {
    return ToWindowRect(window.geometry().marginsAdded(LiveFrameMargins(window)));
}

WindowRect ClientRectOf(const QWidget& window) {
    return ToWindowRect(window.geometry());
}

void PlaceFrame(QWidget& window, const WindowPlacement& placement) {
    auto place = [&window, &placement](const QMargins& m) {
        window.setGeometry(placement.x + m.left(), placement.y + m.top(),
                           std::max(placement.width - m.left() - m.right(), 1),
                           std::max(placement.height - m.top() - m.bottom(), 1));
    };
    const QMargins before = LiveFrameMargins(window);
    place(before);
    // A window system may settle a changed frame (caption on or off) only as the window is
    // placed; then the outer rectangle is placed again with the frame it has now.
    const QMargins after = LiveFrameMargins(window);
    if (after != before) {
        place(after);
    }
}

WindowRect PrimaryDesktopRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return ToWindowRect(screen != nullptr ? screen->geometry() : kFallbackDesktop);
}

std::vector<ScreenArea> ScreenAreas() {
    std::vector<ScreenArea> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.push_back(ScreenArea{ToWindowRect(screen->geometry()),
                                   ToWindowRect(screen->availableGeometry())});
    }
    return areas;
}

WindowRect ScreenRectOf(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return PrimaryDesktopRect();
    }
    return ToWindowRect(screen->geometry());
}

}  // namespace velmora
