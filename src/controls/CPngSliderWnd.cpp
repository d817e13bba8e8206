/*
 * A Qt widget that runs a CPngSliderCtrl in windowed mode. It passes mouse, wheel, leave, resize
 * and paint events to the control's handlers. It also answers the control's window calls: timers,
 * capture, button and step-key state, focus, a linked pop-up and the "Set to default" menu. Timers
 * are kept in a TimerTable by id, and each expiry comes back through the control's OnTimer.
 * SetButtonQuery and SetMenuChooser replace the live button state and the real menu.
 */
#include "controls/CPngSliderWnd.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "controls/WidgetRenderer.h"
#include "winmsg/TimerTable.h"

namespace velmora::controls {

CPngSliderWnd::CPngSliderWnd(QWidget* parent) : QWidget(parent) {
    // Every timer id the control sets expires into the control's OnTimer.
    m_Timers = new winmsg::TimerTable(this, [this](int id) { m_Ctrl.OnTimer(id); });
    m_RepaintTimer = new QTimer(this);
    m_RepaintTimer->setSingleShot(true);
    connect(m_RepaintTimer, &QTimer::timeout, this, [this] { Repaint(); });
    // Attaching the window switches the control to windowed mode; its notifications go to the
    // parent widget.
    m_Ctrl.AttachWindow(this);
    m_Ctrl.SetNotifyTarget(parent);
    m_Ctrl.rotation = -1;
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // The widget paints every pixel it owns from its own colours; the desktop theme never
    // shows through.
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAutoFillBackground(false);
}

CPngSliderWnd::~CPngSliderWnd() {
    // The control is detached first. The linked pop-up is owned by this window and is deleted with
    // it.
    m_Ctrl.AttachWindow(nullptr);
    if (m_Linked) {
        delete m_Linked.data();
    }
}

void CPngSliderWnd::OpenLinkedWindow(QWidget* linked, int periodMs) {
    // Opening a different pop-up deletes the previous one; the periodic timer then watches focus
    // and closes the pop-up when focus leaves.
    if (m_Linked && m_Linked != linked) {
        delete m_Linked.data();
    }
    m_Linked = linked;
    // Passing null opens nothing and only marks no pop-up as shown.
    m_Ctrl.linkedShown = linked != nullptr;
    if (linked != nullptr) {
        m_Timers->SetTimer(kTimerLinkedWindow, periodMs);
    }
    update();
}

void CPngSliderWnd::SetButtonQuery(std::function<bool()> leftButtonDown) {
    m_ButtonQuery = std::move(leftButtonDown);
}

void CPngSliderWnd::SetMenuChooser(std::function<bool()> chooser) {
    m_MenuChooser = std::move(chooser);
}

void CPngSliderWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    RenderWidget(painter, m_Ctrl);
}

void CPngSliderWnd::resizeEvent(QResizeEvent*) {
    // Every resize lays the widget out again in its whole client area, starting from 0,0.
    m_Ctrl.SetWidgetRect(0, 0, width(), height());
}

void CPngSliderWnd::mousePressEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    if (event->button() == Qt::LeftButton) {
        // update() repaints after any left press, whether or not the control took it.
        m_Ctrl.OnLeftDown(p.x(), p.y());
        update();
    } else if (event->button() == Qt::RightButton) {
        m_Ctrl.OnRightDown();
    }
    event->accept();
}

void CPngSliderWnd::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    // Moves are passed on whether or not the button is down; mouse tracking makes them arrive
    // without a button.
    m_Ctrl.OnMouseMove(p.x(), p.y(), (event->buttons() & Qt::LeftButton) != 0);
    event->accept();
}

void CPngSliderWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPointF p = event->position();
        if (m_Ctrl.OnLeftUp(p.x(), p.y())) {
            update();
        }
    }
    event->accept();
}

// Qt delivers the second press of a double click here instead of as a press, so that press never
// reaches OnLeftDown.
void CPngSliderWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void CPngSliderWnd::wheelEvent(QWheelEvent* event) {
    if (rect().contains(event->position().toPoint())) {
        // Only the vertical wheel delta counts; a purely horizontal scroll gives 0, which OnWheel
        // ignores.
        m_Ctrl.OnWheel(event->angleDelta().y());
    }
    event->accept();
}

void CPngSliderWnd::leaveEvent(QEvent*) {
    m_Ctrl.OnMouseLeave();
}

void CPngSliderWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up) {
        // Keys only record Up and Down for StepKeysDown, which keeps step repeats running; they
        // change no value here.
        m_UpDown = true;
    } else if (event->key() == Qt::Key_Down) {
        m_DownDown = true;
    }
    event->accept();
}

void CPngSliderWnd::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up) {
        m_UpDown = false;
    } else if (event->key() == Qt::Key_Down) {
        m_DownDown = false;
    }
    event->accept();
}

void CPngSliderWnd::Repaint() {
    update();
}

void CPngSliderWnd::RepaintLater(int delayMs) {
    // Requests coalesce: while one delayed repaint is pending, later requests neither add another
    // nor postpone it.
    if (!m_RepaintTimer->isActive()) {
        m_RepaintTimer->start(std::max(0, delayMs));
    }
}

void CPngSliderWnd::SetTimer(int id, int periodMs) {
    m_Timers->SetTimer(id, periodMs);
}

void CPngSliderWnd::KillTimer(int id) {
    m_Timers->KillTimer(id);
}

bool CPngSliderWnd::IsWindowEnabled() const {
    return isEnabled();
}

void CPngSliderWnd::CaptureMouse() {
    // This only sets the flag that HasCapture reports to the step-repeat timer.
    m_Captured = true;
}

void CPngSliderWnd::ReleaseMouse() {
    m_Captured = false;
}

bool CPngSliderWnd::HasCapture() const {
    return m_Captured;
}

void CPngSliderWnd::TakeFocus() {
    // Focus stays with the linked pop-up while the pop-up has it.
    if (!(m_Linked && m_Linked->hasFocus())) {
        setFocus(Qt::MouseFocusReason);
    }
}

bool CPngSliderWnd::LeftButtonDown() const {
    // A set query replaces the live button state.
    if (m_ButtonQuery) {
        return m_ButtonQuery();
    }
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

bool CPngSliderWnd::StepKeysDown() const {
    return m_UpDown || m_DownDown;
}

bool CPngSliderWnd::LinkedWindowAlive() const {
    return !m_Linked.isNull();
}

bool CPngSliderWnd::FocusOnWidgetOrLinked() const {
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        return false;
    }
    // Focus in the pop-up or in any of its children counts as focus on the pop-up.
    return focus == this || (m_Linked && (focus == m_Linked || m_Linked->isAncestorOf(focus)));
}

void CPngSliderWnd::DestroyLinkedWindow() {
    if (m_Linked) {
        // deleteLater defers deletion to the event loop; clearing the pointer makes
        // LinkedWindowAlive false at once.
        m_Linked->deleteLater();
        m_Linked.clear();
    }
}

bool CPngSliderWnd::ChooseSetToDefault() {
    if (m_MenuChooser) {
        return m_MenuChooser();
    }
    QMenu menu(this);
    QAction* entry = menu.addAction(QStringLiteral("Set to default"));
    // Returns true only when the entry is chosen; dismissing the menu returns null, which gives
    // false.
    return menu.exec(QCursor::pos()) == entry;
}

}  // namespace velmora::controls
