// Input of the panel control: mouse and keys forwarded to the widgets or the layer editor,
// its timers, and the messages of its widgets, its layer editor and drag labels.
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "controls/PictureList.h"
#include "net/TagText.h"
#include "panel/CPlexaCtrl.h"
#include "panel/DragText.h"
#include "panel/PlexaTimers.h"
#include "platform/Tick.h"
#include "winmsg/PostedMessage.h"
#include "winmsg/TimerTable.h"

namespace velmora {
namespace {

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
    // The last item is drawn on top.
    for (auto it = m_Items.rbegin(); it != m_Items.rend(); ++it) {
        const panel::WidgetItem& item = it->item;
        if (fx >= item.left && fx < item.right && fy >= item.top && fy < item.bottom) {
            return item.itemId;
        }
    }
    return -1;
}

bool CPlexaCtrl::ForwardMouse(int message, const QPointF& pos, Qt::MouseButtons buttons,
                              int delta) {
    HostedMessage msg;
    msg.message = static_cast<MouseMessage>(message);
    msg.x = static_cast<int>(std::floor(pos.x()));
    msg.y = static_cast<int>(std::floor(pos.y()));
    msg.leftDown = (buttons & Qt::LeftButton) != 0;
    msg.wheelDelta = delta;
    const bool repaint = m_Container.ProcessMouse(msg);
    if (repaint) {
        update();
    }
    return repaint;
}

void CPlexaCtrl::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const QPointF pos = event->position();
    const bool edit = EditMode();
    if (event->button() == Qt::LeftButton) {
        Post(kPanelLeftPress, 0);
        if (edit) {
            const auto mods = event->modifiers();
            m_Layers.OnLeftDown(static_cast<int>(pos.x()), static_cast<int>(pos.y()),
                                (mods & Qt::ControlModifier) != 0, (mods & Qt::ShiftModifier) != 0);
            update();
        } else {
            ForwardMouse(static_cast<int>(MouseMessage::kLeftDown), pos, event->buttons(), 0);
        }
    } else if (event->button() == Qt::RightButton) {
        if (edit) {
            m_Layers.OnRightDown(static_cast<int>(pos.x()), static_cast<int>(pos.y()));
        } else {
            Post(kPanelRightPress, ItemAt(pos));
        }
    }
}

void CPlexaCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (EditMode()) {
        if (m_Layers.OnMouseMove(static_cast<int>(pos.x()), static_cast<int>(pos.y()),
                                 (event->buttons() & Qt::LeftButton) != 0)) {
            update();
        }
        return;
    }
    ForwardMouse(static_cast<int>(MouseMessage::kMove), pos, event->buttons(), 0);
}

void CPlexaCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPointF pos = event->position();
    if (EditMode()) {
        if (m_Layers.OnLeftUp(static_cast<int>(pos.x()), static_cast<int>(pos.y()))) {
            update();
        }
        return;
    }
    ForwardMouse(static_cast<int>(MouseMessage::kLeftUp), pos, event->buttons(), 0);
}

void CPlexaCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !EditMode()) {
        ForwardMouse(static_cast<int>(MouseMessage::kLeftDoubleClick), event->position(),
                     event->buttons(), 0);
    }
}

void CPlexaCtrl::wheelEvent(QWheelEvent* event) {
    ForwardMouse(static_cast<int>(MouseMessage::kWheel), event->position(), event->buttons(),
                 event->angleDelta().y());
    Post(kPanelWheel, 0);
}

void CPlexaCtrl::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_HeldKeys.insert(key);
    {
        if (m_Layers.OnKeyDown(key, (event->modifiers() & Qt::ShiftModifier) != 0)) {
            update();
        }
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
        if (m_Layers.OnKeyDown(*held, false)) {
            update();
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
        m_Timers->KillTimer(panel::kTimerButtonWatch);
        // Only presses whose release never arrived are reported here; each once.
        const std::vector<WidgetKey> lost = std::move(m_PressedWidgets);
        m_PressedWidgets.clear();
        for (const WidgetKey key : lost) {
            CPngSliderCtrl* w = WidgetFor(key);
            if (w == nullptr) {
                continue;
            }
            if (!w->autoRepeat) {
                Post(kPanelRelease, PackWidgetKey(key));
            }
            // End the widget's press too; the release it posts is not reported again.
            const PointF at = w->Interaction().pressPoint;
            w->OnLeftUp(at.x, at.y);
        }
        update();
    }
}

// ---------------------------------------------------------------- messages

