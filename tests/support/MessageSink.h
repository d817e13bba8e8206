#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <cstdint>
#include <utility>
#include <vector>

#include "winmsg/PostedMessage.h"

namespace velmora::test {

// A parent window stand-in that keeps every message posted to it: (message, wParam) pairs, and
// the lParams beside them.
class MessageSink : public QWidget {
public:
    using Entry = std::pair<std::uint32_t, std::intptr_t>;
    std::vector<Entry> received;
    std::vector<std::intptr_t> lParams;

    // The messages delivered so far, taken out of the sink.
    std::vector<Entry> Drain() {
        QCoreApplication::sendPostedEvents(this);
        std::vector<Entry> out;
        out.swap(received);
        return out;
    }

protected:
    void customEvent(QEvent* event) override {
        if (const winmsg::PostedMessage* m = winmsg::AsPostedMessage(event)) {
            received.emplace_back(m->id(), m->wParam());
            lParams.push_back(m->lParam());
        }
    }
};

}  // namespace velmora::test
