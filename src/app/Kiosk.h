#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "app/PanelSettings.h"

namespace velmora {

// A stage machine that shows nothing but the panel: chosen in the settings by starting full
// screen with the top bar hidden.
inline bool IsKiosk(const PanelSettings& settings) {
    return settings.m_StartFullScreen && !settings.m_ShowTopBar;
}

// Hides the pointer once a finger touches the screen, and shows it again at the next move of a
// real mouse: on a touch panel an arrow left where the last tap landed only hides the panel.
// Installed on the application, so it sees every window's events.
class PointerHider : public QObject {
    Q_OBJECT
public:
    explicit PointerHider(QObject* parent = nullptr);
    ~PointerHider() override;
    bool Hidden() const { return m_Hidden; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Hide();
    void Show();
    bool m_Hidden = false;
};

// Keeps the desktop's screen saver and power saving away while the panel runs, through the
// desktop's standard interface (org.freedesktop.ScreenSaver on the session bus). Without a
// session bus or such a service nothing happens; the call never blocks the window thread.
class ScreenSaverInhibitor : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.ScreenSaver";
    static constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

    explicit ScreenSaverInhibitor(QDBusConnection bus = QDBusConnection::sessionBus(),
                                  QObject* parent = nullptr);
    // Lifts the inhibition it holds.
    ~ScreenSaverInhibitor() override;
    // The service's cookie once it has answered; none before, or when there is no service.
    std::optional<quint32> Cookie() const { return m_Cookie; }

signals:
    void Answered(bool inhibited);

private:
    QDBusConnection m_Bus;
    std::optional<quint32> m_Cookie;
};

// Both, for as long as the program runs in kiosk mode.
struct KioskMode {
    explicit KioskMode(QObject* application);
    std::unique_ptr<PointerHider> pointer;
    std::unique_ptr<ScreenSaverInhibitor> screenSaver;
};

}  // namespace velmora
