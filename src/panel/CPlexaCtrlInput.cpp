// Input of the panel control: mouse and keys forwarded to the widgets or the layer editor,
// its timers, and the messages of its widgets, its layer editor and drag labels.
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <unordered_set>

#include "controls/CPngBtnCtrl.h"
#include "controls/PictureList.h"
#include "net/TagText.h"
#include "panel/CPlexaCtrl.h"
#include "panel/DragText.h"
#include "panel/PlexaTimers.h"
#include "platform/Tick.h"
#include "winmsg/DragNotify.h"
#include "winmsg/PostedMessage.h"
#include "winmsg/TimerTable.h"

namespace velmora::panel {
namespace {

// The editor passes a drag label's message on as it came.

bool IsArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

std::string SourceTextOf(const QObject* source) {
    if (source == nullptr) {
        return {};
    }
    const QVariant value = source->property(panel::kDragTextProperty);
    if (value.typeId() == QMetaType::QByteArray) {
        return value.toByteArray().toStdString();
    }
    // Protocol texts are 8-bit.
    return value.toString().toLatin1().toStdString();
}

}  // namespace

// ---------------------------------------------------------------- input

int CPlexaCtrl::ItemAt(const QPointF& pos) const {
    const int width = m_Width;
    const int height = m_Height;
    if (width <= 0 || height <= 0) {
        return -1;
    }
    const double fx = pos.x() / width;
    const double fy = pos.y() / height;
    const int popup = PopupAt(pos);
    // The last item is drawn on top.
    for (auto it = m_Items.rbegin(); it != m_Items.rend(); ++it) {
        if (popup >= 0 && !(it->popup && it->pageId == popup)) {
            continue;
        }
        const panel::WidgetItem& item = it->item;
        if (fx >= item.left && fx < item.right && fy >= item.top && fy < item.bottom) {
            return item.itemId;
        }
    }
    return -1;
}

int CPlexaCtrl::PopupAt(const QPointF& pos) const {
    if (m_Width <= 0 || m_Height <= 0) {
        return -1;
    }
    const double fx = pos.x() / m_Width;
    const double fy = pos.y() / m_Height;
    for (auto area = m_Popups.rbegin(); area != m_Popups.rend(); ++area) {
        if (!(fx >= area->left && fx < area->right && fy >= area->top && fy < area->bottom)) {
            continue;
        }
        // A popup whose items were all taken away covers nothing.
        const bool shown = std::any_of(m_Items.begin(), m_Items.end(), [&](const ShownItem& s) {
            return s.popup && s.pageId == area->pageId;
        });
        if (shown) {
            return area->pageId;
        }
    }
    return -1;
}

std::vector<controls::CPngSliderCtrl*> CPlexaCtrl::PressTargets(const QPointF& pos) const {
    std::vector<controls::CPngSliderCtrl*> widgets = m_Container.Widgets();
    const int popup = PopupAt(pos);
    if (popup < 0) {
        return widgets;
    }
    std::unordered_set<int> inPopup;
    for (const ShownItem& shown : m_Items) {
        if (shown.popup && shown.pageId == popup) {
            inPopup.insert(shown.item.itemId);
        }
    }
    std::erase_if(
        widgets, [&](const controls::CPngSliderCtrl* w) { return !inPopup.contains(w->hostedId); });
    return widgets;
}

bool CPlexaCtrl::HeldByTouch(controls::WidgetKey key) const {
    for (const TouchHold& hold : m_Touches) {
        if (std::find(hold.widgets.begin(), hold.widgets.end(), key) != hold.widgets.end()) {
            return true;
        }
    }
    return false;
}

bool CPlexaCtrl::ForwardMouse(int message, const QPointF& pos, Qt::MouseButtons buttons,
                              int delta) {
    controls::HostedMessage msg;
    msg.message = static_cast<controls::MouseMessage>(message);
    msg.x = static_cast<int>(std::floor(pos.x()));
    msg.y = static_cast<int>(std::floor(pos.y()));
    msg.leftDown = (buttons & Qt::LeftButton) != 0;
    msg.wheelDelta = delta;
    // Moves and releases reach every widget (a drag leaves its widget, a release ends any
    // press); what acts where the pointer is stops at the popup on top.
    const bool atPoint = msg.message == controls::MouseMessage::kLeftDown ||
                         msg.message == controls::MouseMessage::kLeftDoubleClick ||
                         msg.message == controls::MouseMessage::kWheel;
    bool repaint = false;
    for (controls::CPngSliderCtrl* widget : atPoint ? PressTargets(pos) : m_Container.Widgets()) {
        // A widget under a finger follows that finger only.
        if (!m_Touches.empty() && HeldByTouch(widget->Key())) {
            continue;
        }
        repaint = widget->ProcessHostedMessage(msg) || repaint;
    }
    if (repaint) {
        update();
    }
    return repaint;
}

bool CPlexaCtrl::FromFinger(const QMouseEvent& event) const {
    // Some systems send a mouse event for a finger besides its touch event; the touch event
    // has already pressed what the finger touched. Before any touch event arrived such mouse
    // events are all the finger gives.
    return m_SeenTouch && !EditMode() && event.source() != Qt::MouseEventNotSynthesized;
}

void CPlexaCtrl::mousePressEvent(QMouseEvent* event) {
    if (FromFinger(*event)) {
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPointF pos = event->position();
    const bool edit = EditMode();
    if (event->button() == Qt::LeftButton) {
        Post(kPanelLeftPress, 0);
        if (edit) {
            const auto mods = event->modifiers();
            m_Layers.OnLeftDown(static_cast<int>(pos.x()), static_cast<int>(pos.y()),
                                (mods & Qt::ControlModifier) != 0, (mods & Qt::ShiftModifier) != 0);
            RepaintLayers();
        } else {
            ForwardMouse(static_cast<int>(controls::MouseMessage::kLeftDown), pos, event->buttons(),
                         0);
        }
    } else if (event->button() == Qt::RightButton) {
        if (edit) {
            // The editor's menu may run here; what it changed is repainted after it.
            m_Layers.OnRightDown(static_cast<int>(pos.x()), static_cast<int>(pos.y()));
            RepaintLayers();
        } else {
            Post(kPanelRightPress, ItemAt(pos));
        }
    }
}

void CPlexaCtrl::mouseMoveEvent(QMouseEvent* event) {
    if (FromFinger(*event)) {
        return;
    }
    const QPointF pos = event->position();
    if (EditMode()) {
        if (m_Layers.OnMouseMove(static_cast<int>(pos.x()), static_cast<int>(pos.y()),
                                 (event->buttons() & Qt::LeftButton) != 0)) {
            RepaintLayers();
        }
        return;
    }
    ForwardMouse(static_cast<int>(controls::MouseMessage::kMove), pos, event->buttons(), 0);
}

void CPlexaCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || FromFinger(*event)) {
        return;
    }
    const QPointF pos = event->position();
    if (EditMode()) {
        if (m_Layers.OnLeftUp(static_cast<int>(pos.x()), static_cast<int>(pos.y()))) {
            RepaintLayers();
        }
        return;
    }
    ForwardMouse(static_cast<int>(controls::MouseMessage::kLeftUp), pos, event->buttons(), 0);
}

void CPlexaCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !EditMode() && !FromFinger(*event)) {
        ForwardMouse(static_cast<int>(controls::MouseMessage::kLeftDoubleClick), event->position(),
                     event->buttons(), 0);
    }
}

// ---------------------------------------------------------------- touch

bool CPlexaCtrl::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: {
            const auto& touch = static_cast<const QTouchEvent&>(*event);
            const QInputDevice* device = touch.device();
            const bool screen =
                device == nullptr || device->type() == QInputDevice::DeviceType::TouchScreen;
            // The layer editor is worked with one finger as with the mouse: left alone, Qt
            // turns the touch into mouse events. So are touch pads, which point, not touch.
            if (!screen ||
                (m_Touches.empty() && event->type() == QEvent::TouchBegin && EditMode())) {
                return QWidget::event(event);
            }
            m_SeenTouch = true;
            OnTouch(touch);
            event->accept();
            return true;
        }
        default:
            return QWidget::event(event);
    }
}

void CPlexaCtrl::OnTouch(const QTouchEvent& event) {
    if (event.type() == QEvent::TouchCancel) {
        ReleaseAllTouches();
        return;
    }
    for (const QEventPoint& point : event.points()) {
        switch (point.state()) {
            case QEventPoint::State::Pressed:
                TouchPress(point.id(), point.position());
                break;
            case QEventPoint::State::Updated:
                TouchMove(point.id(), point.position());
                break;
            case QEventPoint::State::Released:
                TouchRelease(point.id(), point.position());
                break;
            default:
                break;
        }
    }
}

