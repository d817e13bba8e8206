#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "controls/SliderTypes.h"

class QPainter;

namespace velmora::winmsg {
class TimerTable;
}

namespace velmora::controls {

// The image button's messages. The panel control's header names the mouse message as well, for
// the ids it accepts; these are kept in their own namespace so that both can be included.
namespace pngbtn {
// wParam is the mouse message (below), lParam the button's control id. The id, not the object,
// names the button: a notification still queued when its dialog deletes the button must not
// lead to a dangling pointer.
inline constexpr std::uint32_t WM_PNGBTN_MOUSE = 0x291C;
// Posted right after the release notification by a button that has a window; wParam holds the
// control id in its low word and BN_CLICKED (0) in its high word, lParam the control id.
inline constexpr std::uint32_t WM_COMMAND = 0x0111;
}  // namespace pngbtn

enum PngBtnNotifyCode : int {
    kPngBtnLeftDown = 0x201,
    kPngBtnLeftUp = 0x202,
    kPngBtnDoubleClick = 0x203,
    kPngBtnRightDown = 0x204,
};

// The caption's layout as the button's flag codes name it: centred on one line (0x25), centred
// from the top over several lines (1), from the indent on one line (0x24), from the indent at
// the top over several lines (0).
int PngBtnCaptionFlags(bool indented, bool multiLine);
Qt::Alignment PngBtnCaptionAlignment(int flags);

// The system cursors a button can name by number (the arrow, 32512, and the others of that
// family). The arrow means "leave the cursor as it is"; so does a number that names no cursor,
// which must never make the pointer vanish over the button.
inline constexpr int kPngBtnArrowCursor = 32512;
std::optional<Qt::CursorShape> PngBtnCursorShape(int cursorId);

// Corner radius of the rounded face: `cornerRatio` of the inner height, rounded, never more than
// half the inner rectangle's smaller side (the arcs would cross) and never below 0.
int PngBtnCornerRadius(int innerWidth, int innerHeight, double cornerRatio);

// The owner-drawn push button of the program's own dialogs: a coloured face, an optional picture
// per state, an optional rounded outline and rotation, and a caption. It reports every mouse
// action to its notification target by a posted WM_PNGBTN_MOUSE, and a click by WM_COMMAND.
//
// Windowed, it is a child widget fed by Qt's mouse events. Hosted (no parent window, never
// shown), its owner keeps its rectangle in the host's pixels, feeds it mouse messages through
// ProcessHostedMessage and paints it with Paint. Window thread only.
class CPngBtnCtrl : public QWidget {
    Q_OBJECT
public:
    using Observer =
        std::function<void(const CPngBtnCtrl& button, std::uint32_t message, std::intptr_t wParam)>;

    // Windowed: a visible child of `parent` at `rect` (parent's pixels). Notifications go to the
    // parent, the caption font is the parent's.
    CPngBtnCtrl(int id, QWidget* parent, const QRect& rect);
    // Hosted: no window; `rect` is in the host's pixels and notifications go to `notifyTarget`.
    CPngBtnCtrl(int id, const QRect& rect, QObject* notifyTarget);
    ~CPngBtnCtrl() override;

    int Id() const { return m_Id; }
    bool Hosted() const { return m_Hosted; }
    void SetNotifyTarget(QObject* target) { m_NotifyTarget = target; }
    QObject* NotifyTarget() const { return m_NotifyTarget; }
    // Called with every notification as it is posted (tests and diagnostics).
    void SetObserver(Observer observer) { m_Observer = std::move(observer); }

    // The caption font: `face`, or the first of the fallbacks where it is missing, at a height
    // a finger can read on a touch screen.
    void SetFontFace(const QString& face);
    void SetStateColors(std::uint32_t normal, std::uint32_t pressed, std::uint32_t hover);
    // Pictures that replace the whole face (only the first is drawn). An empty path empties its
    // slot; a file that cannot be read as a picture leaves its slot empty.
    void LoadFileImages(const std::string& path1, const std::string& path2,
                        const std::string& path3);
    // Pictures of the program's own resources, per state; a missing one leaves its slot empty.
    void LoadStateImages(const QString& normal, const QString& pressed, const QString& hover);
    bool HasFileImage() const { return !m_FileImages[0].isNull(); }
    bool HasStateImage(int index) const;

