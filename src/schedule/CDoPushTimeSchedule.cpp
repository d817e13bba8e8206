#include "schedule/CDoPushTimeSchedule.h"

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "controls/CPngBtnCtrl.h"
#include "controls/ControlContainer.h"
#include "net/CommandChannel.h"
#include "platform/Log.h"
#include "schedule/CalendarGrid.h"
#include "schedule/ScheduleEdit.h"
#include "schedule/ScheduleReport.h"
#include "winmsg/PostedMessage.h"
#include "winmsg/TimerTable.h"

namespace velmora::schedule {
namespace {

const QColor kBackground(89, 89, 89);
constexpr std::uint32_t kMovedFrame = 0xFFD24A;  // the entry just moved, until timer 1

// The template, in units of a 1000 x 600 window. The calendar takes the whole window; its areas
// and buttons follow the placeholders, scaled with the window:
//
//   [< Month 1935] [< Week 1936]   title 1939   [Week > 1937] [Month > 1938]
//   weekday names: header band 1940
//   day cells: day area 1934
//   [Today 1941] [Week/Month 1891]                              [OK 1]
//
// So the calendar's buttons 0..3 are "< Month", "< Week", "Week >", "Month >" at 1935..1938, its
// button 5 "Today" at 1941; its button 4, a week/month switch of its own, has no placeholder:
// in this window the "Week/Month" check box 1891 switches the view. Backward on the left,
// forward on the right, the title between them; the window's own controls on the bottom row,
// away from the navigation a finger uses most. Every target is 56 units high: 56 pixels at the
// smallest window the panel opens, about 9 mm on a 15-inch full-HD screen.
const std::vector<CDoPushTimeSchedule::Placeholder>& Placeholders() {
    using P = CDoPushTimeSchedule;
    static const std::vector<P::Placeholder> kPlaceholders = {
        {P::kReference, QRect(0, 0, 1000, 600)},      {P::kCalendar, QRect(0, 0, 1000, 600)},
        {P::kNavButton0, QRect(8, 8, 130, 56)},       {P::kNavButton0 + 1, QRect(146, 8, 130, 56)},
        {P::kTitleArea, QRect(284, 4, 432, 64)},      {P::kNavButton0 + 2, QRect(724, 8, 130, 56)},
        {P::kNavButton0 + 3, QRect(862, 8, 130, 56)}, {P::kHeaderBand, QRect(8, 72, 984, 28)},
        {P::kDayArea, QRect(8, 100, 984, 428)},       {P::kTodayButton, QRect(8, 536, 130, 56)},
        {P::kWeekMonth, QRect(146, 536, 180, 56)},    {P::kOk, QRect(862, 536, 130, 56)},
    };
    return kPlaceholders;
}

void StyleButton(controls::CPngBtnCtrl* button) {
    button->SetStateColors(0xFF4A4A4A, 0xFF2E6FB0, 0xFF5C5C5C);
    button->SetBorderColor(0xFF9A9A9A);
}

}  // namespace

const std::vector<CDoPushTimeSchedule::Placeholder>& CDoPushTimeSchedule::Template() {
    return Placeholders();
}

QRect CDoPushTimeSchedule::TemplateRect(int id) {
    for (const Placeholder& p : Placeholders()) {
        if (p.id == id) {
            return p.rect;
        }
    }
    return {};
}

QRect CDoPushTimeSchedule::ScalePlaceholder(const QRect& placeholder, const QRect& reference,
                                            const QSize& client) {
    if (reference.width() <= 0 || reference.height() <= 0) {
        return {};
    }
    const double sx = static_cast<double>(client.width()) / reference.width();
    const double sy = static_cast<double>(client.height()) / reference.height();
    // Edges are scaled, not sizes, so neighbours that touch in the template still touch.
    const auto x = [&](int v) { return static_cast<int>((v - reference.left()) * sx + 0.5); };
    const auto y = [&](int v) { return static_cast<int>((v - reference.top()) * sy + 0.5); };
    const int left = x(placeholder.left());
    const int top = y(placeholder.top());
    const int right = x(placeholder.left() + placeholder.width());
    const int bottom = y(placeholder.top() + placeholder.height());
    return QRect(left, top, right - left, bottom - top);
}

CDoPushTimeSchedule::CDoPushTimeSchedule(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QString::fromLatin1(kCaption));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBackground);
    setPalette(palette);

    m_Calendar = new CMyMonthCalCtrl(this);
    connect(m_Calendar, &CMyMonthCalCtrl::Notify, this, &CDoPushTimeSchedule::OnCalendarNotice);
    m_Calendar->SetView(CalendarView::Week);
    m_Calendar->ShowDate(CMyMonthCalCtrl::LocalToday());

    m_Buttons = std::make_unique<controls::ControlContainer>(this);
    StyleButton(m_Buttons->Add(kOk, "OK", {}));
    StyleButton(m_Buttons->Add(kWeekMonth, "Week/Month", {}));

    m_Timers = new winmsg::TimerTable(this, [this](int id) { OnTimer(id); });
    m_Timers->SetTimer(kFrameTimer, kFramePeriodMs);
    if (parent != nullptr) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    Layout();
}

