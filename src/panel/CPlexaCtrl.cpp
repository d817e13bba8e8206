#include "panel/CPlexaCtrl.h"

#include <QGuiApplication>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "controls/PictureList.h"
#include "controls/WidgetRenderer.h"
#include "net/TagText.h"
#include "panel/DragText.h"
#include "panel/ItemStateApply.h"
#include "panel/PageFont.h"
#include "panel/PanelGeometry.h"
#include "panel/PanelKinds.h"
#include "panel/PlexaTimers.h"
#include "platform/PathMap.h"
#include "platform/Tick.h"
#include "winmsg/PostedMessage.h"
#include "winmsg/TimerTable.h"

namespace velmora {

namespace {

std::string PageTag(int pageId) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "[PageId:%d]", pageId);
    return buffer;
}

std::string ItemPageTag(int pageId, bool isPopup) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "[PageId:%d][IsPop:%d]", pageId, isPopup ? 1 : 0);
    return buffer;
}

bool TouchedRecently(const CPngSliderCtrl& widget, std::uint64_t now) {
    const SliderInteraction& input = widget.Interaction();
    for (const auto& stamp : {input.lastPressTime, input.lastDragTime, input.lastReleaseTime}) {
        if (stamp && (*stamp > now || now - *stamp < kTouchHoldOffMs)) {
            return true;
        }
    }
    return false;
}

LayerBounds BoundsOf(const panel::WidgetItem& item) {
    return LayerBounds{item.top, item.bottom, item.left, item.right};
}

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
    setFocusPolicy(Qt::StrongFocus);
    if (dialog != nullptr) {
        setFont(dialog->font());
    }
    m_Layers.SetNotifyTarget(this);
    m_Layers.SetName("Plexa");
    m_Timers = new TimerTable(this, [this](int id) { OnTimer(id); });
    m_LeftButtonDown = [] { return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0; };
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
    PostMessageTo(m_Owner, WM_PANELEVENT, code, lParam);
}

