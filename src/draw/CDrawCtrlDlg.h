#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "draw/PaintLayout.h"

class QCheckBox;
class QLabel;

namespace velmora::controls {
class CPngBtnCtrl;
class CPngSliderWnd;
}  // namespace velmora::controls
namespace velmora::net {
class CommandChannel;
}
namespace velmora::winmsg {
class TimerTable;
}

namespace velmora::draw {

class CDrawCtrl;
class CDragDlg;

// The drawing tool ("Paint"): the canvas, a palette of 18 colours, the mode buttons, five
// sliders, the picture slots 1..20 (16 of them with a button showing the slot's picture) and a
// flip-book player over the slots. While the operator draws, and when a drawing is cleared or
// loaded, the whole stroke list goes to the server as command 148.
//
// Window thread only. The connection is the main window's; the dialog only sends through it and
// never owns it. Slot files are read and written on the window thread, whole (a slot is small:
// a stroke file and a 400 x 400 picture).
class CDrawCtrlDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Paint";
    static constexpr int kPlayTimer = 1;
    static constexpr int kSpeedStepMs = 200;  // the "Speed" value times this is the frame time
    // A drawing is sent only when its stream is longer than this (the empty drawing's 4 bytes
    // and a lone stroke without points stay home) ...
    static constexpr std::size_t kMinSendBytes = 10;
    // ... and at the end of a stroke only when it is shorter than this; the points of a longer
    // one already went out one by one while connected.
    static constexpr std::size_t kMaxStrokeEndBytes = 3000;
    // The palette, as #RRGGBB, buttons 5001..5018 in order.
    static constexpr std::array<std::uint32_t, paint::kColorCount> kPalette{
        0xFFFFFF, 0xC3C3C3, 0x585858, 0x000000, 0x88001B, 0xEC1C24, 0xFF7F27, 0xFFCA18, 0xFDECA6,
        0xFFF200, 0xC4FF0E, 0x0ED145, 0x8CFFFB, 0x00A8F3, 0x3F48CC, 0xB83DBA, 0xFFAEC8, 0xB97A56};
    static constexpr std::uint32_t kSlotNormal = 0xFF323232;
    static constexpr std::uint32_t kSlotPressed = 0xFFB40000;
    static constexpr std::uint32_t kSlotHover = 0xFF505050;
    static constexpr std::uint32_t kSelectIndicator = 0x00646464;
    static constexpr double kTranslucentOpacity = 200.0 / 255.0;

    // Picks a colour starting at `current` (both 0x00BBGGRR); nothing when cancelled.
    using ColorChooser = std::function<std::optional<std::uint32_t>(std::uint32_t current)>;

    explicit CDrawCtrlDlg(QWidget* parent = nullptr);
    ~CDrawCtrlDlg() override;

    // The connection the drawing is sent through; null sends nothing.
    void SetChannel(net::CommandChannel* channel) { m_Channel = channel; }

    CDrawCtrl& Canvas() { return *m_Canvas; }
    CDragDlg& DragLabel() { return *m_Drag; }
    controls::CPngBtnCtrl* Button(int id) const;
    controls::CPngSliderWnd* Slider(int id) const;
    QCheckBox* TransparentCheck() const { return m_Transparent; }
    winmsg::TimerTable& Timers() { return *m_Timers; }
    void SetColorChooser(ColorChooser chooser) { m_ColorChooser = std::move(chooser); }

    int CurrentSlot() const { return m_CurrentSlot; }
    bool Playing() const { return m_Playing; }
    // The indicator's face colour (ARGB).
    std::uint32_t IndicatorColor() const { return m_IndicatorColor; }

    // Sets a slider as the dialog does itself: at once, whatever the user did a moment ago, and
    // without acting on the value (only the user's changes do).
    void SetSliderValue(int id, double value);
    double SliderValue(int id) const;

    // Slot n's stroke file and picture from the drawing; a slot with a button shows it.
    void SaveToSlot(int slot);
    // The drawing of slot n, over the faded picture of the slot before it. False, with
    // everything as it was, when the slot has no stroke file.
    bool LoadSlot(int slot);
    // One frame of the flip-book: the next slot that loads, after the "Load" slider's.
    void PlayNext();

protected:
    void customEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    controls::CPngBtnCtrl* AddButton(int id, const QRect& rect, const char* caption);
    controls::CPngSliderWnd* AddSlider(int id, const char* label, double minValue, double maxValue,
                                       double step, double start);
    void LayOut();
    void OnButtonPress(int id);
    void OnSliderChanged(int id, double value);
    void OnCanvasNotify(int code);
    void OnDrop();
    void OnTimer(int id);
    void SetMode(int buttonId);
    void ShowIndicator(std::uint32_t argb);
    void StartPlayTimer();
    // The drawing's stream goes as command 148 when it is longer than kMinSendBytes and
    // shorter than `below`; `whenConnected` asks for a connected link first.
    void SendDrawing(bool whenConnected, std::size_t below);
    bool Connected() const;

    net::CommandChannel* m_Channel = nullptr;
    CDrawCtrl* m_Canvas = nullptr;
    CDragDlg* m_Drag = nullptr;
    QCheckBox* m_Transparent = nullptr;
    std::map<int, controls::CPngBtnCtrl*> m_Buttons;
    std::map<int, controls::CPngSliderWnd*> m_Sliders;
    std::map<int, QLabel*> m_SliderLabels;
    winmsg::TimerTable* m_Timers = nullptr;
    ColorChooser m_ColorChooser;
    std::uint32_t m_IndicatorColor = 0;
    int m_CurrentSlot = -1;
    bool m_Playing = false;
};

}  // namespace velmora::draw
