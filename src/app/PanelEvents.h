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

class CPlexaCtrl;
class CPngSliderCtrl;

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
    PanelEvents(PanelEventsHost& host, CPlexaCtrl& panel, const panel::PanelModel& model);

    // One WM_PANELEVENT; `lParam` is the widget's key (PackWidgetKey) for the widget codes.
    void OnPanelEvent(int code, std::intptr_t lParam);

    // timers::kReleasedValue: sends the value of the control released last.
    void OnReleasedValueTimer();

    // The value record waiting for the panel refresher (id -1 when none), taken once.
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

private:
    void OnPress(CPngSliderCtrl* widget);
    void OnRelease(CPngSliderCtrl* widget);
    void OnValueChanged(CPngSliderCtrl* widget);
    void OnPadMoved(CPngSliderCtrl* widget);
    void OnTextEntry(CPngSliderCtrl* widget);
    void OnDrawRequest(CPngSliderCtrl* widget);
    void OnRightPress(std::intptr_t itemId);
    // `pressed` is a copy: the action may remove the pressed item itself.
    void RunPageAction(const panel::WidgetItem& pressed);
    void Hide(CPngSliderCtrl* widget);
    net::ControlValueRecord RecordFor(const panel::WidgetItem& item, double value) const;
    // The widget's item, when the widget still stands for one.
    std::optional<panel::WidgetItem> ItemOf(const CPngSliderCtrl* widget) const;

    PanelEventsHost& m_Host;
    CPlexaCtrl& m_Panel;
    const panel::PanelModel& m_Model;

    int m_PendingPressId = -1;
    std::vector<int> m_ReshowIds;

    // Shared with the panel refresher thread.
    mutable std::mutex m_RecordMutex;
    net::ControlValueRecord m_ValueRecord;

    mutable std::mutex m_VideoMutex;
    VideoRequest m_Video;
};

}  // namespace velmora
