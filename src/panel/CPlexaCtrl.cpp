/*
 * A Qt widget that shows the server's panel pages. Each page item gets a slider-style control from
 * m_Container and an entry in m_Items holding its page tag and load number; items that are not on
 * a popup also get a layer in m_Layers. LoadPage either replaces the page, clearing items, layers,
 * presses and drag text, or lays a popup over it, and then replays the states remembered in
 * m_KnownStates onto the new items. ApplyItemStates merges incoming states into that store and
 * applies them by item name, skipping controls the user touched recently. Events go to the owner
 * as posted WM_PANELEVENT messages, and repaint requests from any thread are folded into one
 * queued update().
 */
#include "panel/CPlexaCtrl.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "controls/ImageCache.h"
#include "controls/PictureList.h"
#include "controls/WidgetRenderer.h"
#include "net/TagText.h"
#include "net/WireTexts.h"
#include "panel/DragText.h"
#include "panel/ItemStateApply.h"
#include "panel/PageFont.h"
#include "panel/PanelGeometry.h"
#include "panel/PanelKinds.h"
#include "panel/PlexaTimers.h"
#include "platform/Tick.h"
#include "winmsg/PostedMessage.h"
#include "winmsg/TimerTable.h"

namespace velmora::panel {

namespace {

// True when a press, drag or release stamp is less than kTouchHoldOffMs old or later than now. An
// incoming state then leaves the control alone, so a server value does not override a control
// still in the user's hands.
bool TouchedRecently(const controls::CPngSliderCtrl& widget, std::uint64_t now) {
    const controls::SliderInteraction& input = widget.Interaction();
    for (const auto& stamp : {input.lastPressTime, input.lastDragTime, input.lastReleaseTime}) {
        if (stamp && (*stamp > now || now - *stamp < controls::kTouchHoldOffMs)) {
            return true;
        }
    }
    return false;
}

// LayerBounds is built in the order top, bottom, left, right.
layers::LayerBounds BoundsOf(const panel::WidgetItem& item) {
    return layers::LayerBounds{item.top, item.bottom, item.left, item.right};
}

// A window's inbox for the messages of one sender, kept apart from what others post to it.
class MessageInbox : public QObject {
public:
    using Handler = std::function<void(const winmsg::PostedMessage&)>;
    MessageInbox(QObject* parent, Handler handler)
        : QObject(parent), m_Handler(std::move(handler)) {}

protected:
    // Only events that AsPostedMessage recognises reach the handler; any other custom event is
    // dropped.
    void customEvent(QEvent* event) override {
        if (const winmsg::PostedMessage* msg = winmsg::AsPostedMessage(event)) {
            m_Handler(*msg);
        }
    }

private:
    Handler m_Handler;
};

}  // namespace

CPlexaCtrl::CPlexaCtrl(QWidget* dialog, QObject* owner, const QRect& rect)
    : QWidget(dialog), m_Owner(owner), m_Container(this) {
    setObjectName(QStringLiteral("PlexaCtrl"));
    setProperty("controlId", kControlId);
    // The page paints every pixel in the panel's own colours; the desktop theme has no say.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    // Several fingers at once, each on a control of its own.
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::StrongFocus);
    if (dialog != nullptr) {
        setFont(dialog->font());
    }
    // Layer notifications go to this inbox rather than to the control itself, so they reach
    // OnLayerMessage apart from what other senders post.
    m_LayerInbox =
        new MessageInbox(this, [this](const winmsg::PostedMessage& msg) { OnLayerMessage(msg); });
    m_Layers.SetNotifyTarget(m_LayerInbox);
    m_Layers.SetName("Plexa");
    // The chooser shows a modal menu at the layer point mapped to screen coordinates. It returns
    // the chosen entry's id, or 0 when the menu is dismissed; separators carry no id.
    m_Layers.SetMenuChooser([this](const std::vector<layers::LayerMenuEntry>& entries,
                                   layers::LayerPoint at) {
        QMenu menu(this);
        for (const layers::LayerMenuEntry& entry : entries) {
            if (entry.separator) {
                menu.addSeparator();
            } else {
                menu.addAction(controls::WidenText(entry.caption))->setData(entry.id);
            }
        }
        const QPoint global = mapToGlobal(QPoint(static_cast<int>(at.x), static_cast<int>(at.y)));
        const QAction* chosen = menu.exec(global);
        return chosen != nullptr ? chosen->data().toInt() : 0;
    });
    // Entries 5 and 8 of the editor's menu stay unnamed, so unoffered: nothing above this
    // control acts on 0x725 or 0x726. The items' layers are never deletable either (their
    // deleteKey stays 0): the items are the server's design, which the panel does not change.
    m_Timers = new winmsg::TimerTable(this, [this](int id) { OnTimer(id); });
    // Reads the application's current button state rather than an event, so it can be asked
    // outside mouse handlers.
    m_LeftButtonDown = [] { return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0; };
    // An invalid rect keeps the geometry Qt already gave the widget. The size is read back
    // afterwards either way, so the layers match the real size.
    if (rect.isValid()) {
        setGeometry(rect);
    }
    m_Width = width();
    m_Height = height();
    m_Layers.SetSize(width(), height());
    show();
}

