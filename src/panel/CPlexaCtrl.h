#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "controls/WidgetContainer.h"
#include "layers/CMoveLayerCtrl.h"
#include "panel/PanelView.h"
#include "panel/WidgetItem.h"

namespace velmora {

class TimerTable;

// The panel control's report to its owner (wParam: code, lParam: as the code says).
inline constexpr std::uint32_t WM_PANELEVENT = 0x4C8;

enum PanelEventCode : int {
    kPanelPress = 1,            // lParam: the widget's key (PackWidgetKey)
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

// An image button's mouse message; the panel control accepts and ignores it.
inline constexpr std::uint32_t WM_PNGBTN_MOUSE = 0x291C;

// The control that shows the current page of the panel and operates it. Every item of the page
// is a hosted widget in the control's container, painted by the control and fed with its mouse
// input; the embedded layer editor ("Plexa") holds one layer per item of a normal page. What the
// user does is posted to the owner as WM_PANELEVENT.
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
    void LoadPage(bool isPopup, bool reload, const panel::PanelPage& page);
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
    CPngSliderCtrl* PressedWidget() const;
    // The widget of an item.
    CPngSliderCtrl* WidgetOf(int itemId) const;
    // The widget a notification key names, null when its item is no longer shown from that
    // same page load.
    CPngSliderCtrl* WidgetFor(WidgetKey key) const;
    std::size_t WidgetCount() const { return m_Container.Count(); }
    const WidgetContainer& Container() const { return m_Container; }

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
    void SetEditMode(bool on);
    bool EditMode() const;
    CMoveLayerCtrl& LayerEditor() { return m_Layers; }

    // --- Drag and drop ---
    // A drag label at `pos` (control pixels): wParam 0 moving, 1 dropped.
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

private:
    struct ShownItem {
        panel::WidgetItem item;
        std::string pageTag;     // "[PageId:%d][IsPop:%d]" of the page that brought it
        std::uint32_t load = 0;  // the page load that brought it
    };

    void Post(int code, std::intptr_t lParam) const;
    void PostRepaint();
    void OnTimer(int id);
    void OnWidgetNotify(int code, WidgetKey key);
    void OnLayerNotify(int code);
    bool ForwardMouse(int message, const QPointF& pos, Qt::MouseButtons buttons, int delta);
    // Creates the item's widget by its kind and keeps the item (with a layer when asked);
    // nothing when the id is shown. False when no widget was made.
    bool CreateWidgetForItem(const panel::WidgetItem& item, const std::string& pageTag,
                             bool withLayer, std::uint32_t load);
    void ApplyItemLocked(const panel::WidgetItem& item, bool notify);
    void PlaceWidget(const panel::WidgetItem& item, CPngSliderCtrl& widget);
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
    CMoveLayerCtrl m_Layers;
    bool m_EditMode = false;
    int m_DragHoverId = -1;
    std::string m_DragText;
    std::vector<WidgetKey> m_PressedWidgets;  // pressed, release not yet reported
    WidgetKey m_PressedWidget;
    std::set<int> m_HeldKeys;

    mutable WidgetContainer m_Container;

    // The size the items are laid out in.
    int m_Width = 0;
    int m_Height = 0;
    std::atomic<bool> m_RepaintPosted{false};

    TimerTable* m_Timers = nullptr;
    std::function<bool()> m_LeftButtonDown;
    std::atomic<bool> m_TransparentBackground{false};
};

}  // namespace velmora
