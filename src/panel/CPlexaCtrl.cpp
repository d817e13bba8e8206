#include "panel/CPlexaCtrl.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QResizeEvent>
#include <QThread>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "app/PathMap.h"
#include "controls/PictureList.h"
#include "controls/PostedMessage.h"
#include "controls/TimerTable.h"
#include "controls/WidgetRenderer.h"
#include "net/TagText.h"
#include "net/Tick.h"
#include "panel/DragText.h"
#include "panel/ItemStateApply.h"
#include "panel/PageFont.h"
#include "panel/PanelGeometry.h"
#include "panel/PanelKinds.h"

namespace velmora {

namespace {

constexpr int kTimerArrowKeys = 1;
constexpr int kArrowRepeatMs = 200;
constexpr int kTimerButtonWatch = 3;
constexpr int kButtonWatchMs = 300;
// A state arriving this soon after the user touched a widget would undo what the hand does.
constexpr std::uint64_t kTouchHoldOffMs = 500;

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

bool IsArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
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

std::string SourceTextOf(const QObject* source) {
    if (source == nullptr) {
        return {};
    }
    const QVariant value = source->property(panel::kDragTextProperty);
    if (value.typeId() == QMetaType::QByteArray) {
        return value.toByteArray().toStdString();
    }
    // Protocol texts are 8-bit.
    return value.toString().toLatin1().toStdString();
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
        std::lock_guard lock(m_ItemLock);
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
    std::lock_guard lock(m_ItemLock);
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
    m_PressedWidget = nullptr;
    // From another thread the stop would arrive after any press made meanwhile; the watch
    // stops itself at its next tick when no press is left.
    if (QThread::currentThread() == thread()) {
        m_Timers->KillTimer(kTimerButtonWatch);
    }
}

void CPlexaCtrl::LoadPage(bool isPopup, bool reload, const panel::PanelPage& page) {
    {
        std::lock_guard lock(m_ItemLock);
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
        for (const panel::WidgetItem& item : page.items) {
            CreateItem(item, itemTag, !isPopup);
        }
        if (reload && !m_FixedBackColor) {
            m_BackColor = page.backColor;
        }
    }
    PostRepaint();
}

void CPlexaCtrl::CreateWidgetForItem(const panel::WidgetItem& item, const std::string& pageTag) {
    {
        std::lock_guard lock(m_ItemLock);
        CreateItem(item, pageTag, pageTag.find("[IsPop:1]") == std::string::npos);
    }
    PostRepaint();
}

bool CPlexaCtrl::CreateItem(const panel::WidgetItem& item, const std::string& pageTag,
                            bool withLayer) {
    if (FindShown(item.itemId) != nullptr) {
        return false;
    }
    const auto entry = panel::WidgetKindFor(item.itemKind);
    if (!entry) {
        // Kept for the owner (video frames are such items), but nothing to show or operate.
        m_Items.push_back(ShownItem{item, pageTag});
        return false;
    }
    {
        std::lock_guard widgetLock(m_Container.Lock());
        if (m_Container.Find(item.itemId) != nullptr) {
            return false;
        }
        CPngSliderCtrl* widget = m_Container.Acquire(item.itemId, entry->widgetKind);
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
    m_Items.push_back(ShownItem{item, pageTag});
    return true;
}

void CPlexaCtrl::ApplyItem(const panel::WidgetItem& item, bool notify) {
    {
        std::lock_guard lock(m_ItemLock);
        ApplyItemLocked(item, notify);
    }
    PostRepaint();
}

void CPlexaCtrl::PlaceWidget(const panel::WidgetItem& item, CPngSliderCtrl& widget) {
    const int width = m_Width;
    const int height = m_Height;
    panel::ItemPixels r;
    const int layer = m_Layers.FindLayer(item.itemId);
    if (layer >= 0) {
        m_Layers.SetLayerBounds(layer, BoundsOf(item));
        const LayerRect& s = m_Layers.Layers()[layer].screenRect;
        r = panel::ItemPixels{s.left, s.top, s.right, s.bottom};
    } else {
        r = panel::ItemPixelRect(item, width, height);
    }
    r.right = panel::CutRightEdge(r.right, width);
    widget.SetWidgetRect(r.left, r.top, r.right, r.bottom);
}

void CPlexaCtrl::ApplyItemLocked(const panel::WidgetItem& item, bool notify) {
    {
        std::lock_guard widgetLock(m_Container.Lock());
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
        switch (w->kind) {
            case 4:
                w->SetRange(0.0, 100.0, 0.1);
                break;
            case 5:
                w->SetRange(0.0, 100.0, 1.0);
                break;
            case 15:
            case 16:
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
        std::lock_guard lock(m_ItemLock);
        m_Layers.SetSize(m_Width, m_Height);
        std::lock_guard widgetLock(m_Container.Lock());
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
    std::lock_guard lock(m_ItemLock);
    std::vector<panel::WidgetItem> items;
    items.reserve(m_Items.size());
    for (const ShownItem& shown : m_Items) {
        items.push_back(shown.item);
    }
    return items;
}

std::optional<panel::WidgetItem> CPlexaCtrl::FindItem(int itemId) const {
    std::lock_guard lock(m_ItemLock);
    if (const ShownItem* shown = FindShown(itemId)) {
        return shown->item;
    }
    return std::nullopt;
}

bool CPlexaCtrl::UpdateItem(const panel::WidgetItem& item, bool notify) {
    {
        std::lock_guard lock(m_ItemLock);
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
        std::lock_guard lock(m_ItemLock);
        std::lock_guard widgetLock(m_Container.Lock());
        for (auto i = static_cast<std::ptrdiff_t>(m_Items.size()) - 1; i >= 0; --i) {
            const ShownItem& shown = m_Items[static_cast<std::size_t>(i)];
            if (shown.item.name.find(text) == std::string::npos &&
                shown.pageTag.find(text) == std::string::npos) {
                continue;
            }
            const int id = shown.item.itemId;
            if (CPngSliderCtrl* w = m_Container.Find(id)) {
                std::erase(m_PressedWidgets, w);
                if (m_PressedWidget == w) {
                    m_PressedWidget = nullptr;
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
        if (m_PressedWidgets.empty() && QThread::currentThread() == thread()) {
            m_Timers->KillTimer(kTimerButtonWatch);
        }
    }
    PostRepaint();
    return removed;
}

std::string CPlexaCtrl::PageText() const {
    std::lock_guard lock(m_ItemLock);
    return m_PageText;
}

void CPlexaCtrl::SetPageText(const std::string& text) {
    std::lock_guard lock(m_ItemLock);
    m_PageText = text;
}

int CPlexaCtrl::CurrentPageId() const {
    std::lock_guard lock(m_ItemLock);
    return m_CurrentPageId;
}

std::vector<int> CPlexaCtrl::PageHistory() const {
    std::lock_guard lock(m_ItemLock);
    return m_PageHistory;
}

void CPlexaCtrl::SetPageHistory(std::vector<int> history) {
    std::lock_guard lock(m_ItemLock);
    m_PageHistory = std::move(history);
}

bool CPlexaCtrl::DropNewestPage() {
    std::lock_guard lock(m_ItemLock);
    if (m_PageHistory.empty()) {
        return false;
    }
    m_PageHistory.pop_back();
    return true;
}

void CPlexaCtrl::DropPageFromHistory(int pageId) {
    std::lock_guard lock(m_ItemLock);
    std::erase(m_PageHistory, pageId);
}

std::vector<int> CPlexaCtrl::PictureStripIds() const {
    std::lock_guard lock(m_ItemLock);
    return m_PictureStripIds;
}

std::vector<RunningValue> CPlexaCtrl::RunningValues() const {
    std::lock_guard lock(m_ItemLock);
    return m_RunningValues;
}

void CPlexaCtrl::SetRunningValues(std::vector<RunningValue> values) {
    std::lock_guard lock(m_ItemLock);
    m_RunningValues = std::move(values);
}

CPngSliderCtrl* CPlexaCtrl::PressedWidget() const {
    std::lock_guard lock(m_ItemLock);
    return m_PressedWidget;
}

CPngSliderCtrl* CPlexaCtrl::WidgetOf(int itemId) const {
    return m_Container.Find(itemId);
}

// ---------------------------------------------------------------- item states

void CPlexaCtrl::ApplyItemStates(const std::vector<panel::ItemState>& states) {
    {
        std::lock_guard lock(m_ItemLock);
        std::lock_guard widgetLock(m_Container.Lock());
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
        const std::uint64_t now = TickMs();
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
                    Post(outcome.postCode, reinterpret_cast<std::intptr_t>(w->second));
                }
            }
        }
    }
    PostRepaint();
}

// ---------------------------------------------------------------- appearance

std::uint32_t CPlexaCtrl::BackgroundColor() const {
    std::lock_guard lock(m_ItemLock);
    return m_FixedBackColor.value_or(m_BackColor);
}

void CPlexaCtrl::SetFixedBackgroundColor(std::optional<std::uint32_t> colorRef) {
    {
        std::lock_guard lock(m_ItemLock);
        m_FixedBackColor = colorRef;
    }
    PostRepaint();
}

void CPlexaCtrl::SetGrid(int spacingX, int spacingY, std::uint32_t colorRef) {
    {
        std::lock_guard lock(m_ItemLock);
        m_GridX = spacingX;
        m_GridY = spacingY;
        m_GridColor = colorRef;
    }
    PostRepaint();
}

void CPlexaCtrl::SetEditMode(bool on) {
    {
        std::lock_guard lock(m_ItemLock);
        m_EditMode = on;
    }
    PostRepaint();
}

bool CPlexaCtrl::EditMode() const {
    std::lock_guard lock(m_ItemLock);
    return m_EditMode;
}

// ---------------------------------------------------------------- painting

void CPlexaCtrl::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    Render(painter, event->rect());
}

void CPlexaCtrl::SetTransparentBackground(bool on) {
    if (m_TransparentBackground.exchange(on) != on) {
        PostRepaint();
    }
}

void CPlexaCtrl::Render(QPainter& painter, const QRect& dirty) const {
    std::lock_guard lock(m_ItemLock);
    const int width = m_Width;
    const int height = m_Height;
    const QRect all(0, 0, width, height);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (m_TransparentBackground.load()) {
        // The background colour is the window's colour key: where the desktop composites,
        // the panel's background lets what lies behind the window show through.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(all, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else if (m_BackImage.isNull()) {
        painter.fillRect(all, ArgbColor(ColorRefToArgb(m_FixedBackColor.value_or(m_BackColor))));
    } else {
        if (m_BackScaled.size() != all.size()) {
            m_BackScaled =
                m_BackImage.scaled(all.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        painter.drawImage(0, 0, m_BackScaled);
    }
    if (m_GridX >= 11 && m_GridY >= 11) {
        painter.setPen(QPen(ArgbColor(ColorRefToArgb(m_GridColor)), 1.0));
        for (int x = m_GridX; x < width; x += m_GridX) {
            painter.drawLine(x, 0, x, height);
        }
        for (int y = m_GridY; y < height; y += m_GridY) {
            painter.drawLine(0, y, width, y);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_Container.Paint(painter, dirty);
    if (m_EditMode) {
        m_Layers.Paint(painter);
    }
    DrawDragLabel(painter);
    painter.restore();
}

void CPlexaCtrl::DrawDragLabel(QPainter& painter) const {
    if (m_DragHoverId < 0 || m_DragText.empty()) {
        return;
    }
    const ShownItem* shown = FindShown(m_DragHoverId);
    if (shown == nullptr) {
        return;
    }
    const panel::WidgetItem& item = shown->item;
    const std::string_view source = panel::DragSourceText(m_DragText);
    std::string text = panel::AssignedTextOf(source).value_or(std::string{});
    if (panel::IsTaskDragText(source)) {
        if (text.empty()) {
            text = net::GetTagText(source, "[Name:", "]");
        }
        text += " Task In";
    }
    const QString label = WidenText(text);
    const double cx = (item.left + item.right) / 2.0 * m_Width;
    const double cy = (item.top + item.bottom) / 2.0 * m_Height;
    const QFontMetricsF metrics(painter.font());
    const double w = metrics.horizontalAdvance(label) + 16.0;
    const double h = metrics.height() + 8.0;
    const double tip = h / 2.0;
    // A tag-shaped label: a box with a point on its left end.
    const QPolygonF shape({QPointF(-w / 2.0 - tip, 0.0), QPointF(-w / 2.0, -h / 2.0),
                           QPointF(w / 2.0, -h / 2.0), QPointF(w / 2.0, h / 2.0),
                           QPointF(-w / 2.0, h / 2.0)});
    painter.save();
    painter.translate(cx, cy);
    painter.rotate(item.rotation);
    painter.setPen(QPen(ArgbColor(0xFF969696), 1.0));
    painter.setBrush(ArgbColor(0xC8282828));
    painter.drawPolygon(shape);
    painter.setPen(ArgbColor(0xFFFFFFFF));
    painter.drawText(QRectF(-w / 2.0, -h / 2.0, w, h), Qt::AlignCenter, label);
    painter.restore();
}

void CPlexaCtrl::resizeEvent(QResizeEvent* event) {
    m_Width = event->size().width();
    m_Height = event->size().height();
    Relayout();
}

// ---------------------------------------------------------------- input

int CPlexaCtrl::ItemAt(const QPointF& pos) const {
    const int width = m_Width;
    const int height = m_Height;
    if (width <= 0 || height <= 0) {
        return -1;
    }
    const double fx = pos.x() / width;
    const double fy = pos.y() / height;
    // The last item is drawn on top.
    for (auto it = m_Items.rbegin(); it != m_Items.rend(); ++it) {
        const panel::WidgetItem& item = it->item;
        if (fx >= item.left && fx < item.right && fy >= item.top && fy < item.bottom) {
            return item.itemId;
        }
    }
    return -1;
}

bool CPlexaCtrl::ForwardMouse(int message, const QPointF& pos, Qt::MouseButtons buttons,
                              int delta) {
    HostedMessage msg;
    msg.message = static_cast<MouseMessage>(message);
    msg.x = static_cast<int>(std::floor(pos.x()));
    msg.y = static_cast<int>(std::floor(pos.y()));
    msg.leftDown = (buttons & Qt::LeftButton) != 0;
    msg.wheelDelta = delta;
    const bool repaint = m_Container.ProcessMouse(msg);
    if (repaint) {
        update();
    }
    return repaint;
}

void CPlexaCtrl::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const QPointF pos = event->position();
    const bool edit = EditMode();
    if (event->button() == Qt::LeftButton) {
        Post(kPanelLeftPress, 0);
        if (edit) {
            std::lock_guard lock(m_ItemLock);
            const auto mods = event->modifiers();
            m_Layers.OnLeftDown(static_cast<int>(pos.x()), static_cast<int>(pos.y()),
                                (mods & Qt::ControlModifier) != 0, (mods & Qt::ShiftModifier) != 0);
            update();
        } else {
            ForwardMouse(static_cast<int>(MouseMessage::kLeftDown), pos, event->buttons(), 0);
        }
    } else if (event->button() == Qt::RightButton) {
        if (edit) {
            std::lock_guard lock(m_ItemLock);
            m_Layers.OnRightDown(static_cast<int>(pos.x()), static_cast<int>(pos.y()));
        } else {
            int id = -1;
            {
                std::lock_guard lock(m_ItemLock);
                id = ItemAt(pos);
            }
            Post(kPanelRightPress, id);
        }
    }
}

void CPlexaCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (EditMode()) {
        std::lock_guard lock(m_ItemLock);
        if (m_Layers.OnMouseMove(static_cast<int>(pos.x()), static_cast<int>(pos.y()),
                                 (event->buttons() & Qt::LeftButton) != 0)) {
            update();
        }
        return;
    }
    ForwardMouse(static_cast<int>(MouseMessage::kMove), pos, event->buttons(), 0);
}

void CPlexaCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPointF pos = event->position();
    if (EditMode()) {
        std::lock_guard lock(m_ItemLock);
        if (m_Layers.OnLeftUp(static_cast<int>(pos.x()), static_cast<int>(pos.y()))) {
            update();
        }
        return;
    }
    ForwardMouse(static_cast<int>(MouseMessage::kLeftUp), pos, event->buttons(), 0);
}

void CPlexaCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !EditMode()) {
        ForwardMouse(static_cast<int>(MouseMessage::kLeftDoubleClick), event->position(),
                     event->buttons(), 0);
    }
}

void CPlexaCtrl::wheelEvent(QWheelEvent* event) {
    ForwardMouse(static_cast<int>(MouseMessage::kWheel), event->position(), event->buttons(),
                 event->angleDelta().y());
    Post(kPanelWheel, 0);
}

void CPlexaCtrl::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_HeldKeys.insert(key);
    {
        std::lock_guard lock(m_ItemLock);
        if (m_Layers.OnKeyDown(key, (event->modifiers() & Qt::ShiftModifier) != 0)) {
            update();
        }
    }
    m_Timers->SetTimer(kTimerArrowKeys, kArrowRepeatMs);
}

void CPlexaCtrl::keyReleaseEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat()) {
        m_HeldKeys.erase(event->key());
    }
}