void CPlexaCtrl::TouchPress(int pointId, const QPointF& pos) {
    setFocus(Qt::MouseFocusReason);
    Post(kPanelLeftPress, 0);
    // A point id is never down twice; a press for one still held means its release was lost.
    TouchRelease(pointId, pos);
    TouchHold hold{pointId, {}, pos};
    controls::HostedMessage msg;
    msg.message = controls::MouseMessage::kLeftDown;
    msg.x = static_cast<int>(std::floor(pos.x()));
    msg.y = static_cast<int>(std::floor(pos.y()));
    msg.leftDown = true;
    bool repaint = false;
    for (controls::CPngSliderCtrl* widget : PressTargets(pos)) {
        // One hand per widget: a widget held by another finger or by the mouse stays with it.
        if (widget->Interaction().pointRecorded || HeldByTouch(widget->Key())) {
            continue;
        }
        repaint = widget->ProcessHostedMessage(msg) || repaint;
        if (widget->Interaction().pointRecorded) {
            hold.widgets.push_back(widget->Key());
        }
    }
    m_Touches.push_back(std::move(hold));
    if (repaint) {
        update();
    }
}

void CPlexaCtrl::TouchMove(int pointId, const QPointF& pos) {
    const auto hold = std::find_if(m_Touches.begin(), m_Touches.end(),
                                   [&](const TouchHold& h) { return h.pointId == pointId; });
    if (hold == m_Touches.end()) {
        return;
    }
    hold->last = pos;
    controls::HostedMessage msg;
    msg.message = controls::MouseMessage::kMove;
    msg.x = static_cast<int>(std::floor(pos.x()));
    msg.y = static_cast<int>(std::floor(pos.y()));
    msg.leftDown = true;
    bool repaint = false;
    for (const controls::WidgetKey key : hold->widgets) {
        if (controls::CPngSliderCtrl* widget = WidgetFor(key)) {
            repaint = widget->ProcessHostedMessage(msg) || repaint;
        }
    }
    if (repaint) {
        update();
    }
}

void CPlexaCtrl::TouchRelease(int pointId, const QPointF& pos) {
    const auto hold = std::find_if(m_Touches.begin(), m_Touches.end(),
                                   [&](const TouchHold& h) { return h.pointId == pointId; });
    if (hold == m_Touches.end()) {
        return;
    }
    // Out of the list first: the widgets' releases are then no longer held by this finger.
    const std::vector<controls::WidgetKey> widgets = std::move(hold->widgets);
    m_Touches.erase(hold);
    controls::HostedMessage msg;
    msg.message = controls::MouseMessage::kLeftUp;
    msg.x = static_cast<int>(std::floor(pos.x()));
    msg.y = static_cast<int>(std::floor(pos.y()));
    bool repaint = false;
    for (const controls::WidgetKey key : widgets) {
        if (controls::CPngSliderCtrl* widget = WidgetFor(key)) {
            repaint = widget->ProcessHostedMessage(msg) || repaint;
        }
    }
    if (repaint) {
        update();
    }
}

