/*
 * Shows a caption label beside the pointer during a drag and reports the drag by posting
 * WM_DRAG_NOTIFY. Start resets the state and starts the 20 ms poll timer. Each Poll reads the
 * pointer through the replaceable query and waits until the pointer leaves the slop box; from then
 * on it shows and moves the label and announces kDragMoving. Releasing the left button stops
 * polling and hides the label, announces kDragDropped only if a drag had begun, and clears the
 * caption shortly after. Each notice goes to the source and to the window under the last pointer
 * position.
 */
#include "draw/CDragDlg.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QTimer>
#include <cstdlib>

#include "draw/DrawMessages.h"
#include "winmsg/DragNotify.h"
#include "winmsg/PostedMessage.h"

namespace velmora::draw {
namespace {

// Where the label sits from the pointer: off the hot spot, so the window under the pointer is
// the one below the label, never the label itself.
const QPoint kLabelOffset{12, 12};

}  // namespace

CDragDlg::CDragDlg(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (parent != nullptr) {
        setFont(parent->font());
    }
    resize(kSize, kSize);
    m_PollTimer = new QTimer(this);
    m_PollTimer->setInterval(kPollMs);
    connect(m_PollTimer, &QTimer::timeout, this, &CDragDlg::Poll);
    m_ClearTimer = new QTimer(this);
    m_ClearTimer->setSingleShot(true);
    m_ClearTimer->setInterval(kClearDelayMs);
    connect(m_ClearTimer, &QTimer::timeout, this, [this] {
        m_Caption.clear();
        m_Source = nullptr;
        update();
    });
    m_Query = [] {
        return Pointer{QCursor::pos(), QApplication::mouseButtons().testFlag(Qt::LeftButton)};
    };
    m_WindowAt = [](const QPoint& global) -> QWidget* {
        QWidget* under = QApplication::widgetAt(global);
        return under != nullptr ? under->window() : nullptr;
    };
}

CDragDlg::~CDragDlg() = default;

void CDragDlg::Start(const QString& caption, QWidget* source) {
    // Stopping the clear timer keeps a clear still pending from an earlier drop from wiping the
    // new caption.
    m_ClearTimer->stop();
    m_Caption = caption;
    m_Source = source;
    // Both the start and the last point begin at the pointer, so the first poll compares against
    // the press position.
    m_Start = m_Last = m_Query().global;
    m_Begun = false;
    m_Moves = 0;
    m_Still = 0;
    update();
    m_PollTimer->start();
}

bool CDragDlg::Watching() const {
    return m_PollTimer->isActive();
}

void CDragDlg::Poll() {
    const Pointer pointer = m_Query();
    // Button up ends the watch whether or not a drag began; a press that never moved past the slop
    // announces nothing.
    if (!pointer.leftDown) {
        m_PollTimer->stop();
        hide();
        m_Last = pointer.global;
        if (m_Begun) {
            Announce(winmsg::kDragDropped);
        }
        m_Begun = false;
        // The caption stays kClearDelayMs (200 ms) after the drop before it is cleared.
        m_ClearTimer->start();
        return;
    }
    if (pointer.global == m_Last) {
        // With 20 ms polls and kStillPolls of 4, a begun drag held still repeats kDragMoving about
        // every 80 ms.
        if (m_Begun && ++m_Still >= kStillPolls) {
            m_Still = 0;
            Announce(winmsg::kDragMoving);
        }
        return;
    }
    // Before the drag begins, a move of (3, 3) from the start is ignored, while (4, 0) or (0, 4)
    // begins it.
    if (!m_Begun && std::abs(pointer.global.x() - m_Start.x()) <= kSlopX &&
        std::abs(pointer.global.y() - m_Start.y()) < kSlopY) {
        return;
    }
    m_Last = pointer.global;
    m_Still = 0;
    if (!m_Begun) {
        m_Begun = true;
        show();
    }
    move(pointer.global + kLabelOffset);
    ++m_Moves;
    Announce(winmsg::kDragMoving);
}

void CDragDlg::Announce(int code) {
    QWidget* under = m_WindowAt ? m_WindowAt(m_Last) : nullptr;
    // The label is never treated as the window under the pointer, so it gets no notice of its own.
    if (under == this) {
        under = nullptr;
    }
    // One notice per window: the source under its own drop would otherwise act twice.
    if (m_Source != nullptr) {
        winmsg::PostMessageTo(m_Source.data(), winmsg::WM_DRAG_NOTIFY, code, 0);
    }
    if (under != nullptr && under != m_Source.data()) {
        winmsg::PostMessageTo(under, winmsg::WM_DRAG_NOTIFY, code, 0);
    }
}

void CDragDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (m_Caption.isEmpty()) {
        return;
    }
    const QFontMetrics metrics(font());
    // The box is the text's bounds padded by 8 pixels across and 4 down on each side, drawn from
    // the window's top-left corner.
    const QRect text = metrics.boundingRect(m_Caption).adjusted(-8, -4, 8, 4);
    const QRect box(QPoint(0, 0), text.size());
    painter.setBrush(QColor(60, 60, 60, 220));
    painter.setPen(QPen(QColor(180, 180, 180), 1.0));
    painter.drawRoundedRect(box.adjusted(0, 0, -1, -1), 4, 4);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, m_Caption);
}

}  // namespace velmora::draw
