// The scheduler window on the offscreen platform: entries dragged with the mouse, the schedule
// that goes to the server, the refusals, the layout and the look.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "controls/CPngBtnCtrl.h"
#include "net/ByteStream.h"
#include "net/TagText.h"
#include "platform/PathMap.h"
#include "platform/Tick.h"
#include "schedule/CDoPushTimeSchedule.h"
#include "support/LogCapture.h"
#include "support/RecordingChannel.h"
#include "support/TempDir.h"
#include "winmsg/TimerTable.h"

namespace velmora::schedule {
namespace {

constexpr CellDate kToday{2026, 3, 4};  // a Wednesday: cell 3 of March 2026's grid
constexpr int kWed4 = 3;
constexpr int kFri6 = 5;

std::vector<ScheduleRow> Rows() {
    ScheduleItem once;
    once.m_Start = {2026, 3, 3, 4, 9, 5, 0, 0};
    once.m_Opaque8 = {1, 2, 3, 4, 5, 6, 7, 8};
    once.m_Text1 = "cue 12";
    once.m_Caption = "Doors open";
    ScheduleItem weekly;
    weekly.m_Start = {0, 0, 0, 0, 18, 30, 0, 0};
    weekly.m_Repeat = 1;
    weekly.m_Weekdays = {0, 1, 0, 1, 0, 0, 0};
    weekly.m_Caption = "Rehearsal";
    return {ScheduleRow{"Stage", {once, weekly}}, ScheduleRow{"Lobby", {}}};
}

void Send(QWidget* to, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), to->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(to, &event);
}

class SchedulerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_OldRoot = platform::PathMap::DriveRoot();
        platform::PathMap::SetDriveRoot(drives.path().string());
        std::filesystem::create_directories(drives / "C" / "Orvantis");
        platform::DriveTick(10'000);
        window = std::make_unique<CDoPushTimeSchedule>();
        window->resize(1000, 600);
        window->SetChannel(&channel);
        Calendar().SetTodaySource([] { return kToday; });
        Calendar().ShowDate(kToday);
        window->SetSchedule(Rows(), true, 1);
        window->show();
    }
    void TearDown() override {
        window.reset();
        platform::ReleaseTick();
        platform::PathMap::SetDriveRoot(m_OldRoot);
    }

    CMyMonthCalCtrl& Calendar() { return window->Calendar(); }