void CPlexaCtrl::ReleaseAllTouches() {
    while (!m_Touches.empty()) {
        TouchRelease(m_Touches.front().pointId, m_Touches.front().last);
    }
}

void CPlexaCtrl::wheelEvent(QWheelEvent* event) {
    if (EditMode()) {
        // In the editor the widgets are not operated, by the wheel neither.
        Post(kPanelWheel, reinterpret_cast<std::intptr_t>(this));
        return;
    }
    ForwardMouse(static_cast<int>(controls::MouseMessage::kWheel), event->position(),
                 event->buttons(), event->angleDelta().y());
    Post(kPanelWheel, 0);
}

void CPlexaCtrl::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Keys move layers only in the editor: outside it the layers are not seen, and a selection
    // left from the editor must not move the items unseen.
    if (!EditMode()) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_HeldKeys.insert(key);
    if (m_Layers.OnKeyDown(key, (event->modifiers() & Qt::ShiftModifier) != 0)) {
        RepaintLayers();
    }
    m_Timers->SetTimer(panel::kTimerArrowKeys, panel::kArrowRepeatMs);
}

void CPlexaCtrl::keyReleaseEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat()) {
        m_HeldKeys.erase(event->key());
    }
}

// ---------------------------------------------------------------- timers

void CPlexaCtrl::SetLeftButtonProbe(std::function<bool()> probe) {
    m_LeftButtonDown = std::move(probe);
}

void CPlexaCtrl::FireTimer(int id) {
    m_Timers->Fire(id);
}

bool CPlexaCtrl::TimerRunning(int id) const {
    return m_Timers->IsRunning(id);
}

void CPlexaCtrl::OnTimer(int id) {
    if (id == panel::kTimerArrowKeys) {
        const auto held = std::find_if(m_HeldKeys.begin(), m_HeldKeys.end(), IsArrowKey);
        if (held == m_HeldKeys.end()) {
            m_Timers->KillTimer(panel::kTimerArrowKeys);
            setFocus(Qt::OtherFocusReason);
            return;
        }
        if (EditMode() && m_Layers.OnKeyDown(*held, false)) {
            RepaintLayers();
        }
        return;
    }
    if (id == panel::kTimerButtonWatch) {
        if (m_PressedWidgets.empty()) {
            m_Timers->KillTimer(panel::kTimerButtonWatch);
            return;
        }
        if (m_LeftButtonDown && m_LeftButtonDown()) {
            return;
        }
        // Only presses whose release never arrived are reported here; each once. A widget a
        // finger holds is held, whatever the mouse buttons are.
        std::vector<controls::WidgetKey> lost;
        std::erase_if(m_PressedWidgets, [&](controls::WidgetKey key) {
            if (HeldByTouch(key)) {
                return false;
            }
            lost.push_back(key);
            return true;
        });
        if (m_PressedWidgets.empty()) {
            m_Timers->KillTimer(panel::kTimerButtonWatch);
        }
        if (lost.empty()) {
            return;
        }
        for (const controls::WidgetKey key : lost) {
            controls::CPngSliderCtrl* w = WidgetFor(key);
            if (w == nullptr) {
                continue;
            }
            if (!w->autoRepeat) {
                Post(kPanelRelease, controls::PackWidgetKey(key));
            }
            // End the widget's press too; the release it posts is not reported again.
            const controls::PointF at = w->Interaction().pressPoint;
            w->OnLeftUp(at.x, at.y);
        }
        update();
    }
}

// ---------------------------------------------------------------- messages

