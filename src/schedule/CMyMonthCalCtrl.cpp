/*
 * Shows a 42-cell day grid either as six week rows (month view) or as one row of seven columns
 * over a 24-hour axis (week view), paints the entries its owner supplies, and turns a left-button
 * press, move and release into a notice. Painting and hit tests share one geometry chain, DayArea
 * to CellRect to EntryRects, so what is drawn is what a click finds. m_Anchor picks the grid dates
 * and the shown week, m_Entries is indexed by cell, and m_Drag lives from press to release.
 * Changes that move the cells call Reload, and the owner is expected to answer with SetEntries.
 * Button clicks arrive as posted command messages that customEvent turns into Navigate.
 */
#include "schedule/CMyMonthCalCtrl.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <ctime>

#include "controls/CPngBtnCtrl.h"
#include "controls/ControlContainer.h"
#include "platform/LocalTime.h"
#include "winmsg/PostedMessage.h"

namespace velmora::schedule {
namespace {

// The calendar's own colours: a dark stage-side look whatever the desktop's theme.
const QColor kBackground(89, 89, 89);
// Cell faces: in-month, other-month and today, chosen per cell in PaintMonth; the today face also
// fills a week-view column.
const QColor kCellFace(0x4A, 0x4A, 0x4A);
const QColor kOtherMonthFace(0x40, 0x40, 0x40);
const QColor kTodayFace(0x2F, 0x53, 0x75);
// Marks today's number and frame, the note line, the drop-target outline and the dragged ghost's
// frame and label.
const QColor kAccent(0xFF, 0xD2, 0x4A);
const QColor kGridLine(0x36, 0x36, 0x36);
const QColor kText(0xF2, 0xF2, 0xF2);
const QColor kDimText(0xA8, 0xA8, 0xA8);
// Dark text, drawn over entry faces that take each task's colour.
const QColor kEntryText(0x12, 0x12, 0x12);

// customEvent subtracts this again from the low 16 bits of the command's wParam, so button index 5
// has id 105.
constexpr int kButtonIdBase = 100;  // control id of button index i: kButtonIdBase + i

// Indexed by the Button enum, so the captions stay in its order.
const char* const kButtonCaptions[CMyMonthCalCtrl::kButtonCount] = {
    "< Month", "< Week", "Week >", "Month >", "Week/Month", "Today"};

// Unpacks 0xRRGGBB and ignores the top byte; for example 0x102030 gives (16, 32, 48).
QColor Rgb(std::uint32_t rgb) {
    return QColor(static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

// The size is floored at 8 pixels so text in very small areas stays readable; PixelFont(5) gives
// an 8-pixel font.
QFont PixelFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(std::max(pixels, 8));
    font.setBold(bold);
    return font;
}

// The caption is decoded from the local 8-bit encoding, while the other strings here go through
// fromStdString as UTF-8.
QString EntryLabel(const CalendarEntry& entry) {
    // An override's time is marked, so the operator sees this day differs from the task's rule.
    return QString::fromStdString(FormatMinutes(entry.minutes)) +
           (entry.overridden ? QStringLiteral("* ") : QStringLiteral(" ")) +
           QString::fromLocal8Bit(entry.caption.c_str());
}

}  // namespace

// The opaque-paint attribute holds because paintEvent fills the whole widget first; mouse tracking
// delivers moves with no button held, which the hover highlight needs.
CMyMonthCalCtrl::CMyMonthCalCtrl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // Buttons start hidden and appear only once SetButtonRect gives them a non-empty rectangle.
    m_Buttons = std::make_unique<controls::ControlContainer>(this);
    for (int i = 0; i < kButtonCount; ++i) {
        controls::CPngBtnCtrl* button = m_Buttons->Add(kButtonIdBase + i, kButtonCaptions[i], {});
        button->SetStateColors(0xFF4A4A4A, 0xFF2E6FB0, 0xFF5C5C5C);
        button->SetBorderColor(0xFF9A9A9A);
        button->hide();
    }
    // The grid is built from the anchor's month before any SetEntries, so cell indices already
    // name dates.
    m_Today = LocalToday();
    m_Anchor = m_Today;
    m_Dates = GridDates(m_Anchor.year, m_Anchor.month);
}

CMyMonthCalCtrl::~CMyMonthCalCtrl() = default;

// tm counts years from 1900 and months from 0, so tm_mon 0 becomes month 1.
CellDate CMyMonthCalCtrl::LocalToday() {
    const std::tm local = platform::LocalTime(std::time(nullptr));
    return CellDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// An index outside the buttons is ignored; visibility follows the rectangle, so an empty one hides
// the button.
void CMyMonthCalCtrl::SetButtonRect(int index, const QRect& rect) {
    controls::CPngBtnCtrl* button = ButtonAt(index);
    if (button == nullptr) {
        return;
    }
    button->setGeometry(rect);
    button->setVisible(!rect.isEmpty());
}

// Out-of-range indices return null without looking in the container.
controls::CPngBtnCtrl* CMyMonthCalCtrl::ButtonAt(int index) const {
    return index >= 0 && index < kButtonCount ? m_Buttons->Find(kButtonIdBase + index) : nullptr;
}

// Area's enumerators index the three-slot array directly; the repaint is needed because cell and
// entry rectangles derive from these areas.
void CMyMonthCalCtrl::SetAreaRect(Area area, const QRect& rect) {
    m_Areas[static_cast<std::size_t>(area)] = rect;
    update();
}

QRect CMyMonthCalCtrl::AreaRect(Area area) const {
    return m_Areas[static_cast<std::size_t>(area)];
}

// Setting the same view is a no-op, so no needless kEntriesWanted is sent; a drag is cancelled
// first because the cell rectangles change under it.
void CMyMonthCalCtrl::SetView(CalendarView view) {
    if (m_View == view) {
        return;
    }
    CancelDrag();
    m_View = view;
    Reload();
}

// Invalid dates are ignored. The grid is rebuilt from the date's month in both views, since week
// view shows one row of that grid.
void CMyMonthCalCtrl::ShowDate(const CellDate& date) {
    if (!IsValidDate(date)) {
        return;
    }
    CancelDrag();
    m_Anchor = date;
    m_Dates = GridDates(date.year, date.month);
    Reload();
}

// The anchor's row in the grid; 0 when the anchor is not in the grid.
int CMyMonthCalCtrl::ShownWeek() const {
    const int cell = CellOf(m_Dates, m_Anchor);
    return cell < 0 ? 0 : WeekOfCell(cell);
}

// Week steps move the anchor by seven days; when that crosses into another month, ShowDate
// rebuilds the grid around the new month. Unknown indices, including ids of other buttons arriving
// through customEvent, fall into the default case and do nothing.
void CMyMonthCalCtrl::Navigate(int button) {
    switch (button) {
        case kPrevMonth:
            ShowDate(AddMonths(m_Anchor, -1));
            break;
        case kNextMonth:
            ShowDate(AddMonths(m_Anchor, 1));
            break;
        case kPrevWeek:
            ShowDate(AddDays(m_Anchor, -kDaysPerWeek));
            break;
        case kNextWeek:
            ShowDate(AddDays(m_Anchor, kDaysPerWeek));
            break;
        case kViewSwitch:
            // Switching views keeps the anchor, so the week shown is the one that holds it.
            SetView(m_View == CalendarView::Week ? CalendarView::Month : CalendarView::Week);
            break;
        case kToday:
            ShowDate(m_Today);
            break;
        default:
            break;
    }
}

// Reads the new source at once, so the highlight follows it without waiting for the owner's timer.
void CMyMonthCalCtrl::SetTodaySource(std::function<CellDate()> source) {
    m_TodaySource = std::move(source);
    RefreshToday();
}

// An invalid date from the source keeps the previous today. Only a repaint follows, not Reload,
// because the cells' dates do not change.
void CMyMonthCalCtrl::RefreshToday() {
    const CellDate today = m_TodaySource ? m_TodaySource() : LocalToday();
    if (IsValidDate(today) && today != m_Today) {
        m_Today = today;
        update();
    }
}

// Uses the same CalendarTitle call as PaintTitle, but here the note becomes a plain second line.
QString CMyMonthCalCtrl::Title() const {
    QString title =
        QString::fromStdString(CalendarTitle(m_View, m_Anchor.year, m_Anchor.month, ShownWeek()));
    if (!m_Note.empty()) {
        title += QLatin1Char('\n') + QString::fromStdString(m_Note);
    }
    return title;
}

// Repaints only when the text actually changes.
void CMyMonthCalCtrl::SetNote(const std::string& note) {
    if (note != m_Note) {
        m_Note = note;
        update();
    }
}

// The repaint shows the new grid dates at once, even before the entries arrive.
void CMyMonthCalCtrl::Reload() {
    // The owner answers at once with SetEntries; until then the cells keep what they had.
    CalendarNotice notice;
    notice.code = CalendarNotice::kEntriesWanted;
    emit Notify(notice);
    update();
}

// The drag is cancelled before the swap because its cell and index refer to the old list.
void CMyMonthCalCtrl::SetEntries(CellEntries entries) {
    CancelDrag();
    m_Entries = std::move(entries);
    update();
}

// Disabling also ends a press in progress; enabling starts nothing.
void CMyMonthCalCtrl::SetDragEnabled(bool enabled) {
    if (!enabled) {
        CancelDrag();
    }
    m_DragEnabled = enabled;
}

// Clears the grab cursor as well, so a cancelled drag leaves no hand cursor behind.
bool CMyMonthCalCtrl::CancelDrag() {
    if (!m_Drag) {
        return false;
    }
    m_Drag.reset();
    unsetCursor();
    update();
    return true;
}

// Touches every cell, including those the current view does not show, and repaints only when at
// least one frame changed.
bool CMyMonthCalCtrl::ResetFrameColours() {
    bool changed = false;
    for (std::vector<CalendarEntry>& cell : m_Entries) {
        for (CalendarEntry& entry : cell) {
            if (entry.frameColour != kEntryFrameColour) {
                entry.frameColour = kEntryFrameColour;
                changed = true;
            }
        }
    }
    if (changed) {
        update();
    }
    return changed;
}

// Out-of-range cells and indices are ignored. Only the entry's own area, grown by 2 pixels to
// cover a 2-pixel frame, is repainted.
void CMyMonthCalCtrl::SetFrameColour(int cell, int index, std::uint32_t colour) {
    if (cell < 0 || cell >= kCellCount) {
        return;
    }
    std::vector<CalendarEntry>& entries = m_Entries[static_cast<std::size_t>(cell)];
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) {
        return;
    }
    CalendarEntry& entry = entries[static_cast<std::size_t>(index)];
    if (entry.frameColour != colour) {
        entry.frameColour = colour;
        update(EntryRect(cell, index).adjusted(-2, -2, 2, 2));
    }
}

// ---- geometry

QRect CMyMonthCalCtrl::DayArea() const {
    // Until the owner places the Days area, the whole widget serves as the day area.
    const QRect days = AreaRect(Area::Days);
    return days.isEmpty() ? rect() : days;
}

// A sixteenth of the width, clamped to 44..72: 800 pixels give 50, while 1600 would give 100 and
// is held at 72.
int CMyMonthCalCtrl::GutterWidth() const {
    return m_View == CalendarView::Week ? std::clamp(DayArea().width() / 16, 44, 72) : 0;
}

// Month view: a quarter of a row, clamped to 16..30; 600 pixels give 600/6/4 = 25. Week view: a
// 24th of the height, so 480 pixels give 20.
int CMyMonthCalCtrl::EntryHeight() const {
    const QRect days = DayArea();
    if (m_View == CalendarView::Month) {
        return std::clamp(days.height() / kWeekCount / 4, 16, 30);
    }
    return std::clamp(days.height() / 24, 16, 30);
}

// Column edges come from cumulative integer division, so seven columns tile the width with no gap;
// at width 700 column 3 spans 300..399. The right edge is right-1 because QRect corners are
// inclusive. Week view shows only the shown row, at full height; other cells return an empty
// rectangle.
QRect CMyMonthCalCtrl::CellRect(int cell) const {
    if (cell < 0 || cell >= kCellCount) {
        return {};
    }
    const QRect days = DayArea();
    const int gutter = GutterWidth();
    const int column = cell % kDaysPerWeek;
    const int width = days.width() - gutter;
    const int left = days.left() + gutter + width * column / kDaysPerWeek;
    const int right = days.left() + gutter + width * (column + 1) / kDaysPerWeek;
    if (m_View == CalendarView::Week) {
        if (WeekOfCell(cell) != ShownWeek()) {
            return {};
        }
        return QRect(QPoint(left, days.top()), QPoint(right - 1, days.bottom()));
    }
    const int row = WeekOfCell(cell);
    const int top = days.top() + days.height() * row / kWeekCount;
    const int bottom = days.top() + days.height() * (row + 1) / kWeekCount;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Cells do not overlap, so the first hit is the only one. The result is -1 in the gutter, the
// header, or outside the shown cells.
int CMyMonthCalCtrl::CellAt(const QPoint& point) const {
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (CellRect(cell).contains(point)) {
            return cell;
        }
    }
    return -1;
}

// The first entry height is reserved for the day number. A 100-pixel cell with 25-pixel entries
// gives (100-27)/27 = 2 slots.
int CMyMonthCalCtrl::MonthEntrySlots(int cell) const {
    const QRect box = CellRect(cell);
    const int height = EntryHeight();
    return std::max(0, (box.height() - height - 2) / (height + 2));
}

// Recomputes the whole cell's layout, because lanes and overflow depend on every entry in it.
QRect CMyMonthCalCtrl::EntryRect(int cell, int index) const {
    const std::vector<QRect> rects = EntryRects(cell);
    return index >= 0 && static_cast<std::size_t>(index) < rects.size()
               ? rects[static_cast<std::size_t>(index)]
               : QRect();
}

// Returns one rectangle per entry, in entry order; an entry that is not placed gets an empty
// rectangle.
std::vector<QRect> CMyMonthCalCtrl::EntryRects(int cell) const {
    const QRect box = CellRect(cell);
    if (box.isEmpty()) {
        return {};
    }
    const std::vector<CalendarEntry>& entries = m_Entries[static_cast<std::size_t>(cell)];
    const int count = static_cast<int>(entries.size());
    std::vector<QRect> rects(entries.size());
    const int height = EntryHeight();
    if (m_View == CalendarView::Month) {
        // Below the day number; when the cell overflows, its last line says how many are left.
        const int slotCount = MonthEntrySlots(cell);
        // When the entries overflow, one slot goes to the count: 2 slots and 5 entries show 1
        // entry, and PaintMonth writes "+4 more" in the second slot.
        const int shown = count > slotCount ? std::max(slotCount - 1, 0) : count;
        for (int i = 0; i < shown; ++i) {
            const int top = box.top() + height + 2 + i * (height + 2);
            rects[static_cast<std::size_t>(i)] =
                QRect(box.left() + 3, top, box.width() - 6, height);
        }
        return rects;
    }
    // Week view: at its time on the axis; entries whose blocks overlap share the width, each in
    // the first lane free at its time (the entries come in the order of their times).
    std::vector<int> laneEnds;
    std::vector<int> lanes(entries.size());
    std::vector<int> tops(entries.size());
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // The top is clamped so a late entry's block still fits inside the cell.
        const int top = std::min(
            box.top() + static_cast<int>(WeekViewFraction(entries[at].minutes) * box.height()),
            box.bottom() - height);
        // The first lane whose last block ends at or above this top is reused. Tops 100, 110 and
        // 130 with height 20 go to lanes 0, 1 and 0, because the first block ends at 120.
        const auto free =
            std::find_if(laneEnds.begin(), laneEnds.end(), [&](int end) { return end <= top; });
        lanes[at] = static_cast<int>(free - laneEnds.begin());
        if (free == laneEnds.end()) {
            laneEnds.push_back(top + height);
        } else {
            *free = top + height;
        }
        tops[at] = top;
    }
    // Every block in the day is narrowed to the same lane count, even one that overlaps nothing.
    const int laneCount = std::max(static_cast<int>(laneEnds.size()), 1);
    const int width = box.width() - 4;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int left = box.left() + 2 + width * lanes[i] / laneCount;
        const int right = box.left() + 2 + width * (lanes[i] + 1) / laneCount;
        // The minus one leaves a one-pixel gap between lanes; the width never falls below 1.
        rects[i] = QRect(left, tops[i], std::max(right - left - 1, 1), height);
    }
    return rects;
}

