#pragma once

namespace velmora::controls {

// What a widget needs of its own window in windowed mode. A hosted widget has none, and then
// every window call is skipped.
class SliderWindow {
public:
    virtual ~SliderWindow() = default;

    virtual void Repaint() = 0;
    // A repaint that a throttle held back: due within `delayMs`, coalesced with other requests.
    virtual void RepaintLater(int delayMs) = 0;

    virtual void SetTimer(int id, int periodMs) = 0;
    virtual void KillTimer(int id) = 0;

    virtual bool IsWindowEnabled() const = 0;
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    virtual bool HasCapture() const = 0;
    virtual void TakeFocus() = 0;

    // The physical state of the left button and of the Up and Down keys, read when timers ask.
    virtual bool LeftButtonDown() const = 0;
    virtual bool StepKeysDown() const = 0;

    // The pop-up window opened for the widget (a keyboard or an edit box).
    virtual bool LinkedWindowAlive() const = 0;
    virtual bool FocusOnWidgetOrLinked() const = 0;
    virtual void DestroyLinkedWindow() = 0;

    // Shows the menu with the single entry "Set to default" at the cursor; true when chosen.
    virtual bool ChooseSetToDefault() = 0;
};

}  // namespace velmora::controls
