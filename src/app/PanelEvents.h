#pragma once

#include <QRectF>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/WindowTimers.h"
#include "net/ControlValueRecord.h"
#include "panel/PanelModel.h"

namespace velmora {

namespace panel {
class CPlexaCtrl;
}  // namespace panel
namespace controls {
class CPngSliderCtrl;
}  // namespace controls

namespace net {
class CommandChannel;
}

// What the control events need of the main window beyond the panel control and the model.
class PanelEventsHost {
public:
    virtual ~PanelEventsHost() = default;

    virtual net::CommandChannel& Channel() = 0;
    virtual std::string FarName() const = 0;
    virtual void StartTimer(int id, int periodMs) = 0;
    virtual void KillTimer(int id) = 0;
    virtual void WakePanelRefresher() = 0;
    // Radio groups zero the stored states of the other members.
    virtual void ResetItemStateX(const std::string& name) = 0;
    // Tool windows that join later; they do nothing until then.
    virtual void HideKeyboard() {}
    virtual void OpenKeyboard(const panel::WidgetItem& /*item*/, int /*controlId*/) {}
    virtual void OpenDrawingTool(const panel::WidgetItem* /*item*/) {}
    // The right press on empty panel space (the window menu) and on a preset button.
    virtual void OnWindowMenu() {}
    virtual void OnPresetMenu(const panel::WidgetItem& /*item*/) {}
};

// The video the panel asked for (a text entry naming a file), read by the video timers.
struct VideoRequest {
    std::string source;
    QRectF rect;    // fractions of the panel control's client area
    int state = 0;  // 0 idle, 1 show and place, 2 stop and hide
};

// Turns what the operator does on the panel (the panel control's WM_PANELEVENT codes) into
// commands to the server and into page changes: presses send the control's value, page actions
// open and close pages and popups, radio groups fall back on release, values of faders and pads
// go to the panel refresher.
class PanelEvents {
public:
    PanelEvents(PanelEventsHost& host, panel::CPlexaCtrl& panel, const panel::PanelModel& model);

    // One WM_PANELEVENT; `lParam` is the widget's key (PackWidgetKey) for the widget codes.
    void OnPanelEvent(int code, std::intptr_t lParam);

    // timers::kReleasedValue: sends the value of the control released last.
    void OnReleasedValueTimer();

    // The value record waiting longest for the panel refresher, taken once. Each control has
    // at most one waiting, its latest value: two faders moved at once both reach the server.
    // While more wait, the refresher is woken again.
    std::optional<net::ControlValueRecord> TakeValueRecord();
    // Sends a record as the panel refresher does: command 129 with the station's name.
    void SendValueRecord(const net::ControlValueRecord& record);

    // Command 162's text for a preset button: "[PlexaId:0][BtnId:%d][BtnPreset:%s]", the preset
    // being "(sp:%s,%f)" of every fader of the page (name and value), in item order.
    std::string PresetText(int buttonId) const;

    int PendingPressId() const { return m_PendingPressId; }
    std::vector<int> ReshowIds() const { return m_ReshowIds; }
    VideoRequest Video() const;
    void SetVideoState(int state);
    // The requested source, emptied: the playback tick takes each request once.
    std::string TakeVideoSource();

private:
    void OnPress(controls::CPngSliderCtrl* widget);
    void OnRelease(controls::CPngSliderCtrl* widget);
    void OnValueChanged(controls::CPngSliderCtrl* widget);
    void OnPadMoved(controls::CPngSliderCtrl* widget);
    void OnTextEntry(controls::CPngSliderCtrl* widget);
    void OnDrawRequest(controls::CPngSliderCtrl* widget);
    void OnRightPress(std::intptr_t itemId);
    // `pressed` is a copy: the action may remove the pressed item itself.
    void RunPageAction(const panel::WidgetItem& pressed);
    void Hide(controls::CPngSliderCtrl* widget);
    net::ControlValueRecord RecordFor(const panel::WidgetItem& item, double value) const;
    // Puts a record in line for the refresher: in place of its control's waiting one, else
    // last. Under m_RecordMutex.
    void QueueRecordLocked(const net::ControlValueRecord& record);
    // The widget's item, when the widget still stands for one.
    std::optional<panel::WidgetItem> ItemOf(const controls::CPngSliderCtrl* widget) const;

    PanelEventsHost& m_Host;
    panel::CPlexaCtrl& m_Panel;
    const panel::PanelModel& m_Model;

    int m_PendingPressId = -1;
    std::vector<int> m_ReshowIds;

    // Shared with the panel refresher thread.
    mutable std::mutex m_RecordMutex;
    // The record written last: a pad move keeps its other fields, a value its second value.
    net::ControlValueRecord m_ValueRecord;
    std::vector<net::ControlValueRecord> m_WaitingRecords;  // oldest first

    mutable std::mutex m_VideoMutex;
    VideoRequest m_Video;
};

}  // namespace velmora