// Cell first, then that cell's entries, so an entry is found only inside a cell the view shows.
std::optional<std::pair<int, int>> CMyMonthCalCtrl::EntryAt(const QPoint& point) const {
    const int cell = CellAt(point);
    if (cell < 0) {
        return std::nullopt;
    }
    const std::vector<QRect> rects = EntryRects(cell);
    // The last drawn is on top.
    for (int i = static_cast<int>(rects.size()) - 1; i >= 0; --i) {
        if (rects[static_cast<std::size_t>(i)].contains(point)) {
            return std::pair{cell, i};
        }
    }
    return std::nullopt;
}

// Only the vertical position counts. Month view, and a day area with no height, keep the entry's
// own time.
int CMyMonthCalCtrl::DropMinutesAt(const QPoint& top, const CalendarEntry& entry) const {
    if (m_View == CalendarView::Month) {
        return entry.minutes;
    }
    const QRect days = DayArea();
    if (days.height() <= 0) {
        return entry.minutes;
    }
    return WeekViewDropMinutes(static_cast<double>(top.y() - days.top()) / days.height());
}

// ---- input

void CMyMonthCalCtrl::mousePressEvent(QMouseEvent* event) {
    // Only the left button starts anything, and only on an entry while dragging is enabled.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint point = event->position().toPoint();
    const auto hit = EntryAt(point);
    if (!hit || !m_DragEnabled) {
        return;
    }
    // The press is recorded with moving false, so a touch that never passes the threshold edits
    // nothing.
    Drag drag;
    drag.cell = hit->first;
    drag.index = hit->second;
    // The entry is copied, so the ghost and the notice keep its fields even if the owner's list
    // changes later.
    drag.entry =
        m_Entries[static_cast<std::size_t>(hit->first)][static_cast<std::size_t>(hit->second)];
    drag.pressPoint = point;
    drag.point = point;
    // Keeps the finger's offset within the entry, so the ghost and the drop time follow the
    // entry's top edge, not the finger.
    drag.grabOffset = point.y() - EntryRect(hit->first, hit->second).top();
    m_Drag = drag;
    // The frame stays highlighted until the owner's ResetFrameColours.
    SetFrameColour(hit->first, hit->second, kHighlightFrame);
}

void CMyMonthCalCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (!m_Drag) {
        // The entry under the pointer lights up; the owner's timer 1 puts the frame back.
        if (const auto hit = EntryAt(point)) {
            SetFrameColour(hit->first, hit->second, kHighlightFrame);
            setCursor(m_DragEnabled ? Qt::OpenHandCursor : Qt::ArrowCursor);
        } else {
            unsetCursor();
        }
        return;
    }
    // A move of 6 pixels right and 4 down, summing to 10, starts the drag; until then nothing is
    // redrawn.
    if (!m_Drag->moving && (point - m_Drag->pressPoint).manhattanLength() >= kDragThreshold) {
        m_Drag->moving = true;
        setCursor(Qt::ClosedHandCursor);
    }
    m_Drag->point = point;
    if (m_Drag->moving) {
        update();
    }
}

void CMyMonthCalCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_Drag) {
        return;
    }
    // The drag is copied out and cleared before the notice, so the owner's handler sees no drag in
    // progress.
    const Drag drag = *m_Drag;
    m_Drag.reset();
    unsetCursor();
    update();
    if (!drag.moving) {
        return;  // a touch without a move edits nothing
    }
    const QPoint point = event->position().toPoint();
    CalendarNotice notice;
    notice.row = drag.entry.row;
    notice.item = drag.entry.item;
    // May be -1 when released outside every shown cell; that still goes out as kEntryDropped.
    notice.cell = CellAt(point);
    // Measured from the entry's top edge, the same point PaintDrag uses for the ghost.
    notice.minutes = DropMinutesAt(point - QPoint(0, drag.grabOffset), drag.entry);
    // In month view the minutes never change, so a drop back on the entry's own cell sends no
    // notice.
    if (notice.cell == drag.cell) {
        if (notice.minutes == drag.entry.minutes) {
            return;  // put back where it was
        }
        // Another time on its own day: a change in place, which names the entry's own cell.
        notice.code = CalendarNotice::kTimeChangedInPlace;
    } else {
        notice.code = CalendarNotice::kEntryDropped;
    }
    // Set before the signal, so the owner's handler can read DropCell at once.
    m_DropCell = notice.cell;
    emit Notify(notice);
}