void CPlexaCtrl::customEvent(QEvent* event) {
    const winmsg::PostedMessage* msg = winmsg::AsPostedMessage(event);
    if (msg == nullptr) {
        QWidget::customEvent(event);
        return;
    }
    switch (msg->id()) {
        case controls::WM_PNGSLIDER_NOTIFY:
            OnWidgetNotify(static_cast<int>(msg->wParam()),
                           controls::UnpackWidgetKey(msg->lParam()));
            break;
        case winmsg::WM_DRAG_NOTIFY:
            OnDragMessage(msg->wParam(), reinterpret_cast<QObject*>(msg->lParam()),
                          mapFromGlobal(QCursor::pos()));
            break;
        case controls::pngbtn::WM_PNGBTN_MOUSE:  // an image button's: accepted and ignored
        default:
            break;
    }
}

void CPlexaCtrl::OnWidgetNotify(int code, controls::WidgetKey key) {
    // A widget whose item went away while its message was queued reports nothing, even when
    // its object already serves the next page.
    controls::CPngSliderCtrl* widget = WidgetFor(key);
    if (widget == nullptr) {
        return;
    }
    const std::intptr_t lParam = controls::PackWidgetKey(key);
    const controls::WidgetKind kind = widget->Kind();
    const bool autoRepeat = widget->autoRepeat;
    switch (code) {
        case controls::kNotifyValueChanged:
            if (kind != controls::WidgetKind::Toggle && !autoRepeat) {
                Post(kPanelValueChanged, lParam);
            }
            break;
        case controls::kNotifyPress:
            if (kind != controls::WidgetKind::Lamp && !autoRepeat) {
                Post(kPanelPress, lParam);
            }
            m_PressedWidget = key;
            if (std::find(m_PressedWidgets.begin(), m_PressedWidgets.end(), key) ==
                m_PressedWidgets.end()) {
                m_PressedWidgets.push_back(key);
            }
            m_Timers->SetTimer(panel::kTimerButtonWatch, panel::kButtonWatchMs);
            if ((kind == controls::WidgetKind::PictureStrip ||
                 kind == controls::WidgetKind::FlatPictureStrip) &&
                std::find(m_PictureStripIds.begin(), m_PictureStripIds.end(), widget->hostedId) ==
                    m_PictureStripIds.end()) {
                m_PictureStripIds.push_back(widget->hostedId);
            }
            break;
        case controls::kNotifyRelease: {
            // A toggle, a label and a plain panel report only their release (they post no
            // press); other widgets report a release of a press still held (not one already
            // reported lost, nor one of a page that went).
            const auto held = std::find(m_PressedWidgets.begin(), m_PressedWidgets.end(), key);
            const bool pending = held != m_PressedWidgets.end();
            if (pending) {
                m_PressedWidgets.erase(held);
            }
            const bool releaseOnly = kind == controls::WidgetKind::Toggle ||
                                     kind == controls::WidgetKind::Label ||
                                     kind == controls::WidgetKind::Panel;
            if ((pending || releaseOnly) && !autoRepeat) {
                Post(kPanelRelease, lParam);
            }
            if (m_PressedWidgets.empty()) {
                m_Timers->KillTimer(panel::kTimerButtonWatch);
            }
            break;
        }
        case controls::kNotifyHover:
        case controls::kNotifyWheelDone:
            update();
            break;
        default:
            break;
    }
}

void CPlexaCtrl::RepaintLayers() {
    for (const layers::LayerRect& r : m_Layers.TakeDirtyRects()) {
        update(QRect(r.left, r.top, static_cast<int>(r.Width()), static_cast<int>(r.Height())));
    }
}