// ---------------------------------------------------------------- timers

void CPlexaCtrl::SetLeftButtonProbe(std::function<bool()> probe) {
    m_LeftButtonDown = std::move(probe);
}

void CPlexaCtrl::FireTimer(int id) {
    m_Timers->Fire(id);
}

bool CPlexaCtrl::TimerRunning(int id) const {
    return m_Timers->IsRunning(id);
}

void CPlexaCtrl::OnTimer(int id) {
    if (id == kTimerArrowKeys) {
        const auto held = std::find_if(m_HeldKeys.begin(), m_HeldKeys.end(), IsArrowKey);
        if (held == m_HeldKeys.end()) {
            m_Timers->KillTimer(kTimerArrowKeys);
            setFocus(Qt::OtherFocusReason);
            return;
        }
        std::lock_guard lock(m_ItemLock);
        if (m_Layers.OnKeyDown(*held, false)) {
            update();
        }
        return;
    }
    if (id == kTimerButtonWatch) {
        std::lock_guard lock(m_ItemLock);
        if (m_PressedWidgets.empty()) {
            m_Timers->KillTimer(kTimerButtonWatch);
            return;
        }
        if (m_LeftButtonDown && m_LeftButtonDown()) {
            return;
        }
        m_Timers->KillTimer(kTimerButtonWatch);
        std::lock_guard widgetLock(m_Container.Lock());
        // Only presses whose release never arrived are reported here; each once.
        const std::vector<CPngSliderCtrl*> lost = std::move(m_PressedWidgets);
        m_PressedWidgets.clear();
        const std::vector<CPngSliderCtrl*> shown = m_Container.Widgets();
        for (CPngSliderCtrl* w : lost) {
            if (std::find(shown.begin(), shown.end(), w) == shown.end()) {
                continue;
            }
            if (!w->autoRepeat) {
                Post(kPanelRelease, reinterpret_cast<std::intptr_t>(w));
            }
            // End the widget's press too; the release it posts is not reported again.
            const PointF at = w->Interaction().pressPoint;
            w->OnLeftUp(at.x, at.y);
        }
        update();
    }
}