    // The middle of the first entry captioned `caption` in `cell`.
    QPoint EntryPoint(int cell, const std::string& caption) {
        const auto& entries = Calendar().Entries()[static_cast<std::size_t>(cell)];
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].caption == caption) {
                return Calendar().EntryRect(cell, static_cast<int>(i)).center();
            }
        }
        ADD_FAILURE() << "no " << caption << " in cell " << cell;
        return {};
    }
    // In week view: the point of `cell`'s column at `minutes`.
    QPoint TimePoint(int cell, int minutes) {
        const QRect column = Calendar().CellRect(cell);
        return QPoint(column.center().x(),
                      column.top() + static_cast<int>(minutes / 1440.0 * column.height()) + 1);
    }
    // Drags the entry by its middle so that its top edge lands at `minutes` of `cell`.
    void DragTo(int fromCell, const std::string& caption, int cell, int minutes) {
        const QPoint from = EntryPoint(fromCell, caption);
        const auto& entries = Calendar().Entries()[static_cast<std::size_t>(fromCell)];
        int offset = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].caption == caption) {
                offset = from.y() - Calendar().EntryRect(fromCell, static_cast<int>(i)).top();
                break;
            }
        }
        Drag(from, TimePoint(cell, minutes) + QPoint(0, offset));
    }
    void Drag(const QPoint& from, const QPoint& to) {
        Send(&Calendar(), QEvent::MouseButtonPress, from, Qt::LeftButton);
        Send(&Calendar(), QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        Send(&Calendar(), QEvent::MouseMove, to, Qt::LeftButton);
        Send(&Calendar(), QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    // The schedules sent as command 158, read back.
    std::vector<std::vector<ScheduleRow>> SentSchedules() const {
        std::vector<std::vector<ScheduleRow>> schedules;
        for (const std::string& message : channel.sent) {
            if (message.rfind("Cmd:158:", 0) != 0) {
                continue;
            }
            net::ByteStream stream;
            EXPECT_GT(net::ReadSizedPayload(stream, message), 0);
            schedules.push_back(ReadScheduleRows(stream));
        }
        return schedules;
    }
    std::size_t CountSent(const std::string& prefix) const {
        std::size_t n = 0;
        for (const std::string& message : channel.sent) {
            n += message.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return n;
    }

    test::TempDir drives;
    std::string m_OldRoot;
    test::RecordingChannel channel;
    std::unique_ptr<CDoPushTimeSchedule> window;
};

TEST_F(SchedulerWindowTest, DraggingAOneOffTaskToAnotherDayChangesOnlyItsTime) {
    ASSERT_EQ(Calendar().View(), CalendarView::Week);
    DragTo(kWed4, "Doors open", kFri6, 14 * 60 + 30);

    const auto sent = SentSchedules();
    ASSERT_EQ(sent.size(), 1u);
    std::vector<ScheduleRow> expected = Rows();
    expected[0].m_Items[0].m_Start.hour = 14;
    expected[0].m_Items[0].m_Start.minute = 30;
    EXPECT_EQ(sent[0], expected);  // the date, the other fields and the other tasks as they were
    EXPECT_EQ(window->Rows(), expected);
    EXPECT_EQ(Calendar().DropCell(), -1);  // handled
    EXPECT_EQ(CountSent("Cmd:159:"), 0u);  // a drop is no change in place
    // The entry shows its new time, still on its own date.
    ASSERT_EQ(Calendar().Entries()[kWed4][0].caption, "Doors open");
    EXPECT_EQ(Calendar().Entries()[kWed4][0].minutes, 14 * 60 + 30);
}

TEST_F(SchedulerWindowTest, ARepeatingTaskMovedTwiceOnOneDateKeepsOneOverrideThenOne159) {
    window->SetCloseDelayMs(3000);
    DragTo(kWed4, "Rehearsal", kWed4, 20 * 60);
    platform::AdvanceTick(1000);
    DragTo(kWed4, "Rehearsal", kWed4, 21 * 60 + 15);

    const auto sent = SentSchedules();
    ASSERT_EQ(sent.size(), 2u);
    const ScheduleItem& weekly = sent[1][0].m_Items[1];
    ASSERT_EQ(weekly.m_Overrides.size(), 1u);
    EXPECT_EQ(weekly.m_Overrides[0], (SystemTime{2026, 3, 0, 4, 21, 15, 0, 0}));
    EXPECT_EQ(weekly.m_Start, Rows()[0].m_Items[1].m_Start);
    // Other Wednesdays keep the task's own time; this one shows the override.
    EXPECT_EQ(Calendar().Entries()[kWed4].back().minutes, 21 * 60 + 15);
    EXPECT_TRUE(Calendar().Entries()[kWed4].back().overridden);

    // Changes in place end, three seconds after the last, in one 159.
    ASSERT_TRUE(window->Timers().IsRunning(CDoPushTimeSchedule::kCloseTimer));
    platform::AdvanceTick(2000);
    window->Timers().Fire(CDoPushTimeSchedule::kCloseTimer);
    EXPECT_EQ(CountSent("Cmd:159:"), 0u);
    platform::AdvanceTick(1000);
    window->Timers().Fire(CDoPushTimeSchedule::kCloseTimer);
    window->Timers().Fire(CDoPushTimeSchedule::kCloseTimer);
    EXPECT_EQ(CountSent("Cmd:159:"), 1u);
    EXPECT_FALSE(window->Timers().IsRunning(CDoPushTimeSchedule::kCloseTimer));
}

// Month view has no time axis: a task moved to another day keeps the time it shows.
TEST_F(SchedulerWindowTest, AMonthViewDropKeepsTheShownTime) {
    window->SetMonthView(true);
    ASSERT_EQ(Calendar().View(), CalendarView::Month);
    const int monday9 = 8;
    Drag(EntryPoint(kWed4, "Rehearsal"), Calendar().CellRect(monday9).center());
    const auto sent = SentSchedules();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0][0].m_Items[1].m_Overrides.size(), 1u);
    EXPECT_EQ(sent[0][0].m_Items[1].m_Overrides[0], (SystemTime{2026, 3, 0, 9, 18, 30, 0, 0}));
}

TEST_F(SchedulerWindowTest, DropsThatMoveNothingSendNothing) {
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"time 0",
         [&] {
             window->OnCalendarNotice({CalendarNotice::kEntryDropped, kFri6, 0, 0, 0});
         }},
        {"no cell",
         [&] {
             Drag(EntryPoint(kWed4, "Doors open"),
                  Calendar().AreaRect(CMyMonthCalCtrl::Area::Title).center());
         }},
        {"a touch without a move",
         [&] {
             const QPoint at = EntryPoint(kWed4, "Doors open");
             Send(&Calendar(), QEvent::MouseButtonPress, at, Qt::LeftButton);
             Send(&Calendar(), QEvent::MouseButtonRelease, at + QPoint(3, 2), Qt::NoButton);
         }},
        {"put back at its own time", [&] { DragTo(kWed4, "Rehearsal", kWed4, 18 * 60 + 30); }},
        {"a change in place of a task that is not there",
         [&] {
             window->OnCalendarNotice({CalendarNotice::kTimeChangedInPlace, kWed4, 1, 5, 10 * 60});
         }},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_TRUE(channel.sent.empty()) << c.what;
        EXPECT_EQ(window->Rows(), Rows()) << c.what;
        EXPECT_FALSE(Calendar().Dragging()) << c.what;
        channel.sent.clear();
    }
    // The index that was not in its row is reported.
    EXPECT_EQ(test::ReadFileBytes(drives / "C" / "Orvantis" / "VectorReport.txt"), "\n Lobby at:5");
}

