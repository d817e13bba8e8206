#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "schedule/CMyMonthCalCtrl.h"
#include "schedule/ScheduleCloseNotice.h"
#include "schedule/ScheduleModel.h"

namespace velmora::controls {
class CPngBtnCtrl;
class ControlContainer;
}  // namespace velmora::controls
namespace velmora::net {
class CommandChannel;
}
namespace velmora::winmsg {
class TimerTable;
}

namespace velmora::schedule {

// The "Scheduler" window: the server's timed tasks on the calendar, which fills it. Dragging a
// task edits the schedule; the whole schedule then goes back to the server (command 158), and a
// change in place is followed, once the changes stop for three seconds, by command 159.
//
// The main window makes it once, over its own client area, and hands it every schedule the
// server sends together with the connection. A schedule that was not read completely is shown
// but never sent back: its entries cannot be dragged and the title says why.
//
// The rows the calendar's entries point into are the ones the drag began on. A new schedule
// cancels a drag in progress, and a drop made after the server sent a newer schedule than the
// one shown (it is handed over on the main window's next timer pass) is not sent either: the
// freshness probe tells the window the newest generation the connection has received.
//
// Window thread only.
class CDoPushTimeSchedule : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 141;
    static constexpr const char* kCaption = "Scheduler";
    // Control ids and placeholders of the window's template.
    enum ControlId : int {
        kOk = 1,
        kCalendar = 1890,
        kWeekMonth = 1891,
        kReference = 1933,    // the template's whole area: every other placeholder scales by it
        kDayArea = 1934,      // the day cells
        kNavButton0 = 1935,   // 1935..1938: the calendar's buttons 0..3
        kTitleArea = 1939,    // the title
        kHeaderBand = 1940,   // the weekday names
        kTodayButton = 1941,  // the calendar's button 5
    };
    enum TimerId : int { kFrameTimer = 1, kCloseTimer = 2 };
    static constexpr int kFramePeriodMs = 700;

    struct Placeholder {
        int id;
        QRect rect;  // in the template's units, within kReference
    };
    // The template's placeholders (see the .cpp for the design).
    static const std::vector<Placeholder>& Template();
    static QRect TemplateRect(int id);
    // `placeholder` relative to `reference`, scaled by client / reference size.
    static QRect ScalePlaceholder(const QRect& placeholder, const QRect& reference,
                                  const QSize& client);

    explicit CDoPushTimeSchedule(QWidget* parent = nullptr);
    ~CDoPushTimeSchedule() override;

    // Not owned: the main window's connection, which outlives this window.
    void SetChannel(net::CommandChannel* channel) { m_Channel = channel; }
    // The newest schedule generation received (ServerCommands::ScheduleGeneration).
    void SetFreshness(std::function<std::uint64_t()> probe) { m_Freshness = std::move(probe); }
    // A schedule from the server replaces the rows and rebuilds the entries.
    void SetSchedule(std::vector<ScheduleRow> rows, bool complete, std::uint64_t generation);

    const std::vector<ScheduleRow>& Rows() const { return m_Rows; }
    bool Complete() const { return m_Complete; }
    CMyMonthCalCtrl& Calendar() { return *m_Calendar; }
    controls::CPngBtnCtrl* Button(int id) const;
    winmsg::TimerTable& Timers() { return *m_Timers; }
    // The delay before command 159; tests shorten it.
    void SetCloseDelayMs(std::uint64_t ms) { m_CloseNotice = ScheduleCloseNotice(ms); }

    // The calendar's notices and the window's timers.
    void OnCalendarNotice(const CalendarNotice& notice);
    void OnTimer(int id);
    // The "Week/Month" check box: ticked is month view.
    void SetMonthView(bool month);

protected:
    void customEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void RebuildEntries();
    void ApplyEdit(const CalendarNotice& notice);
    void Send(const std::string& message);
    std::string StandingNote() const;

    net::CommandChannel* m_Channel = nullptr;
    std::function<std::uint64_t()> m_Freshness;
    winmsg::TimerTable* m_Timers = nullptr;
    std::unique_ptr<controls::ControlContainer> m_Buttons;
    CMyMonthCalCtrl* m_Calendar = nullptr;  // a child, deleted with the window

    std::vector<ScheduleRow> m_Rows;
    bool m_Complete = true;
    std::uint64_t m_Generation = 0;
    ScheduleCloseNotice m_CloseNotice;
};

}  // namespace velmora::schedule
