/*
 * Turns panel control events into server commands, page changes and requests for the tool windows,
 * the video and the panel refresher. OnPanelEvent resolves a widget from its key and dispatches to
 * one handler per code. Presses and timed releases send value records directly through the host's
 * channel, while fader and pad changes go into a queue that the refresher drains with
 * TakeValueRecord. m_RecordMutex guards the last and waiting records, and m_VideoMutex guards the
 * video request. Widgets hidden by text entries and drawing requests are remembered and shown
 * again at the next page action.
 */
#include "app/PanelEvents.h"

#include <algorithm>
#include <utility>

#include "controls/CPngSliderCtrl.h"
#include "net/CommandNumbers.h"
#include "net/CommandText.h"
#include "net/TagText.h"
#include "net/WireTexts.h"
#include "panel/CPlexaCtrl.h"
#include "panel/PageFrames.h"

namespace velmora {
namespace {

// A polar pad moved (posted by pads of their own, not by the panel control's table).
constexpr int kPadMoved = 7;

// Plain substring test; an empty `what` always matches.
bool Has(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
}

// Pad coordinates are held to 0–100: -5 becomes 0 and 130 becomes 100.
double Clamp100(double v) {
    return std::clamp(v, 0.0, 100.0);
}

}  // namespace

PanelEvents::PanelEvents(PanelEventsHost& host, panel::CPlexaCtrl& panel,
                         const panel::PanelModel& model)
    : m_Host(host), m_Panel(panel), m_Model(model) {
    // Every field is -1 until the first record is queued. Before then a value change carries y =
    // -1, and a pad move, which copies this record, carries pageId -1.
    m_ValueRecord.itemId = -1;
    m_ValueRecord.value = -1.0f;
    m_ValueRecord.y = -1.0f;
    m_ValueRecord.pageId = -1;
}

void PanelEvents::OnPanelEvent(int code, std::intptr_t lParam) {
    // Widget codes name the widget by its key: a press that loaded another page must not have
    // its queued release credited to the widget object that now serves the new page.
    controls::CPngSliderCtrl* widget = nullptr;
    // Only widget codes are resolved, and a key that no longer names a widget drops the event.
    // Left and right presses keep lParam as it came; the right press reads it as an item id.
    switch (code) {
        case panel::kPanelPress:
        case panel::kPanelRelease:
        case panel::kPanelValueChanged:
        case kPadMoved:
        case panel::kPanelTextState:
        case panel::kPanelPictureState:
            widget = m_Panel.WidgetFor(controls::UnpackWidgetKey(lParam));
            if (widget == nullptr) {
                return;
            }
            break;
        default:
            break;
    }
    switch (code) {
        case panel::kPanelPress:
            OnPress(widget);
            break;
        case panel::kPanelRelease:
            OnRelease(widget);
            break;
        case panel::kPanelValueChanged:
            OnValueChanged(widget);
            break;
        case kPadMoved:
            OnPadMoved(widget);
            break;
        case panel::kPanelLeftPress:
            m_Host.HideKeyboard();
            break;
        case panel::kPanelTextState:  // a text entry finished
            OnTextEntry(widget);
            break;
        case panel::kPanelPictureState:  // a control asks for the drawing tool
            OnDrawRequest(widget);
            break;
        case panel::kPanelRightPress:
            OnRightPress(lParam);
            break;
        default:
            break;
    }
}

std::optional<panel::WidgetItem> PanelEvents::ItemOf(const controls::CPngSliderCtrl* widget) const {
    if (widget == nullptr) {
        return std::nullopt;
    }
    const int id = widget->hostedId;
    if (id < 0) {
        return std::nullopt;
    }
    return m_Panel.FindItem(id);
}

net::ControlValueRecord PanelEvents::RecordFor(const panel::WidgetItem& item, double value) const {
    net::ControlValueRecord record;
    record.value = static_cast<float>(value);
    record.itemId = item.itemId;
    record.pageId = m_Panel.CurrentPageId();
    record.label = panel::ItemLabel(item);
    record.name = panel::ItemName(item);
    return record;
}

void PanelEvents::SendValueRecord(const net::ControlValueRecord& record) {
    const auto bytes = record.ToBytes();
    net::SendBinaryCommand(m_Host.Channel(), net::cmd::kControlValue,
                           net::wire::ControlValueHead(m_Host.FarName()), bytes.data(),
                           bytes.size());
}

void PanelEvents::OnPress(controls::CPngSliderCtrl* widget) {
    if (widget == nullptr) {
        return;
    }
    const controls::WidgetKind kind = widget->Kind();
    const bool autoRepeat = widget->autoRepeat;
    // Any press outside a text entry closes the on-screen keyboard; only push buttons without
    // auto-repeat go on to send a value or run an action.
    if (kind != controls::WidgetKind::TextEntry) {
        m_Host.HideKeyboard();
    }
    if (kind != controls::WidgetKind::PushButton || autoRepeat) {
        return;
    }
    // A copy: the page action below may remove the pressed item and its widget.
    const std::optional<panel::WidgetItem> item = ItemOf(widget);
    if (!item) {
        return;
    }
    const std::string actionText = panel::ActionText(*item);
    // Text-entry items open the keyboard instead of sending. Other items that have an action are
    // zeroed and unlit first, so their record carries 0; without an action the button's current
    // value is sent.
    if (panel::KindOf(*item) == panel::ItemKind::TextEntry) {
        m_Host.OpenKeyboard(*item, item->itemId);
    } else {
        if (!actionText.empty()) {
            widget->SetValue(0.0);
            widget->fadeLevel = 0.0;
        }
        SendValueRecord(RecordFor(*item, widget->Value()));
    }
    // The action runs after the send, so the press's record goes out before the -1 records sent
    // for any page it opens.
    if (!actionText.empty()) {
        RunPageAction(*item);
    }
}

void PanelEvents::RunPageAction(const panel::WidgetItem& pressed) {
    const std::string& actionText = panel::ActionText(pressed);
    // Widgets hidden by earlier text entries or drawing requests are shown again and forgotten,
    // whatever the action turns out to do.
    for (int id : m_ReshowIds) {
        if (controls::CPngSliderCtrl* hidden = m_Panel.WidgetOf(id)) {
            hidden->visible = true;
        }
    }
    m_ReshowIds.clear();

    // A toggle-back item only goes back when there is a page to return to; with fewer than two
    // pages in history it falls through to the open and close tags.
    if (panel::ToggleBack(pressed) && m_Panel.PageHistory().size() >= 2) {
        m_Panel.DropNewestPage();
        m_Panel.Invalidate();
        return;
    }

    struct Opening {
        panel::PanelPage page;
        std::optional<panel::PageFrame> frame;
    };
    std::vector<Opening> toOpen;
    {
        bool closed = false;
        // Every page whose close tag appears in the action text is closed; closable pages also
        // leave the history.
        for (const panel::PanelPage& page : m_Model.pages) {
            if (!Has(actionText, net::wire::PageCloseTag(page.pageId))) {
                continue;
            }
            if (panel::PageType(page) == panel::kClosablePage) {
                m_Panel.DropPageFromHistory(page.pageId);
            }
            // The page's tag leaves the page text with its items, so that it opens again.
            m_Panel.ClosePage(page.pageId);
            closed = true;
        }
        if (closed) {
            m_Panel.Invalidate();
        }

        // The current page is looked up once, after the closes, and every popup below is placed
        // against it.
        const panel::PanelPage* current = nullptr;
        for (const panel::PanelPage& page : m_Model.pages) {
            if (page.pageId == m_Panel.CurrentPageId()) {
                current = &page;
                break;
            }
        }
        // Openings are only collected here and loaded afterwards, so every one is decided against
        // the same current page.
        for (const panel::PanelPage& page : m_Model.pages) {
            if (!Has(actionText, net::wire::PageOpenTag(page.pageId))) {
                continue;
            }
            Opening opening{page, std::nullopt};
            // A popup is mapped only when the current page was found; otherwise it opens with no
            // frame.
            if (panel::PageType(page) == panel::kPopupPage && current != nullptr) {
                // Into the first frame that names the popup: mapping into each in turn would
                // stack the transforms.
                for (const panel::PageFrame& frame : panel::PageFrames(*current)) {
                    if (Has(frame.text, net::wire::PageTag(page.pageId))) {
                        panel::MapPageIntoFrame(opening.page, frame);
                        opening.frame = frame;
                        break;
                    }
                }
            }
            toOpen.push_back(std::move(opening));
        }
    }
    // Each opened page sends its own -1 record for the pressed item, so an action that opens two
    // pages sends two.
    for (const Opening& opening : toOpen) {
        SetVideoState(2);
        SendValueRecord(RecordFor(pressed, -1.0));
        m_Panel.LoadPage(panel::PageType(opening.page) == panel::kPopupPage, false, opening.page,
                         opening.frame);
    }
    if (!toOpen.empty()) {
        m_Panel.Invalidate();
    }
}

void PanelEvents::OnRelease(controls::CPngSliderCtrl* widget) {
    if (widget == nullptr) {
        return;
    }
    const controls::WidgetKind kind = widget->Kind();
    const std::optional<panel::WidgetItem> item = ItemOf(widget);
    // Pads send through OnValueChanged and OnPadMoved, so a release sends nothing for them; an
    // item that is gone is ignored as well.
    if (kind == controls::WidgetKind::PolarPad || !item) {
        return;
    }
    const int group = panel::Group(*item);
    // Groups 1 to 9 act as radio groups: releasing one member clears every other member's value,
    // light, stored state and known state, and the timed send is skipped.
    if (group >= 1 && group <= 9) {
        for (const panel::WidgetItem& other : m_Panel.Items()) {
            if (other.itemId == item->itemId || panel::Group(other) != group) {
                continue;
            }
            if (controls::CPngSliderCtrl* member = m_Panel.WidgetOf(other.itemId)) {
                member->SetValue(0.0);
                member->fadeLevel = 0.0;
            }
            m_Host.ResetItemStateX(other.name);
            m_Panel.SetKnownStateX(other.name, 0.0f);
        }
        // The chosen member stays lit; what is sent for it is unchanged.
        widget->fadeLevel = 1.0;
        m_Panel.Invalidate();
        return;
    }
    // Group 10 items and faders send nothing on release; faders send through OnValueChanged.
    if (group == 10 || kind == controls::WidgetKind::Fader) {
        return;
    }
    // Only one release waits at a time, so a second release within the 100 ms replaces the first
    // id and only the later item is sent. The timer reads the widget's value when it fires, which
    // for a push button is the 0 set below.
    m_PendingPressId = item->itemId;
    m_Host.StartTimer(timers::kReleasedValue, 100);
    if (kind == controls::WidgetKind::PushButton) {
        widget->SetValue(0.0);
    }
}

void PanelEvents::OnReleasedValueTimer() {
    // The timer is killed first, and exchanging the id for -1 makes any further firing send
    // nothing.
    m_Host.KillTimer(timers::kReleasedValue);
    const int id = std::exchange(m_PendingPressId, -1);
    if (id < 0) {
        return;
    }
    // The item is looked up again by id because the page may have changed since the release; if
    // the widget is gone, 0 is sent.
    const std::optional<panel::WidgetItem> item = m_Panel.FindItem(id);
    if (!item) {
        return;
    }
    double value = 0.0;
    if (const controls::CPngSliderCtrl* widget = m_Panel.WidgetOf(id)) {
        value = widget->Value();
    }
    SendValueRecord(RecordFor(*item, value));
}

void PanelEvents::OnValueChanged(controls::CPngSliderCtrl* widget) {
    const std::optional<panel::WidgetItem> item = ItemOf(widget);
    if (!item) {
        return;
    }
    // The record starts from the item's id, page, label and name; only value and y are filled
    // below.
    net::ControlValueRecord record = RecordFor(*item, 0.0);
    {
        // A pad's axes are swapped and inverted on 0–100: padY 30 gives value 70, and padX 120
        // clamps to 100 and gives y 0.
        if (widget->Kind() == controls::WidgetKind::PolarPad) {
            record.value = static_cast<float>(100.0 - Clamp100(widget->padY));
            record.y = static_cast<float>(100.0 - Clamp100(widget->padX));
        } else {
            record.value = static_cast<float>(widget->Value());
            // Other controls keep the y of the record written last.
            std::lock_guard recordLock(m_RecordMutex);
            record.y = m_ValueRecord.y;
        }
    }
    {
        std::lock_guard lock(m_RecordMutex);
        QueueRecordLocked(record);
    }
    m_Host.WakePanelRefresher();
}

void PanelEvents::OnPadMoved(controls::CPngSliderCtrl* widget) {
    const std::optional<panel::WidgetItem> item = ItemOf(widget);
    if (!item) {
        return;
    }
    if (widget->Kind() != controls::WidgetKind::PolarPad) {
        return;
    }
    // The record is copied and queued under a single lock, so another thread cannot change
    // m_ValueRecord between the copy and the queue.
    std::lock_guard recordLock(m_RecordMutex);
    net::ControlValueRecord record = m_ValueRecord;
    record.itemId = item->itemId;
    record.value = static_cast<float>(widget->padX);
    record.y = static_cast<float>(widget->padY);
    QueueRecordLocked(record);
}

// Example: A moved to 10, B to 20, then A to 30 leaves [A 30, B 20] waiting, with A keeping its
// place but carrying its latest value.
void PanelEvents::QueueRecordLocked(const net::ControlValueRecord& record) {
    m_ValueRecord = record;
    const auto waiting =
        std::find_if(m_WaitingRecords.begin(), m_WaitingRecords.end(),
                     [&](const net::ControlValueRecord& r) { return r.itemId == record.itemId; });
    if (waiting != m_WaitingRecords.end()) {
        *waiting = record;
    } else {
        m_WaitingRecords.push_back(record);
    }
}

std::optional<net::ControlValueRecord> PanelEvents::TakeValueRecord() {
    std::optional<net::ControlValueRecord> record;
    bool more = false;
    {
        std::lock_guard lock(m_RecordMutex);
        if (m_WaitingRecords.empty()) {
            return std::nullopt;
        }
        record = m_WaitingRecords.front();
        m_WaitingRecords.erase(m_WaitingRecords.begin());
        more = !m_WaitingRecords.empty();
    }
    // The wake happens after the lock is released; an empty queue returns nothing and wakes no
    // one.
    if (more) {
        m_Host.WakePanelRefresher();
    }
    return record;
}

// Widgets with a negative item id stay hidden, because only ids are kept for reshowing.
void PanelEvents::Hide(controls::CPngSliderCtrl* widget) {
    widget->visible = false;
    if (widget->hostedId >= 0) {
        m_ReshowIds.push_back(widget->hostedId);
    }
}

void PanelEvents::OnTextEntry(controls::CPngSliderCtrl* widget) {
    if (widget == nullptr) {
        return;
    }
    // The widget shows the decoded text; the order is read from the text the state brought.
    std::string source = widget->hostedId >= 0 ? m_Panel.StateText(widget->hostedId) : "";
    if (source.empty()) {
        source = widget->caption;
    }
    std::string text = net::GetTagText(source, "S_Text-", "-E_Text)");
    const std::size_t dot = text.find('.');
    // A dot after the first character marks a file. The widget hides, and when it still has an
    // item, the text up to any ':(loop:' marker becomes the video source and the item's corners
    // become its rect: 'a.mp4:(loop:1)' gives source 'a.mp4'.
    if (dot != std::string::npos && dot >= 1) {
        const std::optional<panel::WidgetItem> item = ItemOf(widget);
        Hide(widget);
        if (item) {
            const std::size_t loop = text.find(":(loop:");
            if (loop != std::string::npos && loop >= 1) {
                text.resize(loop);
            }
            std::lock_guard lock(m_VideoMutex);
            m_Video.source = text;
            m_Video.rect =
                QRectF(QPointF(item->left, item->top), QPointF(item->right, item->bottom));
        }
        m_Panel.Invalidate();
    }
    // Only the exact text 'draw' starts the drawing tool timer; it has no dot, so it never hides
    // the widget.
    if (text == "draw") {
        m_Host.StartTimer(timers::kDrawingTool, 100);
    }
}

void PanelEvents::OnDrawRequest(controls::CPngSliderCtrl* widget) {
    if (widget == nullptr) {
        return;
    }
    // The item is read before hiding, and the tool gets a pointer to this local copy, which is
    // valid only during the call.
    const std::optional<panel::WidgetItem> item = ItemOf(widget);
    Hide(widget);
    m_Panel.Invalidate();
    if (item) {
        m_Host.OpenDrawingTool(&*item);
    }
}

void PanelEvents::OnRightPress(std::intptr_t itemId) {
    // Here lParam is an item id, checked to fit an int. A negative or oversized value, or an
    // unknown id, counts as empty space and opens the window menu; known items other than preset
    // buttons get nothing.
    const std::optional<panel::WidgetItem> item = itemId >= 0 && itemId <= 0x7FFFFFFF
                                                      ? m_Panel.FindItem(static_cast<int>(itemId))
                                                      : std::nullopt;
    if (!item) {
        m_Host.OnWindowMenu();
        return;
    }
    if (panel::KindOf(*item) == panel::ItemKind::PresetButton) {
        m_Host.OnPresetMenu(*item);
    }
}

std::string PanelEvents::PresetText(int buttonId) const {
    std::string preset;
    // The items are copied, and only fader items whose widget exists add an entry, in item order.
    const std::vector<panel::WidgetItem> items = m_Panel.Items();
    for (const panel::WidgetItem& item : items) {
        const controls::CPngSliderCtrl* widget =
            panel::KindOf(item) == panel::ItemKind::Fader ? m_Panel.WidgetOf(item.itemId) : nullptr;
        if (widget == nullptr) {
            continue;
        }
        preset += net::wire::PresetEntry(item.name, widget->Value());
    }
    return net::wire::PresetText(0, buttonId, preset);
}

VideoRequest PanelEvents::Video() const {
    // Each video accessor holds m_VideoMutex, so a reader on another thread gets a consistent
    // copy.
    std::lock_guard lock(m_VideoMutex);
    return m_Video;
}

void PanelEvents::SetVideoState(int state) {
    std::lock_guard lock(m_VideoMutex);
    m_Video.state = state;
}

std::string PanelEvents::TakeVideoSource() {
    std::lock_guard lock(m_VideoMutex);
    // Exchanging leaves the source empty, so a second take before the next text entry returns an
    // empty string.
    return std::exchange(m_Video.source, {});
}

}  // namespace velmora
