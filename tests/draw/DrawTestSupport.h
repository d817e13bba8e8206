#pragma once

// What the drawing tool's widget tests share: a parent that keeps the messages posted to it,
// the hand on the pointer, and the driven clock the point thinning reads.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/Tick.h"
#include "support/MessageSink.h"

namespace velmora::draw::test {

using velmora::test::MessageSink;

inline void SendMouse(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(target.mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

// A finger on a widget: each move comes a pointer's pace after the one before on the driven
// clock, so the canvas's 20 ms thinning lets it through.
class Hand {
public:
    explicit Hand(QWidget& target) : m_Target(target) {}
    static constexpr std::uint64_t kPaceMs = 25;

    void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        m_Button = button;
        SendMouse(m_Target, QEvent::MouseButtonPress, at, button, button);
    }
    void Move(QPoint at) {
        platform::AdvanceTick(kPaceMs);
        SendMouse(m_Target, QEvent::MouseMove, at, Qt::NoButton, m_Button);
    }
    void Release(QPoint at) {
        SendMouse(m_Target, QEvent::MouseButtonRelease, at, m_Button, Qt::NoButton);
        m_Button = Qt::NoButton;
    }
    // Press, a move to each point, release at the last.
    void Stroke(const std::vector<QPoint>& path) {
        Press(path.front());
        for (std::size_t i = 1; i < path.size(); ++i) {
            Move(path[i]);
        }
        Release(path.back());
    }

private:
    QWidget& m_Target;
    Qt::MouseButton m_Button = Qt::NoButton;
};

}  // namespace velmora::draw::test