void CPlexaCtrl::OnLayerMessage(const winmsg::PostedMessage& msg) {
    if (msg.id() == layers::WM_LAYER_NOTIFY) {
        OnLayerNotify(static_cast<int>(msg.wParam()));
    } else if (msg.id() == winmsg::WM_DRAG_NOTIFY) {
        // The editor passes drag messages back in the order it got them.
        QPoint pos = mapFromGlobal(QCursor::pos());
        if (!m_LayerDragPoints.empty()) {
            pos = m_LayerDragPoints.front();
            m_LayerDragPoints.pop_front();
        }
        RepaintLayers();
        TakeDragMessage(msg.wParam(), reinterpret_cast<QObject*>(msg.lParam()), pos);
    }
}

void CPlexaCtrl::OnLayerNotify(int code) {
    const auto self = reinterpret_cast<std::intptr_t>(this);
    switch (code) {
        case layers::kLayerRightPress:
            Post(kPanelLayerRightPress, self);
            // Where the editor offers no menu the press is one on the panel itself: the owner's
            // window menu opens as it does outside the editor, and from it the operator leaves
            // the editor the way he entered it.
            Post(kPanelRightPress, -1);
            break;
        case layers::kLayerWheel:
            update();
            Post(kPanelWheel, self);
            break;
        case layers::kLayerAligned:
        case layers::kLayerMoved:
        case layers::kLayerNudged: {
            // Only the moved widgets' old and new places are repainted.
            for (int index : m_Layers.Selection()) {
                const layers::SMovLyRect& layer = m_Layers.Layers()[index];
                ShownItem* shown = FindShown(layer.pageId);
                if (shown == nullptr) {
                    continue;
                }
                shown->item.top = layer.bounds.top;
                shown->item.bottom = layer.bounds.bottom;
                shown->item.left = layer.bounds.left;
                shown->item.right = layer.bounds.right;
                shown->item.rotation = layer.rotation;
                controls::CPngSliderCtrl* widget = m_Container.Find(shown->item.itemId);
                if (widget != nullptr) {
                    update(controls::WidgetBounds(*widget));
                }
                ApplyItemLocked(shown->item, false);
                if (widget != nullptr) {
                    update(controls::WidgetBounds(*widget));
                }
            }
            RepaintLayers();
            Post(code, self);
            break;
        }
        case layers::kLayerPress:
        case 0x72B:
        case 0x72C:
        case 0x72D:
            Post(code, self);
            break;
        case layers::kLayerRequest:
            Post(code, 0);
            break;
        default:
            break;
    }
}

void CPlexaCtrl::OnDragMessage(std::intptr_t wParam, QObject* source, const QPoint& pos) {
    if (EditMode()) {
        m_LayerDragPoints.push_back(pos);
        m_Layers.OnDragMessage(wParam, reinterpret_cast<std::intptr_t>(source), pos.x(), pos.y());
        RepaintLayers();
        return;
    }
    TakeDragMessage(wParam, source, pos);
}

void CPlexaCtrl::TakeDragMessage(std::intptr_t wParam, QObject* source, const QPoint& pos) {
    const std::string sourceText = SourceTextOf(source);
    std::optional<int> assignedId;
    {
        const int id = ItemAt(pos);
        m_DragHoverId = id;
        m_DragText = id >= 0 && panel::IsAssignableDragText(sourceText)
                         ? panel::MakeDragText(id, sourceText)
                         : std::string{};
        if (wParam == 1) {
            if (!m_DragText.empty()) {
                const int itemId = panel::DragTextItemId(m_DragText);
                const auto assigned = panel::AssignedTextOf(panel::DragSourceText(m_DragText));
                ShownItem* shown = FindShown(itemId);
                if (shown != nullptr && assigned) {
                    shown->item.assignedText = *assigned;
                    ApplyItemLocked(shown->item, false);
                    assignedId = itemId;
                }
            }
            m_DragText.clear();
            m_DragHoverId = -1;
        }
    }
    update();
    if (assignedId) {
        Post(kPanelDragAssigned, *assignedId);
    }
}

std::string CPlexaCtrl::DragText() const {
    return m_DragText;
}

}  // namespace velmora::panel