TEST_F(SchedulerWindowTest, AnIncompleteScheduleIsShownButNeverSent) {
    test::LogCapture log;
    window->SetSchedule(Rows(), false, 2);
    EXPECT_FALSE(Calendar().DragEnabled());
    EXPECT_TRUE(Calendar().Title().contains(QStringLiteral("not editable")));
    EXPECT_EQ(Calendar().Entries()[kWed4].size(), 2u);  // still shown

    DragTo(kWed4, "Doors open", kFri6, 14 * 60 + 30);
    window->OnCalendarNotice({CalendarNotice::kEntryDropped, kFri6, 0, 0, 14 * 60 + 30});
    EXPECT_TRUE(channel.sent.empty());
    EXPECT_EQ(window->Rows(), Rows());

    // The next whole schedule is editable again.
    window->SetSchedule(Rows(), true, 3);
    EXPECT_TRUE(Calendar().DragEnabled());
    EXPECT_FALSE(Calendar().Title().contains(QStringLiteral("not editable")));
}

TEST_F(SchedulerWindowTest, ANewScheduleCancelsADragInProgress) {
    const QPoint from = EntryPoint(kWed4, "Doors open");
    const QPoint to = TimePoint(kFri6, 14 * 60);
    Send(&Calendar(), QEvent::MouseButtonPress, from, Qt::LeftButton);
    Send(&Calendar(), QEvent::MouseMove, to, Qt::LeftButton);
    ASSERT_TRUE(Calendar().Dragging());

    // The server's new schedule puts another task first: the drag's row and item index would
    // now name it.
    std::vector<ScheduleRow> next = Rows();
    next[0].m_Items.insert(next[0].m_Items.begin(), next[0].m_Items[1]);
    next[0].m_Items[0].m_Caption = "Load-in";
    window->SetSchedule(next, true, 2);
    EXPECT_FALSE(Calendar().Dragging());
    EXPECT_TRUE(Calendar().Title().contains(QStringLiteral("drag cancelled")));
    Send(&Calendar(), QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_TRUE(channel.sent.empty());
    EXPECT_EQ(window->Rows(), next);
}

// A schedule the connection has received but the window has not yet been handed: a drop over
// the older rows is not sent, since sending them whole would undo the server's newer schedule.
TEST_F(SchedulerWindowTest, ADropOverAnOutdatedScheduleIsNotSent) {
    std::uint64_t newest = 1;
    window->SetFreshness([&] { return newest; });
    newest = 2;
    DragTo(kWed4, "Doors open", kFri6, 14 * 60 + 30);
    EXPECT_TRUE(channel.sent.empty());
    EXPECT_TRUE(Calendar().Title().contains(QStringLiteral("drag cancelled")));

    window->SetSchedule(Rows(), true, 2);
    DragTo(kWed4, "Doors open", kFri6, 14 * 60 + 30);
    EXPECT_EQ(SentSchedules().size(), 1u);
}

TEST_F(SchedulerWindowTest, ButtonsNavigateAndTheTitleNamesTheGridWeek) {
    const auto click = [&](controls::CPngBtnCtrl* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    EXPECT_EQ(Calendar().Title(), QStringLiteral("March 2026\nWeek:1"));
    click(Calendar().ButtonAt(CMyMonthCalCtrl::kNextWeek));
    EXPECT_EQ(Calendar().Title(), QStringLiteral("March 2026\nWeek:2"));
    // 11 March plus a month is 11 April, in the second week of April's grid (it starts on 29
    // March); the entries follow the grid.
    click(Calendar().ButtonAt(CMyMonthCalCtrl::kNextMonth));
    EXPECT_EQ(Calendar().Title(), QStringLiteral("April 2026\nWeek:2"));
    EXPECT_EQ(Calendar().Dates()[0], (CellDate{2026, 3, 29}));
    for (int cell : {8, 10}) {  // Monday 6 and Wednesday 8 April: the weekly task only
        ASSERT_EQ(Calendar().Entries()[static_cast<std::size_t>(cell)].size(), 1u) << cell;
        EXPECT_EQ(Calendar().Entries()[static_cast<std::size_t>(cell)][0].caption, "Rehearsal");
    }
    click(Calendar().ButtonAt(CMyMonthCalCtrl::kPrevWeek));
    click(Calendar().ButtonAt(CMyMonthCalCtrl::kPrevMonth));
    EXPECT_EQ(Calendar().Anchor(), (CellDate{2026, 3, 4}));
    click(Calendar().ButtonAt(CMyMonthCalCtrl::kNextMonth));
    click(Calendar().ButtonAt(CMyMonthCalCtrl::kToday));
    EXPECT_EQ(Calendar().Anchor(), kToday);

    // The check box switches to month view and back.
    controls::CPngBtnCtrl* box = window->Button(CDoPushTimeSchedule::kWeekMonth);
    click(box);
    EXPECT_EQ(Calendar().View(), CalendarView::Month);
    EXPECT_TRUE(box->Latched());
    EXPECT_EQ(Calendar().Title(), QStringLiteral("March 2026"));
    click(box);
    EXPECT_EQ(Calendar().View(), CalendarView::Week);

    // OK hides the window; the next schedule shows it again through the main window.
    click(window->Button(CDoPushTimeSchedule::kOk));
    EXPECT_FALSE(window->isVisible());
}

TEST(SchedulerLayout, PlaceholdersScaleWithTheWindowAndKeepTheirRelations) {
    using W = CDoPushTimeSchedule;
    const QRect reference = W::TemplateRect(W::kReference);
    EXPECT_EQ(W::ScalePlaceholder(QRect(100, 60, 200, 120), reference, QSize(2000, 1200)),
              QRect(200, 120, 400, 240));
    EXPECT_EQ(W::ScalePlaceholder(QRect(10, 10, 10, 10), QRect(0, 0, 0, 0), QSize(500, 500)),
              QRect());

    for (const QSize size : {QSize(1000, 600), QSize(1920, 1080), QSize(800, 480),
                             QSize(1280, 1024), QSize(1366, 768)}) {
        const auto at = [&](int id) {
            return W::ScalePlaceholder(W::TemplateRect(id), reference, size);
        };
        const QRect window(QPoint(0, 0), size);
        const std::vector<int> controls = {W::kNavButton0,
                                           W::kNavButton0 + 1,
                                           W::kNavButton0 + 2,
                                           W::kNavButton0 + 3,
                                           W::kTodayButton,
                                           W::kWeekMonth,
                                           W::kOk,
                                           W::kTitleArea,
                                           W::kHeaderBand,
                                           W::kDayArea};
        for (std::size_t i = 0; i < controls.size(); ++i) {
            EXPECT_TRUE(window.contains(at(controls[i]))) << controls[i] << " at " << size.width();
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                EXPECT_FALSE(at(controls[i]).intersects(at(controls[j])))
                    << controls[i] << " and " << controls[j] << " at " << size.width();
            }
        }
        // Backward left of the title, forward right of it; the weekday names between the
        // buttons and the days; the window's own controls below the days.
        EXPECT_LT(at(W::kNavButton0 + 1).right(), at(W::kTitleArea).left());
        EXPECT_GT(at(W::kNavButton0 + 2).left(), at(W::kTitleArea).right());
        EXPECT_LE(at(W::kNavButton0).bottom(), at(W::kHeaderBand).top());
        EXPECT_LE(at(W::kHeaderBand).bottom(), at(W::kDayArea).top());
        EXPECT_EQ(at(W::kHeaderBand).left(), at(W::kDayArea).left());
        EXPECT_EQ(at(W::kHeaderBand).right(), at(W::kDayArea).right());
        for (int id : {W::kTodayButton, W::kWeekMonth, W::kOk}) {
            EXPECT_GT(at(id).top(), at(W::kDayArea).bottom()) << id;
        }
        // A finger's target, at every size the window takes.
        EXPECT_GE(at(W::kOk).height(), 56 * size.height() / 600 - 1);
    }
}

TEST_F(SchedulerWindowTest, TheCalendarFollowsTheLayoutAndHighlightsToday) {
    window->resize(1280, 800);
    EXPECT_EQ(Calendar().geometry(), window->rect());
    const QRect reference = CDoPushTimeSchedule::TemplateRect(CDoPushTimeSchedule::kReference);
    EXPECT_EQ(Calendar().AreaRect(CMyMonthCalCtrl::Area::Days),
              CDoPushTimeSchedule::ScalePlaceholder(
                  CDoPushTimeSchedule::TemplateRect(CDoPushTimeSchedule::kDayArea), reference,
                  QSize(1280, 800)));
    EXPECT_EQ(Calendar().ButtonAt(CMyMonthCalCtrl::kToday)->geometry(),
              CDoPushTimeSchedule::ScalePlaceholder(
                  CDoPushTimeSchedule::TemplateRect(CDoPushTimeSchedule::kTodayButton), reference,
                  QSize(1280, 800)));
    EXPECT_FALSE(Calendar().ButtonAt(CMyMonthCalCtrl::kViewSwitch)->isVisible());

    // Today's cell differs from the other days of the month, in both views.
    for (bool month : {false, true}) {
        window->SetMonthView(month);
        const QImage image = Calendar().grab().toImage();
        const auto face = [&](int cell) {
            const QRect box = Calendar().CellRect(cell);
            return image.pixelColor(box.right() - 8, box.bottom() - 8);
        };
        EXPECT_NE(face(kWed4), face(kWed4 + 1)) << month;
        EXPECT_EQ(face(kWed4 + 1), face(kWed4 + 2)) << month;
        if (const char* shot = std::getenv("VELMORA_SCHEDULER_SHOT")) {
            const QString base = QString::fromLocal8Bit(shot);
            window->grab().save(
                base + (month ? QStringLiteral("-month.png") : QStringLiteral("-week.png")));
            if (!month) {  // and with a task on its way to Friday afternoon
                Send(&Calendar(), QEvent::MouseButtonPress, EntryPoint(kWed4, "Doors open"),
                     Qt::LeftButton);
                Send(&Calendar(), QEvent::MouseMove, TimePoint(kFri6, 14 * 60 + 40),
                     Qt::LeftButton);
                window->grab().save(base + QStringLiteral("-drag.png"));
                Calendar().CancelDrag();
            }
        }
    }
}

// Tasks at the same time on one day stand side by side in week view, each one grabbable; a
// month cell with more than it can hold shows what fits and counts the rest.
TEST_F(SchedulerWindowTest, CrowdedDaysKeepEveryShownEntryApart) {
    std::vector<ScheduleRow> rows = Rows();
    for (int i = 0; i < 12; ++i) {
        ScheduleItem item = rows[0].m_Items[0];
        item.m_Start.hour = 10;
        item.m_Start.minute = static_cast<std::uint16_t>(i * 2);
        item.m_Caption = "Cue " + std::to_string(i);
        rows[1].m_Items.push_back(item);
    }
    window->SetSchedule(rows, true, 2);
    for (bool month : {false, true}) {
        window->SetMonthView(month);
        const std::vector<QRect> rects = Calendar().EntryRects(kWed4);
        ASSERT_EQ(rects.size(), 14u);
        int shown = 0;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            if (rects[i].isEmpty()) {
                continue;
            }
            ++shown;
            EXPECT_TRUE(Calendar().CellRect(kWed4).contains(rects[i])) << i;
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                EXPECT_FALSE(rects[i].intersects(rects[j])) << i << " " << j << " " << month;
            }
            const auto hit = Calendar().EntryAt(rects[i].center());
            ASSERT_TRUE(hit.has_value()) << i;
            EXPECT_EQ(hit->second, static_cast<int>(i));
        }
        EXPECT_EQ(shown == 14, !month) << shown;  // week view shows them all
    }
}

TEST_F(SchedulerWindowTest, TimerOnePutsEveryFrameBack) {
    Calendar().SetFrameColour(kWed4, 0, 0xFFFFFF);
    Calendar().SetFrameColour(1, 0, 0x00FF00);
    window->Timers().Fire(CDoPushTimeSchedule::kFrameTimer);
    for (const auto& cell : Calendar().Entries()) {
        for (const CalendarEntry& entry : cell) {
            EXPECT_EQ(entry.frameColour, kEntryFrameColour);
        }
    }
    EXPECT_FALSE(Calendar().ResetFrameColours());  // nothing left to reset, no repaint
    EXPECT_EQ(window->Timers().Period(CDoPushTimeSchedule::kFrameTimer),
              CDoPushTimeSchedule::kFramePeriodMs);
}

}  // namespace
}  // namespace velmora::schedule