CDoPushTimeSchedule::~CDoPushTimeSchedule() = default;

controls::CPngBtnCtrl* CDoPushTimeSchedule::Button(int id) const {
    return m_Buttons->Find(id);
}

void CDoPushTimeSchedule::Layout() {
    const QRect reference = TemplateRect(kReference);
    const QSize client = size();
    const auto place = [&](int id) {
        return ScalePlaceholder(TemplateRect(id), reference, client);
    };
    m_Calendar->setGeometry(rect());
    for (int i = 0; i < 4; ++i) {
        m_Calendar->SetButtonRect(i, place(kNavButton0 + i));
    }
    m_Calendar->SetButtonRect(CMyMonthCalCtrl::kViewSwitch, {});
    m_Calendar->SetButtonRect(CMyMonthCalCtrl::kToday, place(kTodayButton));
    m_Calendar->SetAreaRect(CMyMonthCalCtrl::Area::Days, place(kDayArea));
    m_Calendar->SetAreaRect(CMyMonthCalCtrl::Area::Header, place(kHeaderBand));
    m_Calendar->SetAreaRect(CMyMonthCalCtrl::Area::Title, place(kTitleArea));
    for (int id : {kOk, kWeekMonth}) {
        if (controls::CPngBtnCtrl* button = Button(id)) {
            button->setGeometry(place(id));
            button->raise();
        }
    }
}

void CDoPushTimeSchedule::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

