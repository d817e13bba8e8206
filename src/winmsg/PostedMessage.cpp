/*
 * Registers one event type for posted window messages at startup and queues them on a target's
 * event loop; a null target gets nothing.
 */
#include "winmsg/PostedMessage.h"

#include <QCoreApplication>

namespace velmora::winmsg {

const QEvent::Type PostedMessage::kType = static_cast<QEvent::Type>(QEvent::registerEventType());

void PostMessageTo(QObject* target, std::uint32_t id, std::intptr_t wParam, std::intptr_t lParam) {
    if (target == nullptr) {
        return;
    }
    QCoreApplication::postEvent(target, new PostedMessage(id, wParam, lParam));
}

}  // namespace velmora::winmsg
