#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "controls/WidgetContainer.h"
#include "layers/CMoveLayerCtrl.h"
#include "panel/ItemStateList.h"
#include "panel/PageFrames.h"
#include "panel/PanelView.h"
#include "panel/WidgetItem.h"

class QMouseEvent;
class QTouchEvent;

namespace velmora::winmsg {
class PostedMessage;
class TimerTable;
}  // namespace velmora::winmsg

namespace velmora::panel {

// The panel control's report to its owner (wParam: code, lParam: as the code says).
inline constexpr std::uint32_t WM_PANELEVENT = 0x4C8;

enum PanelEventCode : int {
    kPanelPress = 1,            // lParam: the widget's key (controls::PackWidgetKey)
    kPanelRelease = 2,          // lParam: the widget's key
    kPanelValueChanged = 3,     // lParam: the widget's key
    kPanelItemApplied = 4,      // lParam: the control
    kPanelLayerRightPress = 5,  // lParam: the control
    kPanelDragAssigned = 9,     // lParam: the item id
    kPanelLeftPress = 10,       // lParam: 0
    kPanelButtonState = 11,     // lParam: the widget's key (a push button got a state)
    kPanelTextState = 12,       // lParam: the widget's key (a captioned panel got a state)
    kPanelPictureState = 13,    // lParam: the widget's key (a picture panel got a state)
    kPanelSpeakText = 14,       // lParam: the item id
    kPanelRightPress = 0x204,   // lParam: the item id under the pointer, or -1
    kPanelWheel = 0x20A,        // lParam: 0, or the control when the layer editor scrolled
};

// The control that shows the current page of the panel and operates it. Every item of the page
// is a hosted widget in the control's container, painted by the control and fed with its mouse
// input; the embedded layer editor ("Plexa") holds one layer per item of a normal page. What the
// user does is posted to the owner as WM_PANELEVENT.
//
// Presses go to the widgets the operator sees: inside the area of the topmost popup only to
// that popup's widgets, elsewhere to every widget under the point (a label laid over a button
// lets the button be pressed too). On a touch screen several fingers work at once: each touch
// point presses, drags and releases the widgets it first touched, and only those; the mouse
// drives the others as before.
//
// Threads: window thread only, like every widget. What the server changes reaches it as values
// handed over by the main window (see CQuilloDlg.h). Its notifications name widgets by their
// key (item id and page load), never by the pooled widget object.
class CPlexaCtrl : public QWidget, public panel::PanelView {
public:
    static constexpr int kControlId = 222;
    static constexpr std::uint32_t kDefaultBackColor = 0x001E1E1E;  // COLORREF
    static constexpr std::uint32_t kDefaultGridColor = 0x00787878;  // COLORREF

    // A child of `dialog` over `rect`; panel events go to `owner`.
    CPlexaCtrl(QWidget* dialog, QObject* owner, const QRect& rect = QRect());
    ~CPlexaCtrl() override;

    // --- PanelView: what received commands call ---
    void DestroyWidgets() override;
    void ClearPageCaption() override;
    void ShowPage(const panel::PanelPage& page, bool isPopup, bool reload) override;
    void ApplyItemStates(const std::vector<panel::ItemState>& states) override;
    // Asks for one repaint; safe from any thread (a burst of requests is one repaint).
    void Invalidate() override;
    void RefreshLayout() override;

    // --- Pages and items ---
    // Shows `page` as the page, or over it as a popup. A popup covers `frame` when it was
    // placed into one, else the box around its items. The new items take the last known
    // states of their names without reporting anything.
    void LoadPage(bool isPopup, bool reload, const panel::PanelPage& page,
                  const std::optional<panel::PageFrame>& frame = std::nullopt);
    // Closes a page shown as the page or as a popup: its items go, and its tag leaves the page
    // text so that the page can be shown again. Returns the removed item ids.
    std::vector<int> ClosePage(int pageId);
    // Copies the item's look, texts and rectangle to its widget; `notify` posts code 4.
    void ApplyItem(const panel::WidgetItem& item, bool notify);
    // Re-applies every item's rectangle to the control's present size.
    void Relayout();

