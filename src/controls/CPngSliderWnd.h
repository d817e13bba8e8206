#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "controls/CPngSliderCtrl.h"
#include "controls/SliderWindow.h"

class QTimer;

namespace velmora::winmsg {
class TimerTable;
}  // namespace velmora::winmsg

namespace velmora::controls {

// A panel widget with a window of its own (the paint dialog's sliders): it owns one
// CPngSliderCtrl, feeds it its mouse input, runs its timers and paints it. Notifications go to
// the parent unless another target is set on the widget.
class CPngSliderWnd : public QWidget, private SliderWindow {
    Q_OBJECT
public:
    explicit CPngSliderWnd(QWidget* parent = nullptr);
    ~CPngSliderWnd() override;

    CPngSliderCtrl& Ctrl() { return m_Ctrl; }
    const CPngSliderCtrl& Ctrl() const { return m_Ctrl; }
    winmsg::TimerTable& Timers() { return *m_Timers; }

    // Opens `linked` (a keyboard or an edit box) for the widget; it is closed once the focus
    // is neither on it nor on the widget, checked every `periodMs`.
    void OpenLinkedWindow(QWidget* linked, int periodMs);

    // Replace the physical button query and the "Set to default" menu (tests).
    void SetButtonQuery(std::function<bool()> leftButtonDown);
    void SetMenuChooser(std::function<bool()> chooser);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // SliderWindow
    void Repaint() override;
    void RepaintLater(int delayMs) override;
    void SetTimer(int id, int periodMs) override;
    void KillTimer(int id) override;
    bool IsWindowEnabled() const override;
    void CaptureMouse() override;
    void ReleaseMouse() override;
    bool HasCapture() const override;
    void TakeFocus() override;
    bool LeftButtonDown() const override;
    bool StepKeysDown() const override;
    bool LinkedWindowAlive() const override;
    bool FocusOnWidgetOrLinked() const override;
    void DestroyLinkedWindow() override;
    bool ChooseSetToDefault() override;

    CPngSliderCtrl m_Ctrl;
    winmsg::TimerTable* m_Timers = nullptr;
    QTimer* m_RepaintTimer = nullptr;
    QPointer<QWidget> m_Linked;
    std::function<bool()> m_ButtonQuery;
    std::function<bool()> m_MenuChooser;
    bool m_Captured = false;
    bool m_UpDown = false;
    bool m_DownDown = false;
};

}  // namespace velmora::controls