// ---------------------------------------------------------------- messages

void CPlexaCtrl::customEvent(QEvent* event) {
    const PostedMessage* msg = AsPostedMessage(event);
    if (msg == nullptr) {
        QWidget::customEvent(event);
        return;
    }
    switch (msg->id()) {
        case WM_PNGSLIDER_NOTIFY:
            OnWidgetNotify(static_cast<int>(msg->wParam()),
                           reinterpret_cast<CPngSliderCtrl*>(msg->lParam()));
            break;
        case WM_LAYER_NOTIFY:
            OnLayerNotify(static_cast<int>(msg->wParam()));
            break;
        case panel::kDragNotify:
            OnDragMessage(msg->wParam(), reinterpret_cast<QObject*>(msg->lParam()),
                          mapFromGlobal(QCursor::pos()));
            break;
        case WM_PNGBTN_MOUSE:
        default:
            break;
    }
}

void CPlexaCtrl::OnWidgetNotify(int code, CPngSliderCtrl* widget) {
    std::lock_guard lock(m_ItemLock);
    std::lock_guard widgetLock(m_Container.Lock());
    // A widget whose item went away while its message was queued reports nothing.
    const std::vector<CPngSliderCtrl*> shown = m_Container.Widgets();
    if (std::find(shown.begin(), shown.end(), widget) == shown.end()) {
        return;
    }
    const auto lParam = reinterpret_cast<std::intptr_t>(widget);
    const int kind = widget->kind;
    const bool autoRepeat = widget->autoRepeat;
    switch (code) {
        case kNotifyValueChanged:
            if (kind != 1 && !autoRepeat) {
                Post(kPanelValueChanged, lParam);
            }
            break;
        case kNotifyPress:
            if (kind != 2 && !autoRepeat) {
                Post(kPanelPress, lParam);
            }
            m_PressedWidget = widget;
            if (std::find(m_PressedWidgets.begin(), m_PressedWidgets.end(), widget) ==
                m_PressedWidgets.end()) {
                m_PressedWidgets.push_back(widget);
            }
            m_Timers->SetTimer(kTimerButtonWatch, kButtonWatchMs);
            if ((kind == 15 || kind == 16) &&
                std::find(m_PictureStripIds.begin(), m_PictureStripIds.end(), widget->hostedId) ==
                    m_PictureStripIds.end()) {
                m_PictureStripIds.push_back(widget->hostedId);
            }
            break;
        case kNotifyRelease: {
            // A toggle reports only its release; other widgets report a release of a press
            // still held (not one already reported lost, nor one of a page that went).
            const auto held = std::find(m_PressedWidgets.begin(), m_PressedWidgets.end(), widget);
            const bool pending = held != m_PressedWidgets.end();
            if (pending) {
                m_PressedWidgets.erase(held);
            }
            if ((pending || kind == 1) && !autoRepeat) {
                Post(kPanelRelease, lParam);
            }
            if (m_PressedWidgets.empty()) {
                m_Timers->KillTimer(kTimerButtonWatch);
            }
            break;
        }
        case kNotifyHover:
        case kNotifyWheelDone:
            update();
            break;
        default:
            break;
    }
}