bool CDoPushTimeSchedule::eventFilter(QObject* watched, QEvent* event) {
    // Over the main window's client area, whatever size it takes.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

std::string CDoPushTimeSchedule::StandingNote() const {
    if (!m_Complete) {
        return "Schedule read incompletely: shown only, not editable";
    }
    return {};
}

void CDoPushTimeSchedule::SetSchedule(std::vector<ScheduleRow> rows, bool complete,
                                      std::uint64_t generation) {
    const bool cancelled = m_Calendar->CancelDrag();
    m_Rows = std::move(rows);
    m_Complete = complete;
    m_Generation = generation;
    m_Calendar->SetDragEnabled(m_Complete);
    RebuildEntries();
    m_Calendar->SetNote(cancelled && m_Complete ? "New schedule from the server: drag cancelled"
                                                : StandingNote());
    if (cancelled) {
        platform::LogWarning("schedule", "a new schedule arrived during a drag; drag cancelled");
    }
}

void CDoPushTimeSchedule::RebuildEntries() {
    m_Calendar->SetEntries(BuildCellEntries(m_Rows, m_Calendar->Dates()));
}

void CDoPushTimeSchedule::SetMonthView(bool month) {
    if (controls::CPngBtnCtrl* box = Button(kWeekMonth)) {
        box->SetLatched(month);
    }
    m_Calendar->SetView(month ? CalendarView::Month : CalendarView::Week);
    m_Calendar->update();
}

void CDoPushTimeSchedule::OnCalendarNotice(const CalendarNotice& notice) {
    switch (notice.code) {
        case CalendarNotice::kEntriesWanted:
            RebuildEntries();
            break;
        case CalendarNotice::kEntryDropped:
        case CalendarNotice::kTimeChangedInPlace:
            ApplyEdit(notice);
            break;
        default:
            break;
    }
}

void CDoPushTimeSchedule::ApplyEdit(const CalendarNotice& notice) {
    const bool drop = notice.code == CalendarNotice::kEntryDropped;
    if (m_Freshness && m_Freshness() != m_Generation) {
        // The server's newest schedule is on its way to this window: the drag's row and item
        // index were taken from an older one, and sending it whole would undo the server's.
        platform::LogWarning("schedule", "drop over an outdated schedule; not sent");
        m_Calendar->SetNote("New schedule from the server: drag cancelled");
        m_Calendar->ClearDropCell();
        return;
    }
    const ScheduleEdit edit =
        EditFromNotice(drop ? EditSource::Drop : EditSource::InPlace, notice.cell, notice.row,
                       notice.item, notice.minutes, m_Calendar->Dates());
    const EditOutcome outcome = ApplyScheduleEdit(m_Rows, m_Complete, edit);
    if (!outcome.reportLine.empty()) {
        AppendToReportFile({outcome.reportLine});
    }
    if (outcome.send) {
        Send(ComposeScheduleEditCommand(m_Rows));
    }
    if (outcome.armClose) {
        m_CloseNotice.Arm();
        m_Timers->SetTimer(kCloseTimer, static_cast<int>(m_CloseNotice.RemainingMs()));
    }
    if (drop) {
        m_Calendar->ClearDropCell();
    }
    if (outcome.changed) {
        RebuildEntries();
        m_Calendar->SetNote(StandingNote());
        // The moved entry lights up where it landed, until timer 1 puts its frame back.
        if (edit.date) {
            const int cell = CellOf(m_Calendar->Dates(), *edit.date);
            const auto& entries = m_Calendar->Entries();
            if (cell >= 0) {
                const auto& here = entries[static_cast<std::size_t>(cell)];
                for (std::size_t i = 0; i < here.size(); ++i) {
                    if (here[i].row == edit.row && here[i].item == edit.item) {
                        m_Calendar->SetFrameColour(cell, static_cast<int>(i), kMovedFrame);
                    }
                }
            }
        }
    }
}

void CDoPushTimeSchedule::Send(const std::string& message) {
    if (m_Channel == nullptr || !m_Channel->Transmit(message)) {
        platform::LogWarning("schedule", "edited schedule not sent: no connection");
    }
}

void CDoPushTimeSchedule::OnTimer(int id) {
    switch (id) {
        case kFrameTimer:
            m_Calendar->ResetFrameColours();
            m_Calendar->RefreshToday();
            break;
        case kCloseTimer:
            if (m_CloseNotice.TakeDue()) {
                m_Timers->KillTimer(kCloseTimer);
                const std::string closed = ComposeScheduleClosedCommand();
                if (m_Channel == nullptr || !m_Channel->SendText(closed)) {
                    platform::LogWarning("schedule", "command 159 not sent: no connection");
                }
            } else if (m_CloseNotice.Armed()) {
                m_Timers->SetTimer(kCloseTimer, static_cast<int>(m_CloseNotice.RemainingMs()));
            } else {
                m_Timers->KillTimer(kCloseTimer);
            }
            break;
        default:
            break;
    }
}

void CDoPushTimeSchedule::customEvent(QEvent* event) {
    const winmsg::PostedMessage* message = winmsg::AsPostedMessage(event);
    if (message == nullptr) {
        QWidget::customEvent(event);
        return;
    }
    if (message->id() != controls::pngbtn::WM_COMMAND) {
        return;
    }
    switch (static_cast<int>(message->wParam() & 0xFFFF)) {
        case kOk:
            // The window is kept: the next schedule shows it again.
            m_Calendar->CancelDrag();
            hide();
            break;
        case kWeekMonth: {
            const controls::CPngBtnCtrl* box = Button(kWeekMonth);
            SetMonthView(box != nullptr && !box->Latched());
            break;
        }
        default:
            break;
    }
}

}  // namespace velmora::schedule
