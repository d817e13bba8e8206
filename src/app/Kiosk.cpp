/*
 * Provides the kiosk helpers. An application-wide event filter blanks the pointer on touch and
 * restores it on a real mouse move, and an object asks the desktop's screen saver service over
 * D-Bus for an inhibition cookie and hands it back on destruction. KioskMode builds both and
 * installs the filter.
 */
#include "app/Kiosk.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QInputDevice>
#include <QMouseEvent>
#include <QPointer>

namespace velmora {
namespace {

// The service answers at once or not at all; a hung desktop must not hold the program back.
constexpr int kCallTimeoutMs = 3000;

// Only the start and the moves of a touch hide the pointer; TouchEnd and TouchCancel do not.
bool FromTouch(const QEvent& event) {
    switch (event.type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
            return true;
        default:
            return false;
    }
}

bool RealMouseMove(const QEvent& event) {
    if (event.type() != QEvent::MouseMove) {
        return false;
    }
    const auto& mouse = static_cast<const QMouseEvent&>(event);
    // A finger's moves reach widgets as synthesized mouse events too; only a mouse's own count.
    return mouse.source() == Qt::MouseEventNotSynthesized &&
           (mouse.device() == nullptr || mouse.device()->type() == QInputDevice::DeviceType::Mouse);
}

}  // namespace

PointerHider::PointerHider(QObject* parent) : QObject(parent) {}

PointerHider::~PointerHider() {
    Show();
}

// The filter never consumes the event, so every widget still receives touches and moves.
bool PointerHider::eventFilter(QObject* watched, QEvent* event) {
    if (FromTouch(*event)) {
        Hide();
    } else if (m_Hidden && RealMouseMove(*event)) {
        Show();
    }
    return QObject::eventFilter(watched, event);
}

void PointerHider::Hide() {
    // Qt stacks override cursors, so the flag keeps one blank cursor set per Hide and exactly one
    // restore per Show. The destructor's Show pops it if the pointer is still hidden.
    if (!m_Hidden) {
        m_Hidden = true;
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    }
}

void PointerHider::Show() {
    if (m_Hidden) {
        m_Hidden = false;
        QGuiApplication::restoreOverrideCursor();
    }
}

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_Bus(std::move(bus)) {
    // Without a bus no call is made, the cookie stays empty and Answered is never emitted.
    if (!m_Bus.isConnected()) {
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kService), QStringLiteral("Inhibit"));
    call << QStringLiteral("velmora-panel") << QStringLiteral("The stage panel is in use");
    // The watcher is a child of this object, so an answer arriving after destruction reaches no
    // lambda.
    auto* watcher = new QDBusPendingCallWatcher(m_Bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* done) {
                const QDBusPendingReply<quint32> reply = *done;
                done->deleteLater();
                // An error or the 3 s timeout leaves the cookie empty and emits Answered(false).
                if (reply.isValid()) {
                    m_Cookie = reply.value();
                }
                emit Answered(m_Cookie.has_value());
            });
}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    if (!m_Cookie || !m_Bus.isConnected()) {
        return;
    }
    // Sent without waiting for an answer; the service also drops an inhibition when our bus
    // connection ends.
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kService), QStringLiteral("UnInhibit"));
    call << *m_Cookie;
    m_Bus.send(call);
}

KioskMode::KioskMode(QObject* application)
    : pointer(std::make_unique<PointerHider>()),
      screenSaver(std::make_unique<ScreenSaverInhibitor>()) {
    application->installEventFilter(pointer.get());
}

}  // namespace velmora