    // Copies of the shown items, in page order.
    std::vector<panel::WidgetItem> Items() const;
    std::optional<panel::WidgetItem> FindItem(int itemId) const;
    // Replaces the kept copy of an item (same id) and applies it to its widget.
    bool UpdateItem(const panel::WidgetItem& item, bool notify);
    // Removes, last to first, every item whose name or page tag contains `text`, with its
    // widget and layer; returns the removed item ids.
    std::vector<int> RemoveItemsContaining(const std::string& text);

    // The text of the last state that brought one to the item's widget; empty when none.
    std::string StateText(int itemId) const;
    // Sets `x` of the last known state of that name (a radio group clears its other members).
    void SetKnownStateX(const std::string& name, float x);

    std::string PageText() const;
    void SetPageText(const std::string& text);
    int CurrentPageId() const;
    // Visited page ids, oldest first.
    std::vector<int> PageHistory() const;
    void SetPageHistory(std::vector<int> history);
    bool DropNewestPage();
    void DropPageFromHistory(int pageId);
    // Ids of picture strips (kinds 15 and 16) the user pressed.
    std::vector<int> PictureStripIds() const;

    // The widget last pressed, null when none (or its item was removed since).
    controls::CPngSliderCtrl* PressedWidget() const;
    // The widget of an item.
    controls::CPngSliderCtrl* WidgetOf(int itemId) const;
    // The widget a notification key names, null when its item is no longer shown from that
    // same page load.
    controls::CPngSliderCtrl* WidgetFor(controls::WidgetKey key) const;
    std::size_t WidgetCount() const { return m_Container.Count(); }
    const controls::WidgetContainer& Container() const { return m_Container; }

    // --- Appearance ---
    std::uint32_t BackgroundColor() const;  // COLORREF
    // A fixed colour wins over the colour of every page.
    void SetFixedBackgroundColor(std::optional<std::uint32_t> colorRef);
    void SetGrid(int spacingX, int spacingY, std::uint32_t colorRef = kDefaultGridColor);
    // Paints the background fully transparent instead of its colour (the window's colour-key
    // transparency); any thread.
    void SetTransparentBackground(bool on);
    bool TransparentBackground() const { return m_TransparentBackground.load(); }

    // --- Layer editor ---
    // The operator enters and leaves the editor from the window menu. In the editor the mouse
    // and the arrow keys move and size the items' layers instead of operating the widgets; on
    // leaving, a drag not yet ended goes back and a pending stick is forgotten.
    void SetEditMode(bool on);
    bool EditMode() const;
    layers::CMoveLayerCtrl& LayerEditor() { return m_Layers; }

    // --- Drag and drop ---
    // A drag label at `pos` (control pixels): wParam 0 moving, 1 dropped. In the editor the
    // editor has it first (a drop selects the layer under it) and passes it back on.
    void OnDragMessage(std::intptr_t wParam, QObject* source, const QPoint& pos);
    std::string DragText() const;

    // Paints the whole page (background, grid, widgets, editor, drag label).
    void Render(QPainter& painter, const QRect& dirty) const;

    // Where timer 3 looks for the left button; tests replace it.
    void SetLeftButtonProbe(std::function<bool()> probe);
    // Runs a numbered timer's tick now (tests).
    void FireTimer(int id);
    bool TimerRunning(int id) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void customEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct ShownItem {
        panel::WidgetItem item;
        std::string pageTag;     // "[PageId:%d][IsPop:%d]" of the page that brought it
        std::uint32_t load = 0;  // the page load that brought it
        int pageId = -1;
        bool popup = false;
        std::string stateText;  // the last state text the widget got
    };
    // Where a shown popup covers the page beneath, in fractions of the control.
    struct PopupArea {
        int pageId = -1;
        float top = 0.0f;
        float bottom = 0.0f;
        float left = 0.0f;
        float right = 0.0f;
    };
    // The widgets one touch point pressed, driven by that point alone until it lifts.
    struct TouchHold {
        int pointId = -1;
        std::vector<controls::WidgetKey> widgets;
        QPointF last;
    };

