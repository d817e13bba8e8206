/*
 * Keeps a pool of hosted sliders that are reused instead of deleted. Acquire takes a pooled widget
 * that is free and not shown, or makes a new one, sets its starting fields and appends it to the
 * shown list. Release and ReleaseAll take widgets off that list and reset them. Mouse messages and
 * painting go over the shown widgets in list order, while the notify observer is set on every
 * pooled widget.
 */
#include "controls/WidgetContainer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "controls/WidgetRenderer.h"

namespace velmora::controls {

WidgetContainer::WidgetContainer(QObject* notifyTarget) : m_NotifyTarget(notifyTarget) {}

WidgetContainer::~WidgetContainer() = default;

// Called for reused and new widgets alike, so both start from the same target, observer,
// sub-range, value and range; the value is set before the range.
void WidgetContainer::PrepareNew(CPngSliderCtrl& widget, int hostedId, int kind) const {
    widget.SetNotifyTarget(m_NotifyTarget);
    widget.SetNotifyObserver(m_Observer);
    widget.visible = true;
    widget.hostedId = hostedId;
    widget.kind = kind;
    widget.subRangeStart = 0.0;
    widget.subRangeEnd = 1.0;
    widget.SetValue(0.0);
    widget.SetRange(0.0, 100.0, 0.1);
}

CPngSliderCtrl* WidgetContainer::Acquire(int hostedId, int kind) {
    CPngSliderCtrl* widget = nullptr;
    // The first pooled widget, in pool order, that has hostedId -1 and is not on the shown list is
    // taken. Each check scans the shown list, so the search grows with pool size times shown
    // count.
    for (const auto& pooled : m_Pool) {
        if (pooled->hostedId == -1 &&
            std::find(m_Shown.begin(), m_Shown.end(), pooled.get()) == m_Shown.end()) {
            widget = pooled.get();
            break;
        }
    }
    if (widget == nullptr) {
        m_Pool.push_back(std::make_unique<CPngSliderCtrl>());
        widget = m_Pool.back().get();
    }
    PrepareNew(*widget, hostedId, kind);
    m_Shown.push_back(widget);
    return widget;
}

// A pointer not on the shown list, such as null or an already released widget, is ignored, so
// releasing twice resets only once.
void WidgetContainer::Release(CPngSliderCtrl* widget) {
    auto it = std::find(m_Shown.begin(), m_Shown.end(), widget);
    if (it == m_Shown.end()) {
        return;
    }
    m_Shown.erase(it);
    // A widget pressed when its page closed must not report that press for the next item.
    widget->ResetToDefaults();
}

// Every shown widget is reset and the list emptied; the widgets stay in the pool for Acquire.
void WidgetContainer::ReleaseAll() {
    for (CPngSliderCtrl* widget : m_Shown) {
        widget->ResetToDefaults();
    }
    m_Shown.clear();
}

// Returns the first shown widget with that id, so with duplicate ids the one acquired earlier
// wins; released widgets are never found.
CPngSliderCtrl* WidgetContainer::Find(int hostedId) const {
    for (CPngSliderCtrl* widget : m_Shown) {
        if (widget->hostedId == hostedId) {
            return widget;
        }
    }
    return nullptr;
}

// Returns a copy, so a caller may Release widgets while walking the result.
std::vector<CPngSliderCtrl*> WidgetContainer::Widgets() const {
    return m_Shown;
}

std::size_t WidgetContainer::Count() const {
    return m_Shown.size();
}

std::size_t WidgetContainer::PoolSize() const {
    return m_Pool.size();
}

// The call stands left of ||, so every widget gets the message even after an earlier one has asked
// for a repaint.
bool WidgetContainer::ProcessMouse(const HostedMessage& msg) {
    bool repaint = false;
    for (CPngSliderCtrl* widget : m_Shown) {
        repaint = widget->ProcessHostedMessage(msg) || repaint;
    }
    return repaint;
}

void WidgetContainer::Paint(QPainter& painter) const {
    for (const CPngSliderCtrl* widget : m_Shown) {
        RenderWidget(painter, *widget);
    }
}

// WidgetBounds includes the one-pixel margin, so a widget whose edge only touches the dirty area
// is still repainted.
void WidgetContainer::Paint(QPainter& painter, const QRect& dirty) const {
    for (const CPngSliderCtrl* widget : m_Shown) {
        if (WidgetBounds(*widget).intersects(dirty)) {
            RenderWidget(painter, *widget);
        }
    }
}

// Stored first, so widgets that Acquire makes later get it through PrepareNew.
void WidgetContainer::SetNotifyObserver(CPngSliderCtrl::Observer observer) {
    m_Observer = std::move(observer);
    for (const auto& widget : m_Pool) {
        widget->SetNotifyObserver(m_Observer);
    }
}

// A rotated widget gets a square whose half side is half its diagonal, rounded up, plus one, which
// covers it at any angle. A 30x40 widget gives reach 26, a 52-pixel square around its centre.
QRect WidgetBounds(const CPngSliderCtrl& widget) {
    const IntRect& g = widget.Geometry().givenRect;
    if (widget.rotation == -1) {
        // Edges and captions may reach a pixel beyond the rectangle.
        return QRect(g.left, g.top, g.Width(), g.Height()).adjusted(-1, -1, 1, 1);
    }
    const int cx = g.left + g.Width() / 2;
    const int cy = g.top + g.Height() / 2;
    const int reach = static_cast<int>(std::ceil(std::hypot(g.Width(), g.Height()) / 2.0)) + 1;
    return QRect(cx - reach, cy - reach, 2 * reach, 2 * reach);
}

}  // namespace velmora::controls