void CMyMonthCalCtrl::customEvent(QEvent* event) {
    // Events that are not posted messages go to QWidget; posted messages other than button
    // commands are dropped.
    const winmsg::PostedMessage* message = winmsg::AsPostedMessage(event);
    if (message == nullptr) {
        QWidget::customEvent(event);
        return;
    }
    if (message->id() == controls::pngbtn::WM_COMMAND) {
        Navigate(static_cast<int>(message->wParam() & 0xFFFF) - kButtonIdBase);
    }
}

// ---- painting

void CMyMonthCalCtrl::paintEvent(QPaintEvent* /*event*/) {
    // Filling the whole widget first is what the opaque-paint attribute relies on.
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    painter.setRenderHint(QPainter::Antialiasing, true);
    PaintTitle(painter);
    PaintHeader(painter);
    if (m_View == CalendarView::Month) {
        PaintMonth(painter);
    } else {
        PaintWeek(painter);
    }
    // Drawn last, so the ghost and its label lie on top of everything else.
    PaintDrag(painter);
}

void CMyMonthCalCtrl::PaintTitle(QPainter& painter) const {
    const QRect area = AreaRect(Area::Title);
    if (area.isEmpty()) {
        return;
    }
    const QString title =
        QString::fromStdString(CalendarTitle(m_View, m_Anchor.year, m_Anchor.month, ShownWeek()));
    // A week title with two lines plus a note makes three; an 90-pixel area then gives 30-pixel
    // lines and a 21-pixel bold font.
    const int lines =
        static_cast<int>(title.count(QLatin1Char('\n'))) + 1 + (m_Note.empty() ? 0 : 1);
    // Sized for two lines at least, so the month view's one-line title is no larger than the
    // week view's.
    const int lineHeight = area.height() / std::max(lines, 2);
    painter.setPen(kText);
    painter.setFont(PixelFont(lineHeight * 7 / 10, true));
    // The block of lines is centred vertically in the area.
    QRect line(area.left(), area.top() + (area.height() - lines * lineHeight) / 2, area.width(),
               lineHeight);
    for (const QString& text : title.split(QLatin1Char('\n'))) {
        painter.drawText(line, Qt::AlignCenter, text);
        line.translate(0, lineHeight);
    }
    // The note goes in the line after the title, smaller and elided to the area's width.
    if (!m_Note.empty()) {
        painter.setPen(kAccent);
        painter.setFont(PixelFont(lineHeight * 6 / 10));
        painter.drawText(line, Qt::AlignCenter,
                         painter.fontMetrics().elidedText(QString::fromStdString(m_Note),
                                                          Qt::ElideRight, line.width()));
    }
}