    void Post(int code, std::intptr_t lParam) const;
    void PostRepaint();
    void OnTimer(int id);
    void OnWidgetNotify(int code, controls::WidgetKey key);
    void OnLayerNotify(int code);
    // What the layer editor posts: its notifications, and drag messages it passed back on.
    void OnLayerMessage(const winmsg::PostedMessage& msg);
    // A drag message for the control itself.
    void TakeDragMessage(std::intptr_t wParam, QObject* source, const QPoint& pos);
    // Repaints what the layer editor changed, and only that.
    void RepaintLayers();
    bool ForwardMouse(int message, const QPointF& pos, Qt::MouseButtons buttons, int delta);
    // A mouse event a finger produced, while the fingers' own touch events drive the widgets.
    bool FromFinger(const QMouseEvent& event) const;
    void OnTouch(const QTouchEvent& event);
    void TouchPress(int pointId, const QPointF& pos);
    void TouchMove(int pointId, const QPointF& pos);
    void TouchRelease(int pointId, const QPointF& pos);
    void ReleaseAllTouches();
    bool HeldByTouch(controls::WidgetKey key) const;
    // Records what a popup being shown covers: `frame`, else the box around its items.
    void SetPopupArea(const panel::PanelPage& popup, const std::optional<panel::PageFrame>& frame);
    // The popup whose area holds `pos`, the one drawn last where several do; -1 when none.
    int PopupAt(const QPointF& pos) const;
    // The widgets a press at `pos` reaches, in drawing order.
    std::vector<controls::CPngSliderCtrl*> PressTargets(const QPointF& pos) const;
    // One state to one shown item's widget; `report` posts what the state asks the owner to do.
    void ApplyState(ShownItem& shown, controls::CPngSliderCtrl& widget,
                    const panel::ItemState& state, bool report);
    // The last known states to the items from index `first` on, quietly.
    void ApplyKnownStates(std::size_t first);
    // Creates the item's widget by its kind and keeps the item (with a layer unless it is a
    // popup's); nothing when the id is shown. False when no widget was made.
    bool CreateWidgetForItem(const panel::WidgetItem& item, int pageId, bool isPopup,
                             std::uint32_t load);
    void ApplyItemLocked(const panel::WidgetItem& item, bool notify);
    void PlaceWidget(const panel::WidgetItem& item, controls::CPngSliderCtrl& widget);
    void ForgetPress();
    ShownItem* FindShown(int itemId);
    const ShownItem* FindShown(int itemId) const;
    int ItemAt(const QPointF& pos) const;
    void DrawDragLabel(QPainter& painter) const;

    QObject* m_Owner = nullptr;

    std::vector<ShownItem> m_Items;
    std::uint32_t m_LoadCount = 0;
    std::string m_PageText;
    int m_CurrentPageId = -1;
    std::vector<int> m_PageHistory;
    std::vector<int> m_PictureStripIds;
    std::array<std::uint8_t, 60> m_PageFont{};
    std::uint32_t m_BackColor = kDefaultBackColor;
    std::optional<std::uint32_t> m_FixedBackColor;
    QImage m_BackImage;
    mutable QImage m_BackScaled;  // the background image at the control's size
    int m_GridX = 0;
    int m_GridY = 0;
    std::uint32_t m_GridColor = kDefaultGridColor;
    layers::CMoveLayerCtrl m_Layers;
    // Receives what the layer editor posts, apart from what others post to the control: a drag
    // message the editor passed on must not go back to it.
    QObject* m_LayerInbox = nullptr;
    // The points of the drag messages handed to the editor, oldest first, until they come back.
    std::deque<QPoint> m_LayerDragPoints;
    bool m_EditMode = false;
    int m_DragHoverId = -1;
    std::string m_DragText;
    std::vector<controls::WidgetKey> m_PressedWidgets;  // pressed, release not yet reported
    std::vector<PopupArea> m_Popups;                    // the popup drawn last at the end
    std::vector<TouchHold> m_Touches;
    bool m_SeenTouch = false;
    panel::ItemStateList m_KnownStates;  // every state handed over, merged by name
    controls::WidgetKey m_PressedWidget;
    std::set<int> m_HeldKeys;

    mutable controls::WidgetContainer m_Container;

    // The size the items are laid out in.
    int m_Width = 0;
    int m_Height = 0;
    std::atomic<bool> m_RepaintPosted{false};

    winmsg::TimerTable* m_Timers = nullptr;
    std::function<bool()> m_LeftButtonDown;
    std::atomic<bool> m_TransparentBackground{false};
};

}  // namespace velmora::panel