void CPlexaCtrl::PostRepaint() {
    // One repaint per burst of states, whichever thread they come from.
    if (m_RepaintPosted.exchange(true)) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_RepaintPosted = false;
            update();
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------- PanelView

void CPlexaCtrl::DestroyWidgets() {
    {
        ForgetPress();
        m_Container.ReleaseAll();
        m_Items.clear();
        m_Layers.Clear();
        m_DragText.clear();
        m_DragHoverId = -1;
    }
    PostRepaint();
}

void CPlexaCtrl::ClearPageCaption() {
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
    m_PressedWidget = WidgetKey{};
    m_Timers->KillTimer(panel::kTimerButtonWatch);
}

void CPlexaCtrl::LoadPage(bool isPopup, bool reload, const panel::PanelPage& page) {
    {
        const std::string tag = PageTag(page.pageId);
        if (!reload && m_PageText == tag) {
            return;
        }
        m_PageFont = page.font;
        if (isPopup) {
            if (m_PageText.find(tag) == std::string::npos) {
                m_PageText += tag;
            }
        } else {
            m_PageText = tag;
            // A release still on its way belongs to the page that goes.
            ForgetPress();
            m_Items.clear();
            m_Layers.Clear();
            m_Container.ReleaseAll();
            m_DragText.clear();
            m_DragHoverId = -1;
            m_CurrentPageId = page.pageId;
            m_PageHistory.push_back(page.pageId);
            m_BackImage =
                page.backgroundImage.empty()
                    ? QImage()
                    : QImage(QString::fromStdString(PathMap::ToNative(page.backgroundImage)));
        }
        const std::string itemTag = ItemPageTag(page.pageId, isPopup);
        const std::uint32_t load = ++m_LoadCount;
        for (const panel::WidgetItem& item : page.items) {
            CreateWidgetForItem(item, itemTag, !isPopup, load);
        }
        if (reload && !m_FixedBackColor) {
            m_BackColor = page.backColor;
        }
    }
    PostRepaint();
}

bool CPlexaCtrl::CreateWidgetForItem(const panel::WidgetItem& item, const std::string& pageTag,
                                     bool withLayer, std::uint32_t load) {
    if (FindShown(item.itemId) != nullptr) {
        return false;
    }
    const auto entry = panel::WidgetKindFor(panel::KindOf(item));
    if (!entry) {
        // Kept for the owner (video frames are such items), but nothing to show or operate.
        m_Items.push_back(ShownItem{item, pageTag, load});
        return false;
    }
    {
        if (m_Container.Find(item.itemId) != nullptr) {
            return false;
        }
        CPngSliderCtrl* widget = m_Container.Acquire(item.itemId, KindCode(entry->widgetKind));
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
    if (withLayer) {
        const int index = m_Layers.AddLayer(panel::ItemLabel(item), item.left, item.top, 0);
        if (SMovLyRect* layer = m_Layers.Layer(index)) {
            layer->pageId = item.itemId;
            layer->rotation = item.rotation;
        }
        m_Layers.SetLayerBounds(index, BoundsOf(item));
    }
    ApplyItemLocked(item, false);
    m_Items.push_back(ShownItem{item, pageTag, load});
    return true;
}

void CPlexaCtrl::ApplyItem(const panel::WidgetItem& item, bool notify) {
    { ApplyItemLocked(item, notify); }
    PostRepaint();
}

void CPlexaCtrl::PlaceWidget(const panel::WidgetItem& item, CPngSliderCtrl& widget) {
    // The layer's rectangle when the item has one (the editor may have moved it), else the
    // item's own; both are pixels of this control.
    panel::ItemPixels r;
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
        CPngSliderCtrl* w = m_Container.Find(item.itemId);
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
        w->captionColor = ColorRefToArgb(item.textColor);
        w->rotation = item.rotation;
        if (item.imagesOn != 0) {
            w->stateImages = {item.imageFile1, item.imageFile2, item.imageFile3};
        } else {
            w->stateImages = {};
        }
        w->subRangeStart = item.subRangeStart;
        w->subRangeEnd = item.subRangeEnd;
        w->faceStyle = item.faceStyle;
        w->thumbStyle = item.thumbStyle;
        switch (w->Kind()) {
            case WidgetKind::Knob:
                w->SetRange(0.0, 100.0, 0.1);
                break;
            case WidgetKind::Label:
                w->SetRange(0.0, 100.0, 1.0);
                break;
            case WidgetKind::PictureStrip:
            case WidgetKind::FlatPictureStrip:
                w->SetRange(0.0, 1.0, 0.1);
                w->pictureList = ParsePictureSet(item.pictureSet, w->kind);
                break;
            default:
                break;
        }
        PlaceWidget(item, *w);
    }
    if (notify) {
        Post(kPanelItemApplied, reinterpret_cast<std::intptr_t>(this));
    }
}

void CPlexaCtrl::Relayout() {
    {
        m_Layers.SetSize(m_Width, m_Height);
        for (const ShownItem& shown : m_Items) {
            if (CPngSliderCtrl* w = m_Container.Find(shown.item.itemId)) {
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
        shown->item = item;
        ApplyItemLocked(item, notify);
    }
    PostRepaint();
    return true;
}

std::vector<int> CPlexaCtrl::RemoveItemsContaining(const std::string& text) {
    std::vector<int> removed;
    {
        for (auto i = static_cast<std::ptrdiff_t>(m_Items.size()) - 1; i >= 0; --i) {
            const ShownItem& shown = m_Items[static_cast<std::size_t>(i)];
            if (shown.item.name.find(text) == std::string::npos &&
                shown.pageTag.find(text) == std::string::npos) {
                continue;
            }
            const int id = shown.item.itemId;
            if (CPngSliderCtrl* w = m_Container.Find(id)) {
                std::erase(m_PressedWidgets, w->Key());
                if (m_PressedWidget == w->Key()) {
                    m_PressedWidget = WidgetKey{};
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
        if (m_PressedWidgets.empty()) {
            m_Timers->KillTimer(panel::kTimerButtonWatch);
        }
    }
    PostRepaint();
    return removed;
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
    if (m_PageHistory.empty()) {
        return false;
    }
    m_PageHistory.pop_back();
    return true;
}

void CPlexaCtrl::DropPageFromHistory(int pageId) {
    std::erase(m_PageHistory, pageId);
}

std::vector<int> CPlexaCtrl::PictureStripIds() const {
    return m_PictureStripIds;
}

CPngSliderCtrl* CPlexaCtrl::PressedWidget() const {
    return WidgetFor(m_PressedWidget);
}

CPngSliderCtrl* CPlexaCtrl::WidgetFor(WidgetKey key) const {
    const ShownItem* shown = FindShown(key.id);
    if (shown == nullptr || shown->load != key.load) {
        return nullptr;
    }
    return m_Container.Find(key.id);
}

CPngSliderCtrl* CPlexaCtrl::WidgetOf(int itemId) const {
    return m_Container.Find(itemId);
}

// ---------------------------------------------------------------- item states

void CPlexaCtrl::ApplyItemStates(const std::vector<panel::ItemState>& states) {
    {
        // Items by the names states use, so a burst of states does not scan the page per state.
        std::unordered_map<std::string_view, std::vector<std::size_t>> byName;
        for (std::size_t i = 0; i < m_Items.size(); ++i) {
            const panel::WidgetItem& item = m_Items[i].item;
            byName[panel::ItemLabel(item)].push_back(i);
            if (item.name != panel::ItemLabel(item)) {
                byName[item.name].push_back(i);
            }
        }
        std::unordered_map<int, CPngSliderCtrl*> widgets;
        for (CPngSliderCtrl* w : m_Container.Widgets()) {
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
                if (w == widgets.end() || TouchedRecently(*w->second, now)) {
                    continue;
                }
                const panel::StateOutcome outcome = panel::ApplyStateToWidget(*w->second, state);
                if (outcome.speakText) {
                    shown.item.speakText = state.text;
                    Post(kPanelSpeakText, shown.item.itemId);
                } else if (outcome.postCode != 0) {
                    Post(outcome.postCode, PackWidgetKey(w->second->Key()));
                }
            }
        }
    }
    PostRepaint();
}

// ---------------------------------------------------------------- appearance

std::uint32_t CPlexaCtrl::BackgroundColor() const {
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
    { m_EditMode = on; }
    PostRepaint();
}

bool CPlexaCtrl::EditMode() const {
    return m_EditMode;
}

}  // namespace velmora