void CMyMonthCalCtrl::PaintHeader(QPainter& painter) const {
    const QRect band = AreaRect(Area::Header);
    if (band.isEmpty()) {
        return;
    }
    painter.setFont(PixelFont(band.height() * 6 / 10, true));
    const int gutter = GutterWidth();
    const int width = DayArea().width() - gutter;
    // In week view the header reads its dates from the shown row of the grid.
    const int firstCell = m_View == CalendarView::Week ? ShownWeek() * kDaysPerWeek : 0;
    for (int column = 0; column < kDaysPerWeek; ++column) {
        // Same column arithmetic as CellRect, so the labels stand over their columns.
        const int left = DayArea().left() + gutter + width * column / kDaysPerWeek;
        const int right = DayArea().left() + gutter + width * (column + 1) / kDaysPerWeek;
        const QRect box(left, band.top(), right - left, band.height());
        QString text = QString::fromStdString(WeekdayName(column));
        bool today = false;
        if (m_View == CalendarView::Week) {
            const CellDate& date = m_Dates[static_cast<std::size_t>(firstCell + column)];
            text += QStringLiteral(" %1").arg(date.day);
            today = date == m_Today;
        }
        painter.setPen(today ? kAccent : kText);
        painter.drawText(box, Qt::AlignCenter, text);
    }
}