CPlexaCtrl::~CPlexaCtrl() = default;

// ---------------------------------------------------------------- posting

void CPlexaCtrl::Post(int code, std::intptr_t lParam) const {
    winmsg::PostMessageTo(m_Owner, WM_PANELEVENT, code, lParam);
}

void CPlexaCtrl::PostRepaint() {
    // One repaint per burst of states, whichever thread they come from.
    if (m_RepaintPosted.exchange(true)) {
        // The flag was already set, so an update is still queued and this request joins it. Only
        // the first call of a burst gets past this point.
        return;
    }
    // Queued on this object, so update() runs on the control's own thread even when a worker
    // thread asks for the repaint.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before update(), so a request that arrives after this point
            // queues a fresh repaint instead of being lost.
            m_RepaintPosted = false;
            update();
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------- PanelView

void CPlexaCtrl::DestroyWidgets() {
    {
        // Presses go first, so no pressed key or touch keeps pointing at a widget that the
        // container is about to release.
        ForgetPress();
        m_Container.ReleaseAll();
        m_Items.clear();
        m_Popups.clear();
        // The states were of the panel that goes; the next ones bring what the server holds.
        m_KnownStates.Clear();
        m_Layers.Clear();
        m_DragText.clear();
        // -1 means that no item is under a drag.
        m_DragHoverId = -1;
    }
    PostRepaint();
}

void CPlexaCtrl::ClearPageCaption() {
    // With the text empty, the next LoadPage of any page is no longer skipped as a repeat.
    m_PageText.clear();
}

void CPlexaCtrl::ShowPage(const panel::PanelPage& page, bool isPopup, bool reload) {
    LoadPage(isPopup, reload, page);
}

void CPlexaCtrl::Invalidate() {
    PostRepaint();
}

void CPlexaCtrl::RefreshLayout() {
    Relayout();
}

// ---------------------------------------------------------------- pages and items

void CPlexaCtrl::ForgetPress() {
    m_PressedWidgets.clear();
    m_PressedWidget = controls::WidgetKey{};
    // A finger still down stays a touch point, but it no longer drives anything.
    for (TouchHold& hold : m_Touches) {
        hold.widgets.clear();
    }
    m_Timers->KillTimer(panel::kTimerButtonWatch);
}

void CPlexaCtrl::LoadPage(bool isPopup, bool reload, const panel::PanelPage& page,
                          const std::optional<panel::PageFrame>& frame) {
    {
        const std::string tag = net::wire::PageTag(page.pageId);
        // The skip applies only when m_PageText is exactly this one tag. With a popup appended, as
        // in "[PageId:3][PageId:7]", loading page 3 again rebuilds it.
        if (!reload && m_PageText == tag) {
            return;
        }
        m_PageFont = page.font;
        if (isPopup) {
            // A popup's tag is appended only once, so reopening popup 7 leaves
            // "[PageId:3][PageId:7]" unchanged.
            if (m_PageText.find(tag) == std::string::npos) {
                m_PageText += tag;
            }
            SetPopupArea(page, frame);
        } else {
            // A page replaces the whole text, so the tags of popups shown over the old page go
            // with it.
            m_PageText = tag;
            // A release still on its way belongs to the page that goes.
            ForgetPress();
            m_Items.clear();
            m_Popups.clear();
            m_Layers.Clear();
            m_Container.ReleaseAll();
            m_DragText.clear();
            m_DragHoverId = -1;
            m_CurrentPageId = page.pageId;
            // Every non-popup load is pushed, a reload of the same page included, so the history
            // can hold repeats.
            m_PageHistory.push_back(page.pageId);
            // Through the picture cache: a bare name lies in the panel image folder, and only a
            // regular file of bounded size is read, whatever the description names.
            m_BackImage = page.backgroundImage.empty()
                              ? QImage()
                              : controls::ImageCache::Shared().Get(page.backgroundImage);
        }
        // Each load gets a new number, which is stored on its widgets and items. WidgetFor
        // compares it, so keys from an earlier load do not reach a widget of this one.
        const std::uint32_t load = ++m_LoadCount;
        // Items already shown, such as those of the page under a popup, keep their states; only
        // the items appended by this load get the remembered ones.
        const std::size_t firstNew = m_Items.size();
        for (const panel::WidgetItem& item : page.items) {
            CreateWidgetForItem(item, page.pageId, isPopup, load);
        }
        // The server sends a state when it changes, not when a page comes back: what it sent
        // last is still what it holds.
        ApplyKnownStates(firstNew);
        // A popup lies over the page and keeps the page's colour.
        if (!isPopup && !m_FixedBackColor) {
            m_BackColor = page.backColor;
        }
    }
    PostRepaint();
}

void CPlexaCtrl::SetPopupArea(const panel::PanelPage& popup,
                              const std::optional<panel::PageFrame>& frame) {
    std::optional<PopupArea> area;
    // A frame from the description gives the area. Without one, the area is the union of the item
    // rectangles: items spanning left 10 to 50 and 40 to 90 give left 10 and right 90.
    if (frame) {
        area = PopupArea{popup.pageId, frame->top, frame->bottom, frame->left, frame->right};
    } else if (!popup.items.empty()) {
        const panel::WidgetItem& first = popup.items.front();
        area = PopupArea{popup.pageId, first.top, first.bottom, first.left, first.right};
        for (const panel::WidgetItem& item : popup.items) {
            area->top = std::min(area->top, item.top);
            area->bottom = std::max(area->bottom, item.bottom);
            area->left = std::min(area->left, item.left);
            area->right = std::max(area->right, item.right);
        }
    }
    // A popup opened again while its items are shown keeps its place among the popups, as its
    // items keep theirs in the drawing order; otherwise it comes out on top.
    const bool shown = std::any_of(m_Items.begin(), m_Items.end(), [&](const ShownItem& s) {
        return s.popup && s.pageId == popup.pageId;
    });
    const auto held = std::find_if(m_Popups.begin(), m_Popups.end(),
                                   [&](const PopupArea& a) { return a.pageId == popup.pageId; });
    // The entry is updated in place only when the popup is held, its items are shown and an area
    // exists. A popup with neither frame nor items loses any held entry and gets none.
    if (held != m_Popups.end() && shown && area) {
        *held = *area;
        return;
    }
    if (held != m_Popups.end()) {
        m_Popups.erase(held);
    }
    if (area) {
        m_Popups.push_back(*area);
    }
}

bool CPlexaCtrl::CreateWidgetForItem(const panel::WidgetItem& item, int pageId, bool isPopup,
                                     std::uint32_t load) {
    // Item ids are unique among shown items: a second item with the same id, from any page, is
    // ignored and reports false.
    if (FindShown(item.itemId) != nullptr) {
        return false;
    }
    const auto entry = panel::WidgetKindFor(panel::KindOf(item));
    if (!entry) {
        // Kept for the owner (video frames are such items), but nothing to show or operate.
        m_Items.push_back(
            ShownItem{item, net::wire::PageTag(pageId, isPopup), load, pageId, isPopup, {}});
        // False although the item is now recorded; true means that a widget was made.
        return false;
    }
    {
        // A widget the container already hosts under this id stops creation, even when no shown
        // item has the id.
        if (m_Container.Find(item.itemId) != nullptr) {
            return false;
        }
        // The kind table's settings go on first. ApplyItemLocked below then overwrites the
        // sub-range with the item's own, the range for knobs, labels and picture strips, and the
        // style when the item names one.
        controls::CPngSliderCtrl* widget =
            m_Container.Acquire(item.itemId, KindCode(entry->widgetKind));
        widget->load = load;
        widget->style = entry->style;
        widget->subRangeStart = entry->subRangeStart;
        widget->subRangeEnd = entry->subRangeEnd;
        if (entry->range) {
            widget->SetRange(entry->range->min, entry->range->max, entry->range->step);
        }
        if (entry->initialValue) {
            widget->SetValue(*entry->initialValue);
        }
        widget->font = panel::FontFromLogFont(m_PageFont);
    }
    // Popup items get no layer, so PlaceWidget sizes them from the item's own rectangle.
    if (!isPopup) {
        const int index = m_Layers.AddLayer(panel::ItemLabel(item), item.left, item.top, 0);
        if (layers::SMovLyRect* layer = m_Layers.Layer(index)) {
            layer->pageId = item.itemId;
            layer->rotation = item.rotation;
        }
        m_Layers.SetLayerBounds(index, BoundsOf(item));
    }
    // This runs before the ShownItem is pushed, because ApplyItemLocked finds the widget through
    // the container, not through m_Items.
    ApplyItemLocked(item, false);
    m_Items.push_back(
        ShownItem{item, net::wire::PageTag(pageId, isPopup), load, pageId, isPopup, {}});
    return true;
}

void CPlexaCtrl::ApplyItem(const panel::WidgetItem& item, bool notify) {
    { ApplyItemLocked(item, notify); }
    PostRepaint();
}

void CPlexaCtrl::PlaceWidget(const panel::WidgetItem& item, controls::CPngSliderCtrl& widget) {
    // The layer's rectangle when the item has one (the editor may have moved it), else the
    // item's own; both are pixels of this control.
    panel::ItemPixels r;
    // When the item has a layer, the layer's bounds are first reset from the item, and then its
    // screenRect is used as the widget's rectangle.
    const int layer = m_Layers.FindLayer(item.itemId);
    if (layer >= 0) {
        m_Layers.SetLayerBounds(layer, BoundsOf(item));
        r = m_Layers.Layers()[layer].screenRect;
    } else {
        r = panel::ItemPixelRect(item, m_Width, m_Height);
    }
    r.right = panel::CutRightEdge(r.right, m_Width);
    widget.SetWidgetRect(r.left, r.top, r.right, r.bottom);
}

void CPlexaCtrl::ApplyItemLocked(const panel::WidgetItem& item, bool notify) {
    {
        controls::CPngSliderCtrl* w = m_Container.Find(item.itemId);
        if (w == nullptr) {
            return;
        }
        // The description does not carry a painting style; the kind table's stays unless an
        // item names one of its own.
        if (item.style != 0) {
            w->style = item.style;
        }
        w->springBack = item.flagA != 0;
        w->showStepZones = item.flagG != 0;
        w->caption = item.caption;
        w->textFormat = item.textFormat;
        w->formatCode = item.widgetByte;
        w->font.weight = item.bold != 0 ? 800 : 400;
        w->captionColor = controls::ColorRefToArgb(item.textColor);
        w->rotation = item.rotation;
        // With images off, any images from an earlier apply are cleared.
        if (item.imagesOn != 0) {
            w->stateImages = {item.imageFile1, item.imageFile2, item.imageFile3};
        } else {
            w->stateImages = {};
        }
        w->subRangeStart = item.subRangeStart;
        w->subRangeEnd = item.subRangeEnd;
        w->faceStyle = item.faceStyle;
        w->thumbStyle = item.thumbStyle;
        // These kinds get a fixed range on every apply, replacing any range from the kind table:
        // knobs 0 to 100 in tenths, labels 0 to 100 in whole steps, and picture strips 0 to 1 in
        // tenths.
        switch (w->Kind()) {
            case controls::WidgetKind::Knob:
                w->SetRange(0.0, 100.0, 0.1);
                break;
            case controls::WidgetKind::Label:
                w->SetRange(0.0, 100.0, 1.0);
                break;
            case controls::WidgetKind::PictureStrip:
            case controls::WidgetKind::FlatPictureStrip:
                w->SetRange(0.0, 1.0, 0.1);
                w->pictureList = controls::ParsePictureSet(item.pictureSet, w->kind);
                break;
            default:
                break;
        }
        PlaceWidget(item, *w);
    }
    if (notify) {
        // The control's own address travels as lParam, so the owner can tell which control applied
        // the item.
        Post(kPanelItemApplied, reinterpret_cast<std::intptr_t>(this));
    }
}

void CPlexaCtrl::Relayout() {
    {
        // Sized from the stored m_Width and m_Height, not from the widget's current size.
        m_Layers.SetSize(m_Width, m_Height);
        for (const ShownItem& shown : m_Items) {
            // Items without a widget, such as those of a kind with no widget, are skipped.
            if (controls::CPngSliderCtrl* w = m_Container.Find(shown.item.itemId)) {
                PlaceWidget(shown.item, *w);
            }
        }
    }
    PostRepaint();
}

CPlexaCtrl::ShownItem* CPlexaCtrl::FindShown(int itemId) {
    for (ShownItem& shown : m_Items) {
        if (shown.item.itemId == itemId) {
            return &shown;
        }
    }
    return nullptr;
}

const CPlexaCtrl::ShownItem* CPlexaCtrl::FindShown(int itemId) const {
    // Reuses the non-const search, which only reads.
    return const_cast<CPlexaCtrl*>(this)->FindShown(itemId);
}

std::vector<panel::WidgetItem> CPlexaCtrl::Items() const {
    std::vector<panel::WidgetItem> items;
    items.reserve(m_Items.size());
    for (const ShownItem& shown : m_Items) {
        items.push_back(shown.item);
    }
    return items;
}

std::optional<panel::WidgetItem> CPlexaCtrl::FindItem(int itemId) const {
    if (const ShownItem* shown = FindShown(itemId)) {
        return shown->item;
    }
    return std::nullopt;
}

bool CPlexaCtrl::UpdateItem(const panel::WidgetItem& item, bool notify) {
    {
        ShownItem* shown = FindShown(item.itemId);
        if (shown == nullptr) {
            return false;
        }
        // The page tag and the load number stay those of the item's creation; only the description
        // and the widget's properties change.
        shown->item = item;
        ApplyItemLocked(item, notify);
    }
    PostRepaint();
    return true;
}

std::vector<int> CPlexaCtrl::RemoveItemsContaining(const std::string& text) {
    std::vector<int> removed;
    {
        // Walking backwards lets erase remove the current entry without skipping the next one.
        for (auto i = static_cast<std::ptrdiff_t>(m_Items.size()) - 1; i >= 0; --i) {
            const ShownItem& shown = m_Items[static_cast<std::size_t>(i)];
            // Matching is by substring on the item name or on its page tag. ClosePage passes
            // "[PageId:7]", which matches an item tagged "[PageId:7][IsPop:1]" but not one tagged
            // "[PageId:70][IsPop:0]".
            if (shown.item.name.find(text) == std::string::npos &&
                shown.pageTag.find(text) == std::string::npos) {
                continue;
            }
            const int id = shown.item.itemId;
            if (controls::CPngSliderCtrl* w = m_Container.Find(id)) {
                // This widget's press keys are dropped before it goes back to the container, so
                // none of them is left pointing at it.
                std::erase(m_PressedWidgets, w->Key());
                if (m_PressedWidget == w->Key()) {
                    m_PressedWidget = controls::WidgetKey{};
                }
                m_Container.Release(w);
            }
            m_Layers.RemoveLayer(m_Layers.FindLayer(id));
            if (m_DragHoverId == id) {
                m_DragHoverId = -1;
                m_DragText.clear();
            }
            m_Items.erase(m_Items.begin() + i);
            removed.push_back(id);
        }
        // The button-watch timer is stopped only when no press is left.
        if (m_PressedWidgets.empty()) {
            m_Timers->KillTimer(panel::kTimerButtonWatch);
        }
    }
    PostRepaint();
    return removed;
}

std::vector<int> CPlexaCtrl::ClosePage(int pageId) {
    const std::string tag = net::wire::PageTag(pageId);
    // After an erase the search restarts at the same position, because the rest of the text has
    // shifted left; in this way every copy of the tag goes.
    for (std::size_t at = m_PageText.find(tag); at != std::string::npos;
         at = m_PageText.find(tag, at)) {
        m_PageText.erase(at, tag.size());
    }
    // The page history is left as it is; DropPageFromHistory is separate.
    std::erase_if(m_Popups, [&](const PopupArea& area) { return area.pageId == pageId; });
    return RemoveItemsContaining(tag);
}

std::string CPlexaCtrl::StateText(int itemId) const {
    const ShownItem* shown = FindShown(itemId);
    // Empty both for an unknown item and for an item that has had no state text.
    return shown != nullptr ? shown->stateText : std::string{};
}

void CPlexaCtrl::SetKnownStateX(const std::string& name, float x) {
    m_KnownStates.SetX(name, x);
}

std::string CPlexaCtrl::PageText() const {
    return m_PageText;
}

void CPlexaCtrl::SetPageText(const std::string& text) {
    m_PageText = text;
}

int CPlexaCtrl::CurrentPageId() const {
    return m_CurrentPageId;
}

std::vector<int> CPlexaCtrl::PageHistory() const {
    return m_PageHistory;
}

void CPlexaCtrl::SetPageHistory(std::vector<int> history) {
    m_PageHistory = std::move(history);
}

bool CPlexaCtrl::DropNewestPage() {
    // An empty history is left alone and reported as false.
    if (m_PageHistory.empty()) {
        return false;
    }
    m_PageHistory.pop_back();
    return true;
}

void CPlexaCtrl::DropPageFromHistory(int pageId) {
    // Every occurrence of the page is removed, not just the newest.
    std::erase(m_PageHistory, pageId);
}

std::vector<int> CPlexaCtrl::PictureStripIds() const {
    return m_PictureStripIds;
}

controls::CPngSliderCtrl* CPlexaCtrl::PressedWidget() const {
    return WidgetFor(m_PressedWidget);
}

controls::CPngSliderCtrl* CPlexaCtrl::WidgetFor(controls::WidgetKey key) const {
    const ShownItem* shown = FindShown(key.id);
    // The key's load number must match the item's. After the page is reloaded, a key {id 5, load
    // 3} finds the item at load 4 and yields null.
    if (shown == nullptr || shown->load != key.load) {
        return nullptr;
    }
    return m_Container.Find(key.id);
}

controls::CPngSliderCtrl* CPlexaCtrl::WidgetOf(int itemId) const {
    // Unlike WidgetFor, there is no load check: this is whichever widget the container hosts under
    // the id now.
    return m_Container.Find(itemId);
}

// ---------------------------------------------------------------- item states

void CPlexaCtrl::ApplyItemStates(const std::vector<panel::ItemState>& states) {
    {
        // States are merged before the touch check below, so a state skipped for a touched control
        // is still replayed on the next page load.
        m_KnownStates.Merge(states);
        // Items by the names states use, so a burst of states does not scan the page per state.
        std::unordered_map<std::string_view, std::vector<std::size_t>> byName;
        // An item is listed under its label, and also under its name when that differs, so a state
        // naming either one reaches it.
        for (std::size_t i = 0; i < m_Items.size(); ++i) {
            const panel::WidgetItem& item = m_Items[i].item;
            byName[panel::ItemLabel(item)].push_back(i);
            if (item.name != panel::ItemLabel(item)) {
                byName[item.name].push_back(i);
            }
        }
        std::unordered_map<int, controls::CPngSliderCtrl*> widgets;
        for (controls::CPngSliderCtrl* w : m_Container.Widgets()) {
            // Keyed by hostedId, which is then looked up with each shown item's itemId.
            widgets.emplace(w->hostedId, w);
        }
        const std::uint64_t now = platform::TickMs();
        for (const panel::ItemState& state : states) {
            const auto found = byName.find(state.name);
            if (found == byName.end()) {
                continue;
            }
            for (std::size_t index : found->second) {
                ShownItem& shown = m_Items[index];
                const auto w = widgets.find(shown.item.itemId);
                // Items without a widget, and widgets touched within the hold-off, keep their
                // current value.
                if (w == widgets.end() || TouchedRecently(*w->second, now)) {
                    continue;
                }
                ApplyState(shown, *w->second, state, true);
            }
        }
    }
    PostRepaint();
}

void CPlexaCtrl::ApplyState(ShownItem& shown, controls::CPngSliderCtrl& widget,
                            const panel::ItemState& state, bool report) {
    const panel::StateOutcome outcome = panel::ApplyStateToWidget(widget, state);
    // A speak-text state only updates the item's speak text and posts its item id. It neither
    // changes stateText nor posts the outcome's code.
    if (outcome.speakText) {
        shown.item.speakText = state.text;
        if (report) {
            Post(kPanelSpeakText, shown.item.itemId);
        }
        return;
    }
    // An empty text leaves the previous state text in place.
    if (!state.text.empty()) {
        shown.stateText = state.text;
    }
    if (report && outcome.postCode != 0) {
        // The packed key includes the widget's load number.
        Post(outcome.postCode, controls::PackWidgetKey(widget.Key()));
    }
}

void CPlexaCtrl::ApplyKnownStates(std::size_t first) {
    if (m_KnownStates.empty()) {
        return;
    }
    for (std::size_t i = first; i < m_Items.size(); ++i) {
        ShownItem& shown = m_Items[i];
        controls::CPngSliderCtrl* w = m_Container.Find(shown.item.itemId);
        if (w == nullptr) {
            continue;
        }
        // Both names may have a state; they apply in the order they first arrived, as a burst
        // of states applies them.
        const panel::ItemState* byLabel = m_KnownStates.Find(panel::ItemLabel(shown.item));
        const panel::ItemState* byName = shown.item.name != panel::ItemLabel(shown.item)
                                             ? m_KnownStates.Find(shown.item.name)
                                             : nullptr;
        // Whichever of the two sits earlier in the store is applied first, so the later arrival
        // has the last word.
        if (byLabel != nullptr && byName != nullptr && byName < byLabel) {
            std::swap(byLabel, byName);
        }
        for (const panel::ItemState* state : {byLabel, byName}) {
            if (state != nullptr) {
                // Replayed with report false, so nothing is posted to the owner. Unlike
                // ApplyItemStates, no touch check is made here.
                ApplyState(shown, *w, *state, false);
            }
        }
    }
}

// ---------------------------------------------------------------- appearance

std::uint32_t CPlexaCtrl::BackgroundColor() const {
    // While a fixed colour is set, LoadPage stops taking page colours. Clearing the fixed colour
    // therefore shows the colour of the last page loaded before it was set.
    return m_FixedBackColor.value_or(m_BackColor);
}

void CPlexaCtrl::SetFixedBackgroundColor(std::optional<std::uint32_t> colorRef) {
    { m_FixedBackColor = colorRef; }
    PostRepaint();
}

void CPlexaCtrl::SetGrid(int spacingX, int spacingY, std::uint32_t colorRef) {
    {
        m_GridX = spacingX;
        m_GridY = spacingY;
        m_GridColor = colorRef;
    }
    PostRepaint();
}

void CPlexaCtrl::SetEditMode(bool on) {
    // A repeated call changes nothing and posts no repaint.
    if (m_EditMode == on) {
        return;
    }
    m_EditMode = on;
    if (!on) {
        m_Layers.CancelGesture();
    } else {
        // Presses held on widgets end before the editor takes the mouse.
        ReleaseAllTouches();
    }
    // The dirty rectangles gathered so far are taken and dropped, since the whole control is
    // repainted next.
    m_Layers.TakeDirtyRects();
    PostRepaint();
}

bool CPlexaCtrl::EditMode() const {
    return m_EditMode;
}

}  // namespace velmora::panel
