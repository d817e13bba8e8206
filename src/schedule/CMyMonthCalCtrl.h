#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "schedule/CalendarGrid.h"

namespace velmora::controls {
class CPngBtnCtrl;
class ControlContainer;
}  // namespace velmora::controls

namespace velmora::schedule {

// What the calendar tells its owner (the system's message 0x24D1; `code` is its wParam).
struct CalendarNotice {
    enum Code : int {
        kEntryDropped = 514,         // an entry was dropped on a cell (cell -1: on none)
        kEntriesWanted = 9426,       // the shown cells changed: the owner sets their entries
        kTimeChangedInPlace = 9428,  // an entry was moved to another time on its own cell
    };
    static constexpr std::uint32_t kMessageId = 0x24D1;

    int code = kEntriesWanted;
    int cell = -1;  // the drop cell, 0..41 (for a change in place, the entry's own cell)
    int row = -1;   // the dragged entry's task
    int item = -1;
    int minutes = 0;  // the new start, minutes of the day
};

// The week/month calendar of the scheduler window: 42 day cells (the 6-week grid of a month,
// Sunday first), each with the entries its owner gives it; navigation buttons; a title; and
// dragging an entry to another cell and time. Month view shows all 42 cells; week view shows the
// 7 cells of one grid week as columns over a 24-hour time axis.
//
// Its owner places its inner areas (SetAreaRect, SetButtonRect) and answers its notices:
// kEntriesWanted by SetEntries, a drop by editing the schedule and ClearDropCell. A drag in
// progress ends without a notice when the entries are replaced, since the row and item index it
// carries may then name another task. Window thread only.
class CMyMonthCalCtrl : public QWidget {
    Q_OBJECT
public:
    // The calendar's buttons, by the index its owner places them with.
    enum Button : int {
        kPrevMonth = 0,
        kPrevWeek = 1,
        kNextWeek = 2,
        kNextMonth = 3,
        kViewSwitch = 4,  // shown only when its owner gives it a rectangle
        kToday = 5,
    };
    static constexpr int kButtonCount = 6;
    enum class Area { Days, Header, Title };
    // A press that moves this far (pixels) starts a drag; less is a touch that stays put.
    static constexpr int kDragThreshold = 10;
    static constexpr std::uint32_t kHighlightFrame = 0xFFFFFF;

    explicit CMyMonthCalCtrl(QWidget* parent = nullptr);
    ~CMyMonthCalCtrl() override;

    // Layout, in the calendar's pixels. An empty button rectangle hides the button.
    void SetButtonRect(int index, const QRect& rect);
    void SetAreaRect(Area area, const QRect& rect);
    QRect AreaRect(Area area) const;
    controls::CPngBtnCtrl* ButtonAt(int index) const;

    // What is shown. Each change that moves the cells asks the owner for entries.
    void SetView(CalendarView view);
    CalendarView View() const { return m_View; }
    // Shows the month of `date` (month view) or the grid week that holds it (week view).
    void ShowDate(const CellDate& date);
    const CellDate& Anchor() const { return m_Anchor; }
    const CellDates& Dates() const { return m_Dates; }
    // 0-based row of the grid that week view shows.
    int ShownWeek() const;
    // The operator's buttons.
    void Navigate(int button);
    // Today's cell is highlighted; the "Today" button goes to it. Today is the local date
    // unless a source is set (tests); RefreshToday reads it again (the owner's timer 1, so the
    // highlight moves at midnight).
    void SetTodaySource(std::function<CellDate()> source);
    void RefreshToday();
    const CellDate& Today() const { return m_Today; }
    static CellDate LocalToday();

    // The title as drawn: "%s" or "%s\nWeek:%d", and the owner's note below it when set.
    QString Title() const;
    void SetNote(const std::string& note);
    const std::string& Note() const { return m_Note; }

    // The entries of the 42 cells; cancels a drag in progress.
    void SetEntries(CellEntries entries);
    const CellEntries& Entries() const { return m_Entries; }
    // A calendar whose entries cannot be dragged shows them only.
    void SetDragEnabled(bool enabled);
    bool DragEnabled() const { return m_DragEnabled; }
    bool Dragging() const { return m_Drag.has_value() && m_Drag->moving; }
    // Ends a press or drag without a notice. True when one was in progress.
    bool CancelDrag();
    // The cell of the last drop, -1 once the owner has handled it.
    int DropCell() const { return m_DropCell; }
    void ClearDropCell() { m_DropCell = -1; }

    // Timer 1 of the owner: every entry's frame back to kEntryFrameColour. True when one had
    // another colour (then the calendar repaints).
    bool ResetFrameColours();
    void SetFrameColour(int cell, int index, std::uint32_t colour);

    // Geometry and hit tests, in the calendar's pixels.
    QRect CellRect(int cell) const;  // empty for a cell the view does not show
    int CellAt(const QPoint& point) const;
    QRect EntryRect(int cell, int index) const;     // empty when not drawn
    std::vector<QRect> EntryRects(int cell) const;  // every entry of the cell, in one pass
    // The entry under `point`: cell and index.
    std::optional<std::pair<int, int>> EntryAt(const QPoint& point) const;
    // The time a drop of `entry` picks when the entry's top edge is at `top` (week view: see
    // WeekViewDropMinutes; month view: the entry's own time).
    int DropMinutesAt(const QPoint& top, const CalendarEntry& entry) const;

signals:
    void Notify(const velmora::schedule::CalendarNotice& notice);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    struct Drag {
        int cell = -1;
        int index = -1;
        CalendarEntry entry;
        QPoint pressPoint;
        QPoint point;
        int grabOffset = 0;  // from the entry's top edge to the finger: the entry keeps it
        bool moving = false;
    };

    void Reload();
    QRect DayArea() const;
    int GutterWidth() const;
    int EntryHeight() const;
    int MonthEntrySlots(int cell) const;
    void PaintTitle(QPainter& painter) const;
    void PaintHeader(QPainter& painter) const;
    void PaintMonth(QPainter& painter) const;
    void PaintWeek(QPainter& painter) const;
    void PaintEntry(QPainter& painter, const QRect& rect, const CalendarEntry& entry,
                    bool source) const;
    void PaintDrag(QPainter& painter) const;

    std::unique_ptr<controls::ControlContainer> m_Buttons;
    std::array<QRect, 3> m_Areas{};
    CalendarView m_View = CalendarView::Week;
    CellDate m_Anchor;
    CellDate m_Today;
    std::function<CellDate()> m_TodaySource;
    CellDates m_Dates{};
    CellEntries m_Entries;
    std::string m_Note;
    bool m_DragEnabled = true;
    std::optional<Drag> m_Drag;
    int m_DropCell = -1;
};

}  // namespace velmora::schedule