void CMyMonthCalCtrl::PaintEntry(QPainter& painter, const QRect& rect, const CalendarEntry& entry,
                                 bool source) const {
    // A dragged source keeps its face colour, but faded.
    QColor face = Rgb(TaskColour(entry.task));
    if (source) {
        face.setAlpha(90);  // the entry being dragged stays as a shadow where it was
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(path, face);
    // A frame other than the default is drawn 2 pixels wide, so highlights stand out.
    painter.setPen(QPen(Rgb(entry.frameColour), entry.frameColour == kEntryFrameColour ? 1 : 2));
    painter.drawPath(path);
    painter.setPen(kEntryText);
    // Overridden entries are drawn in bold, on top of the asterisk in their label.
    painter.setFont(PixelFont(rect.height() * 62 / 100, entry.overridden));
    const QRect text = rect.adjusted(5, 0, -3, 0);
    painter.drawText(
        text, Qt::AlignLeft | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(EntryLabel(entry), Qt::ElideRight, text.width()));
}

void CMyMonthCalCtrl::PaintMonth(QPainter& painter) const {
    const int height = EntryHeight();
    for (int cell = 0; cell < kCellCount; ++cell) {
        const QRect box = CellRect(cell);
        const CellDate& date = m_Dates[static_cast<std::size_t>(cell)];
        const bool inMonth = date.month == m_Anchor.month;
        const bool today = date == m_Today;
        // Today's face takes precedence over the in-month and other-month faces.
        painter.fillRect(box, today ? kTodayFace : inMonth ? kCellFace : kOtherMonthFace);
        painter.setPen(kGridLine);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        if (today) {
            painter.setPen(QPen(kAccent, 3));
            painter.drawRect(box.adjusted(1, 1, -2, -2));
        }
        painter.setPen(today ? kAccent : inMonth ? kText : kDimText);
        painter.setFont(PixelFont(height * 7 / 10, today));
        painter.drawText(QRect(box.left() + 5, box.top() + 1, box.width() - 10, height),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::number(date.day));
        const auto& entries = m_Entries[static_cast<std::size_t>(cell)];
        const std::vector<QRect> rects = EntryRects(cell);
        int drawn = 0;
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            const QRect& rect = rects[static_cast<std::size_t>(i)];
            // EntryRects fills from the front, so the first empty rectangle means every later
            // entry is hidden too.
            if (rect.isEmpty()) {
                break;
            }
            const bool source = Dragging() && m_Drag->cell == cell && m_Drag->index == i;
            PaintEntry(painter, rect, entries[static_cast<std::size_t>(i)], source);
            ++drawn;
        }
        if (drawn < static_cast<int>(entries.size())) {
            painter.setPen(kText);
            painter.setFont(PixelFont(height * 6 / 10));
            // The count sits in the slot after the last drawn entry, with the same spacing as
            // EntryRects.
            const int top = box.top() + height + 2 + drawn * (height + 2);
            painter.drawText(
                QRect(box.left() + 6, top, box.width() - 12, height),
                Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("+%1 more").arg(static_cast<int>(entries.size()) - drawn));
        }
    }
}