void CPlexaCtrl::OnLayerNotify(int code) {
    const auto self = reinterpret_cast<std::intptr_t>(this);
    switch (code) {
        case kLayerRightPress:
            Post(kPanelLayerRightPress, self);
            break;
        case kLayerWheel:
            update();
            Post(kPanelWheel, self);
            break;
        case kLayerAligned:
        case kLayerMoved:
        case kLayerNudged: {
            {
                std::lock_guard lock(m_ItemLock);
                for (int index : m_Layers.Selection()) {
                    const SMovLyRect& layer = m_Layers.Layers()[index];
                    ShownItem* shown = FindShown(layer.pageId);
                    if (shown == nullptr) {
                        continue;
                    }
                    shown->item.top = layer.bounds.top;
                    shown->item.bottom = layer.bounds.bottom;
                    shown->item.left = layer.bounds.left;
                    shown->item.right = layer.bounds.right;
                    shown->item.rotation = layer.rotation;
                    ApplyItemLocked(shown->item, false);
                }
            }
            update();
            Post(code, self);
            break;
        }
        case kLayerPress:
        case 0x72B:
        case 0x72C:
        case 0x72D:
            Post(code, self);
            break;
        case kLayerRequest:
            Post(code, 0);
            break;
        default:
            break;
    }
}

