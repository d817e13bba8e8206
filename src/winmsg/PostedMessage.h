#pragma once

#include <QEvent>
#include <cstdint>

class QObject;

namespace velmora::winmsg {

// A window message of the system's own (an id from its message table with wParam and lParam),
// carried as a Qt event so that the ids and their parameter tables stay visible in the code.
class PostedMessage : public QEvent {
public:
    static const QEvent::Type kType;

    PostedMessage(std::uint32_t id, std::intptr_t wParam, std::intptr_t lParam)
        : QEvent(kType), m_Id(id), m_WParam(wParam), m_LParam(lParam) {}

    std::uint32_t id() const { return m_Id; }
    std::intptr_t wParam() const { return m_WParam; }
    std::intptr_t lParam() const { return m_LParam; }

private:
    std::uint32_t m_Id;
    std::intptr_t m_WParam;
    std::intptr_t m_LParam;
};

// Queues the message for `target` on the target's thread; safe from any thread. The target
// must outlive the delivery (owners post only to windows that outlive them).
void PostMessageTo(QObject* target, std::uint32_t id, std::intptr_t wParam, std::intptr_t lParam);

// The message inside `event`, or null when it is another event.
inline const PostedMessage* AsPostedMessage(const QEvent* event) {
    return event != nullptr && event->type() == PostedMessage::kType
               ? static_cast<const PostedMessage*>(event)
               : nullptr;
}

}  // namespace velmora::winmsg