void CPlexaCtrl::customEvent(QEvent* event) {
    const PostedMessage* msg = AsPostedMessage(event);
    if (msg == nullptr) {
        QWidget::customEvent(event);
        return;
    }
    switch (msg->id()) {
        case WM_PNGSLIDER_NOTIFY:
            OnWidgetNotify(static_cast<int>(msg->wParam()), UnpackWidgetKey(msg->lParam()));
            break;
        case WM_LAYER_NOTIFY:
            OnLayerNotify(static_cast<int>(msg->wParam()));
            break;
        case panel::kDragNotify:
            OnDragMessage(msg->wParam(), reinterpret_cast<QObject*>(msg->lParam()),
                          mapFromGlobal(QCursor::pos()));
            break;
        case WM_PNGBTN_MOUSE:
        default:
            break;
    }
}

void CPlexaCtrl::OnWidgetNotify(int code, WidgetKey key) {
    // A widget whose item went away while its message was queued reports nothing, even when
    // its object already serves the next page.
    CPngSliderCtrl* widget = WidgetFor(key);
    if (widget == nullptr) {
        return;
    }
    const std::intptr_t lParam = PackWidgetKey(key);
    const WidgetKind kind = widget->Kind();
    const bool autoRepeat = widget->autoRepeat;
    switch (code) {
        case kNotifyValueChanged:
            if (kind != WidgetKind::Toggle && !autoRepeat) {
                Post(kPanelValueChanged, lParam);
            }
            break;
        case kNotifyPress:
            if (kind != WidgetKind::Lamp && !autoRepeat) {
                Post(kPanelPress, lParam);
            }
            m_PressedWidget = key;
            if (std::find(m_PressedWidgets.begin(), m_PressedWidgets.end(), key) ==
                m_PressedWidgets.end()) {
                m_PressedWidgets.push_back(key);
            }
            m_Timers->SetTimer(panel::kTimerButtonWatch, panel::kButtonWatchMs);
            if ((kind == WidgetKind::PictureStrip || kind == WidgetKind::FlatPictureStrip) &&
                std::find(m_PictureStripIds.begin(), m_PictureStripIds.end(), widget->hostedId) ==
                    m_PictureStripIds.end()) {
                m_PictureStripIds.push_back(widget->hostedId);
            }
            break;
        case kNotifyRelease: {
            // A toggle reports only its release; other widgets report a release of a press
            // still held (not one already reported lost, nor one of a page that went).
            const auto held = std::find(m_PressedWidgets.begin(), m_PressedWidgets.end(), key);
            const bool pending = held != m_PressedWidgets.end();
            if (pending) {
                m_PressedWidgets.erase(held);
            }
            if ((pending || kind == WidgetKind::Toggle) && !autoRepeat) {
                Post(kPanelRelease, lParam);
            }
            if (m_PressedWidgets.empty()) {
                m_Timers->KillTimer(panel::kTimerButtonWatch);
            }
            break;
        }
        case kNotifyHover:
        case kNotifyWheelDone:
            update();
            break;
        default:
            break;
    }
}

void CPlexaCtrl::OnLayerNotify(int code) {
    const auto self = reinterpret_cast<std::intptr_t>(this);
    switch (code) {
        case kLayerRightPress:
            Post(kPanelLayerRightPress, self);
            break;
        case kLayerWheel:
            update();
            Post(kPanelWheel, self);
            break;
        case kLayerAligned:
        case kLayerMoved:
        case kLayerNudged: {
            {
                for (int index : m_Layers.Selection()) {
                    const SMovLyRect& layer = m_Layers.Layers()[index];
                    ShownItem* shown = FindShown(layer.pageId);
                    if (shown == nullptr) {
                        continue;
                    }
                    shown->item.top = layer.bounds.top;
                    shown->item.bottom = layer.bounds.bottom;
                    shown->item.left = layer.bounds.left;
                    shown->item.right = layer.bounds.right;
                    shown->item.rotation = layer.rotation;
                    ApplyItemLocked(shown->item, false);
                }
            }
            update();
            Post(code, self);
            break;
        }
        case kLayerPress:
        case 0x72B:
        case 0x72C:
        case 0x72D:
            Post(code, self);
            break;
        case kLayerRequest:
            Post(code, 0);
            break;
        default:
            break;
    }
}

void CPlexaCtrl::OnDragMessage(std::intptr_t wParam, QObject* source, const QPoint& pos) {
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

}  // namespace velmora