void CPlexaCtrl::OnDragMessage(std::intptr_t wParam, QObject* source, const QPoint& pos) {
    const std::string sourceText = SourceTextOf(source);
    std::optional<int> assignedId;
    {
        std::lock_guard lock(m_ItemLock);
        const int id = ItemAt(pos);
        m_DragHoverId = id;
        m_DragText = id >= 0 && panel::IsAssignableDragText(sourceText)
                         ? panel::MakeDragText(id, sourceText)
                         : std::string{};
        if (wParam == 1) {
            if (!m_DragText.empty()) {
                const int itemId = panel::DragTextItemId(m_DragText);
                const auto assigned = panel::AssignedTextOf(panel::DragSourceText(m_DragText));
                ShownItem* shown = FindShown(itemId);
                if (shown != nullptr && assigned) {
                    shown->item.assignedText = *assigned;
                    ApplyItemLocked(shown->item, false);
                    assignedId = itemId;
                }
            }
            m_DragText.clear();
            m_DragHoverId = -1;
        }
    }
    update();
    if (assignedId) {
        Post(kPanelDragAssigned, *assignedId);
    }
}

std::string CPlexaCtrl::DragText() const {
    std::lock_guard lock(m_ItemLock);
    return m_DragText;
}

int CPlexaCtrl::DragHoverItem() const {
    std::lock_guard lock(m_ItemLock);
    return m_DragHoverId;
}

}  // namespace velmora
