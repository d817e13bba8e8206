#pragma once

#include <QRect>
#include <memory>
#include <vector>

#include "controls/CPngSliderCtrl.h"

class QObject;
class QPainter;

namespace velmora::controls {

// The hosted widgets of one panel window, in drawing order, with the pool they come from. A
// widget is never deleted while the container lives: a released widget is reset and waits,
// marked free (hostedId -1), for the next item. Window thread only, as the widgets themselves.
class WidgetContainer {
public:
    // Notifications of every widget go to `notifyTarget`.
    explicit WidgetContainer(QObject* notifyTarget = nullptr);
    ~WidgetContainer();
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;

    // A widget for a new panel item, drawn after those already shown: a free one from the pool,
    // made visible again, else a new one. It has `kind`, a 0..1 sub-range, value 0 and the range
    // 0 to 100 in steps of 0.1.
    CPngSliderCtrl* Acquire(int hostedId, int kind);
    // Back to the pool, reset to a new widget's state.
    void Release(CPngSliderCtrl* widget);
    void ReleaseAll();

    CPngSliderCtrl* Find(int hostedId) const;
    std::vector<CPngSliderCtrl*> Widgets() const;  // drawing order
    std::size_t Count() const;
    std::size_t PoolSize() const;  // all widgets ever made, shown or free

    // Every shown widget gets the message; true when one asks for a repaint.
    bool ProcessMouse(const HostedMessage& msg);

    // Paints every shown widget, or those whose bounds meet `dirty`.
    void Paint(QPainter& painter) const;
    void Paint(QPainter& painter, const QRect& dirty) const;

    // Observer given to every widget, now and later (tests and diagnostics).
    void SetNotifyObserver(CPngSliderCtrl::Observer observer);

private:
    void PrepareNew(CPngSliderCtrl& widget, int hostedId, int kind) const;

    QObject* m_NotifyTarget = nullptr;
    CPngSliderCtrl::Observer m_Observer;
    std::vector<std::unique_ptr<CPngSliderCtrl>> m_Pool;
    std::vector<CPngSliderCtrl*> m_Shown;
};

// The pixels a widget may paint: its rectangle, or for a rotated one the square around its
// turning circle.
QRect WidgetBounds(const CPngSliderCtrl& widget);

}  // namespace velmora::controls