// Faces first, then hour lines, gutter times and column separators, and the entries last so they
// cover the lines.
void CMyMonthCalCtrl::PaintWeek(QPainter& painter) const {
    const QRect days = DayArea();
    const int first = ShownWeek() * kDaysPerWeek;
    for (int cell = first; cell < first + kDaysPerWeek; ++cell) {
        const QRect box = CellRect(cell);
        const bool today = m_Dates[static_cast<std::size_t>(cell)] == m_Today;
        painter.fillRect(box, today ? kTodayFace : kCellFace);
        if (today) {
            painter.setPen(QPen(kAccent, 3));
            painter.drawRect(box.adjusted(1, 1, -2, -2));
        }
    }
    // The hour lines and, every other hour, their time in the gutter.
    const int gutter = GutterWidth();
    // The gutter font is bounded both by the gutter width and by the height of an hour row.
    painter.setFont(PixelFont(std::min(gutter / 4, days.height() / 24)));
    for (int hour = 0; hour <= 24; ++hour) {
        const int y = days.top() + static_cast<int>(WeekViewFraction(hour * 60) * days.height());
        // Every sixth hour gets a heavier line; hour 24 gets a line but no label.
        painter.setPen(QPen(kGridLine, hour % 6 == 0 ? 2 : 1));
        painter.drawLine(days.left() + gutter, y, days.right(), y);
        if (hour % 2 == 0 && hour < 24) {
            painter.setPen(kDimText);
            painter.drawText(QRect(days.left(), y, gutter - 6, days.height() / 12),
                             Qt::AlignRight | Qt::AlignTop,
                             QString::fromStdString(FormatMinutes(hour * 60)));
        }
    }
    painter.setPen(kGridLine);
    for (int cell = first; cell < first + kDaysPerWeek; ++cell) {
        const QRect box = CellRect(cell);
        painter.drawLine(box.left(), box.top(), box.left(), box.bottom());
    }
    // Later entries are drawn over earlier ones, which is why EntryAt searches from the end.
    for (int cell = first; cell < first + kDaysPerWeek; ++cell) {
        const auto& entries = m_Entries[static_cast<std::size_t>(cell)];
        const std::vector<QRect> rects = EntryRects(cell);
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            const bool source = Dragging() && m_Drag->cell == cell && m_Drag->index == i;
            PaintEntry(painter, rects[static_cast<std::size_t>(i)],
                       entries[static_cast<std::size_t>(i)], source);
        }
    }
}

