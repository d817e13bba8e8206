#include "app/WindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/Tick.h"

namespace velmora {
namespace {

// The desktop the window rules assume when no screen is known.
const QRect kFallbackDesktop(0, 0, 1920, 1080);

WindowRect ToWindowRect(const QRect& r) {
    return WindowRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

constexpr Qt::WindowFlags kChromeFlags = Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

int ClampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// The client area that gives the outer rectangle `p` inside a frame of margins `m`; computed
// in 64 bits, so a placement at the far end of the coordinates does not wrap.
QRect ClientRectFor(const WindowPlacement& p, const QMargins& m) {
    const std::int64_t width = std::int64_t{p.width} - m.left() - m.right();
    const std::int64_t height = std::int64_t{p.height} - m.top() - m.bottom();
    return QRect(ClampToInt(std::int64_t{p.x} + m.left()), ClampToInt(std::int64_t{p.y} + m.top()),
                 ClampToInt(std::max<std::int64_t>(width, 1)),
                 ClampToInt(std::max<std::int64_t>(height, 1)));
}

bool HasChrome(Qt::WindowFlags flags) {
    return !flags.testFlag(Qt::FramelessWindowHint) && flags.testFlag(Qt::WindowTitleHint);
}

// The margins last reported for a window with a caption and for one without, so that a window
// whose own frame is not known yet is placed with what the window manager draws around such
// windows. Touched on the window thread only.
std::array<std::optional<QMargins>, 2>& SeenMargins() {
    static std::array<std::optional<QMargins>, 2> seen;
    return seen;
}

std::optional<QMargins>& SeenMarginsFor(bool chrome) {
    return SeenMargins()[chrome ? 1 : 0];
}

// Keeps the outer rectangle a window was last placed at while the window manager settles the
// window, and places the window again whenever the window manager reports a frame or a place
// other than the one it was placed with.
//
// A window's frame is known only once the window manager has framed it: before its first show
// and right after its caption changed, the margins the window system reports are none or the
// old ones. A window placed by its client area with such margins ends up off by the frame: its
// title bar above where it was meant to be, and an outer rectangle saved from it larger than the
// one it was given, every time. A window manager may also answer a change of state (leaving
// full screen) with a rectangle of its own after it has taken the new one.
class FrameKeeper : public QObject {
public:
    explicit FrameKeeper(QWidget& window) : QObject(&window), m_Window(window) {
        setObjectName(QStringLiteral("velmora-frame-keeper"));
        window.installEventFilter(this);
        WatchHandle();
    }

    // Found by its name: the class has no meta-object of its own to be told apart by.
    static FrameKeeper& Of(QWidget& window) {
        auto* keeper = window.findChild<FrameKeeper*>(QStringLiteral("velmora-frame-keeper"),
                                                      Qt::FindDirectChildrenOnly);
        return keeper != nullptr ? *keeper : *new FrameKeeper(window);
    }

    static const FrameKeeper* Find(const QWidget& window) {
        return window.findChild<FrameKeeper*>(QStringLiteral("velmora-frame-keeper"),
                                              Qt::FindDirectChildrenOnly);
    }

    // The margins as the window manager has them now, or the best guess while it has not told
    // them yet.
    QMargins Margins() const {
        if (const std::optional<QMargins> live = TrustedMargins()) {
            return *live;
        }
        if (const std::optional<QMargins>& seen =
                SeenMarginsFor(HasChrome(m_Window.windowFlags()))) {
            return *seen;
        }
        return QMargins();
    }

    void Place(const WindowPlacement& placement) {
        WatchHandle();
        m_Target = placement;
        m_PlacedAt.reset();
        m_Corrections = 0;
        Apply(Margins());
    }

    // The caption was switched on or off on a window that exists: the margins the window system
    // reports are the old frame's until the window manager has framed the window anew.
    void ChromeChanged() {
        const QWindow* handle = m_Window.windowHandle();
        if (handle != nullptr && handle->handle() != nullptr) {
            m_OldFrame = handle->frameMargins();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::WinIdChange:
                if (watched == &m_Window) {
                    WatchHandle();
                }
                Check();
                break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Expose:
            case QEvent::WindowStateChange:
                Check();
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A window manager answers a placement well within this time; a move after it is the
    // user's own and stays.
    static constexpr std::uint64_t kSettleMs = 2000;
    // A few corrections are enough for any window manager that keeps what it is asked; one that
    // keeps moving the window is left to do so rather than fought forever.
    static constexpr int kMaxCorrections = 8;

    void WatchHandle() {
        QWindow* handle = m_Window.windowHandle();
        if (handle != nullptr && handle != m_Handle) {
            if (m_Handle != nullptr) {
                m_Handle->removeEventFilter(this);
            }
            m_Handle = handle;
            handle->installEventFilter(this);
        }
    }

    // The window system's margins once the window manager has framed the window as it is now.
    std::optional<QMargins> TrustedMargins() const {
        const QWindow* handle = m_Window.windowHandle();
        if (handle == nullptr || handle->handle() == nullptr || !handle->isExposed()) {
            return std::nullopt;
        }
        const QMargins live = handle->frameMargins();
        if (m_OldFrame && live == *m_OldFrame) {
            return std::nullopt;
        }
        return live;
    }

    void Apply(const QMargins& m) {
        m_Used = m;
        m_Window.setGeometry(ClientRectFor(*m_Target, m));
    }

    void Check() {
        if (!m_Target) {
            return;
        }
        if (m_Window.windowState() &
            (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
            // The window manager sizes such a window; the placement is for the normal state.
            m_Target.reset();
            return;
        }
        const std::optional<QMargins> live = TrustedMargins();
        if (!live) {
            return;
        }
        if (!m_PlacedAt) {
            // The window manager's answers begin once the window is on the screen, however
            // long after its placement it is shown.
            m_PlacedAt = platform::TickMs();
        }
        m_OldFrame.reset();
        SeenMarginsFor(HasChrome(m_Window.windowFlags())) = *live;
        if (*live == m_Used && m_Window.geometry() == ClientRectFor(*m_Target, *live)) {
            return;  // where it was meant to be
        }
        if (platform::TickMs() - *m_PlacedAt > kSettleMs || ++m_Corrections > kMaxCorrections) {
            m_Target.reset();
            return;
        }
        Apply(*live);
    }

    QWidget& m_Window;
    QPointer<QWindow> m_Handle;
    std::optional<WindowPlacement> m_Target;
    std::optional<std::uint64_t> m_PlacedAt;
    QMargins m_Used;
    std::optional<QMargins> m_OldFrame;
    int m_Corrections = 0;
};

void SetFlagsShown(QWidget& window, Qt::WindowFlags flags) {
    if (flags == window.windowFlags()) {
        return;
    }
    const bool chromeChanged = HasChrome(flags) != HasChrome(window.windowFlags());
    QWindow* handle = window.windowHandle();
    if (handle == nullptr) {
        // Not created yet, so nothing is shown that could be hidden.
        window.setWindowFlags(flags);
        return;
    }
    if (chromeChanged) {
        FrameKeeper::Of(window).ChromeChanged();
    }
    window.overrideWindowFlags(flags);
    handle->setFlags(flags);
}

QMargins KnownFrameMargins(const QWidget& window) {
    if (const FrameKeeper* keeper = FrameKeeper::Find(window)) {
        return keeper->Margins();
    }
    const QWindow* handle = window.windowHandle();
    if (handle != nullptr && handle->handle() != nullptr) {
        return handle->frameMargins();
    }
    return QMargins();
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
    return HasChrome(window.windowFlags());
}

void SetStaysOnTop(QWidget& window, bool onTop) {
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    SetFlagsShown(window, flags);
}

WindowRect FrameRectOf(const QWidget& window) {
    return ToWindowRect(window.geometry().marginsAdded(KnownFrameMargins(window)));
}

WindowRect ClientRectOf(const QWidget& window) {
    return ToWindowRect(window.geometry());
}

void PlaceFrame(QWidget& window, const WindowPlacement& placement) {
    FrameKeeper::Of(window).Place(placement);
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