    // Owner-set look; each repaints.
    void SetCaption(const std::string& caption);
    const std::string& Caption() const { return m_Caption; }
    void SetLatched(bool latched);
    bool Latched() const { return m_Latched; }
    void SetButtonEnabled(bool enabled);
    bool ButtonEnabled() const { return m_Enabled; }
    void SetTextIndent(double indent);
    void SetRotation(int degrees);
    void SetCornerRatio(double ratio);
    void SetBackColor(std::int64_t color);  // -1: transparent
    void SetBorderColor(std::uint32_t argb);
    void SetTextColors(std::uint32_t normal, std::uint32_t latched);
    // Whether the pointer coming in takes the keyboard focus (it does by default). An on-screen
    // key beside the edit it types into leaves the focus in the edit.
    void SetTakesFocus(bool on) { m_TakesFocus = on; }
    void SetUseAntialiasedFace(bool on);
    // Shown while the pointer is over the button or pressing it (kPngBtnArrowCursor: as it is).
    void SetCursorId(int cursorId);
    int CursorId() const { return m_CursorId; }

    // The button's numbered timers. An owner that wants one repaint later sets timer 1: it
    // repaints once and stops.
    static constexpr int kRepaintTimer = 1;
    winmsg::TimerTable& Timers();

    // Hosted mode: the button's rectangle in the host's pixels.
    void SetHostedRect(const QRect& rect);
    QRect ClientRect() const { return m_ClientRect; }
    // Hosted mode: one mouse message in the host's pixels. True when the host should repaint.
    bool ProcessHostedMessage(const HostedMessage& msg);

    // 1 pressed or latched, 2 hover (not latched), else 0: picks colour and picture.
    int StateIndex() const;
    bool Pressed() const { return m_Pressed; }
    bool Hover() const { return m_Hover; }
    // The pointer has come in and not left since (the button took the focus then).
    bool Tracking() const { return m_Tracking; }

    // Draws the button into `painter` at its client rectangle (the host's pixels when hosted,
    // the widget's own otherwise).
    void Paint(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The logic both modes share; points are in the client rectangle's frame.
    bool MoveTo(const QPoint& point);
    void LeftDown(const QPoint& point);
    void LeftUp();
    void DoubleClick();
    void RightDown();
    bool StrictlyInside(const QPoint& point) const;
    void Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);
    void Repaint();
    void ApplyCursor();
    void OnTimer(int id);

    const int m_Id;
    const bool m_Hosted;
    QPointer<QObject> m_NotifyTarget;
    Observer m_Observer;

    winmsg::TimerTable* m_Timers = nullptr;  // made on first use, a child of the button

    bool m_Enabled = true;
    int m_CursorId = kPngBtnArrowCursor;
    bool m_Tracking = false;
    bool m_TakesFocus = true;
    bool m_UseAntialiased = false;
    std::array<QImage, 3> m_FileImages;
    std::array<QImage, 3> m_StateImages;
    QFont m_Font;
    double m_TextIndent = 0.0;
    int m_Rotation = -1;
    bool m_Pressed = false;
    bool m_Hover = false;
    QPoint m_PressPoint{-1, -1};
    QRect m_ClientRect;
    bool m_Latched = false;
    std::int64_t m_BackColor = -1;
    std::array<std::uint32_t, 3> m_StateColors{0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF};
    std::uint32_t m_BorderColor = 0xFF3C3C3C;
    double m_CornerRatio = -1.0;
    std::uint32_t m_TextColor = 0xFFFFFF;
    std::uint32_t m_LatchedTextColor = 0xFFFFFF;
    std::string m_Caption;
    bool m_LastHandled = false;
};

}  // namespace velmora::controls