void CMyMonthCalCtrl::PaintDrag(QPainter& painter) const {
    // A press that has not passed the threshold draws nothing here.
    if (!Dragging()) {
        return;
    }
    const int cell = CellAt(m_Drag->point);
    if (cell >= 0) {
        painter.setPen(QPen(kAccent, 2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(CellRect(cell).adjusted(1, 1, -2, -2));
    }
    // The entry under the finger, saying where it would land.
    CalendarEntry ghost = m_Drag->entry;
    // The mask keeps only the RGB bytes, the form the entry frame colours use.
    ghost.frameColour = kAccent.rgb() & 0xFFFFFF;
    ghost.overridden = false;
    const auto dayName = [this](int at) {
        return QString::fromStdString(WeekdayName(at % kDaysPerWeek)) +
               QStringLiteral(" %1").arg(m_Dates[static_cast<std::size_t>(at)].day);
    };
    QString where = QStringLiteral("no day here");
    if (cell >= 0) {
        ghost.minutes = DropMinutesAt(m_Drag->point - QPoint(0, m_Drag->grabOffset), m_Drag->entry);
        const QString time = QString::fromStdString(FormatMinutes(ghost.minutes));
        // A repeating entry names the target day and time.
        if (m_Drag->entry.repeating) {
            where = dayName(cell) + QStringLiteral("  ") + time;
        } else {
            // A one-off task takes the new time only: its date is the server's to change, and
            // the label says so rather than promising the day under the finger.
            where = time + (cell == m_Drag->cell
                                ? QString()
                                : QStringLiteral(", stays on ") + dayName(m_Drag->cell));
        }
    }
    const int height = EntryHeight();
    // The ghost is at least six entry heights wide; a 20-pixel entry gives 120 pixels even off the
    // grid.
    const int width = std::max(cell >= 0 ? CellRect(cell).width() : 0, height * 6);
    // Centred on the finger horizontally; its top is the finger minus the grab offset, the point
    // DropMinutesAt reads.
    QRect rect(m_Drag->point.x() - width / 2, m_Drag->point.y() - m_Drag->grabOffset, width,
               height);
    painter.setOpacity(0.9);
    PaintEntry(painter, rect, ghost, false);
    painter.setOpacity(1.0);
    painter.setFont(PixelFont(height * 62 / 100, true));
    // The label is at least as wide as the ghost, or the text plus 16 pixels, and sits just above
    // it.
    const int labelWidth =
        std::max(rect.width(), painter.fontMetrics().horizontalAdvance(where) + 16);
    const QRect label(rect.center().x() - labelWidth / 2, rect.top() - height - 2, labelWidth,
                      height);
    painter.fillRect(label, QColor(0, 0, 0, 170));
    painter.setPen(kAccent);
    painter.drawText(label, Qt::AlignCenter, where);
}

}  // namespace velmora::schedule
