// The scheduler against velmora-sim: the server pushes a schedule (command 158), the window
// shows it over the panel, the operator drags a task, and the server receives the edited
// schedule.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <cstdio>

#include "app/SimSession.h"
#include "schedule/CDoPushTimeSchedule.h"

namespace velmora {
namespace {

using test::WaitUntil;
using SchedulerEndToEnd = test::SimSession;

// A date in the future the calendar is moved to, so the test does not depend on today.
constexpr schedule::CellDate kShowDay{2031, 5, 14};  // a Wednesday

std::string ScheduleJson(const char* doorsCaption) {
    char text[512];
    std::snprintf(text, sizeof text,
                  R"({"rows": [{"name": "Stage", "items": [
                        {"start": "2031-05-14 09:05", "repeat": 0, "caption": "%s",
                         "text1": "cue 12", "opaque8": [1,2,3,4,5,6,7,8]},
                        {"start": "18:30", "repeat": 1, "weekdays": [0,1,0,1,0,1,0],
                         "caption": "Rehearsal"}]}]})",
                  doorsCaption);
    return text;
}

void Mouse(QWidget* to, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), to->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(to, &event);
}

class SchedulerSession : public SchedulerEndToEnd {
protected:
    void Push(const char* doorsCaption) {
        const std::filesystem::path file = drives / "schedule.json";
        test::WriteFileBytes(file, ScheduleJson(doorsCaption));
        sim->WriteStdin("schedule " + file.string() + "\n");
    }

    // Waits until the window shows the schedule whose first task is `caption`, then moves the
    // calendar to the tasks' week.
    schedule::CDoPushTimeSchedule* WaitForScheduler(const std::string& caption) {
        schedule::CDoPushTimeSchedule* window = nullptr;
        const bool shown = WaitUntil([&] {
            window = dlg->findChild<schedule::CDoPushTimeSchedule*>();
            return window != nullptr && window->isVisible() && !window->Rows().empty() &&
                   !window->Rows()[0].m_Items.empty() &&
                   window->Rows()[0].m_Items[0].m_Caption == caption;
        });
        EXPECT_TRUE(shown);
        if (shown) {
            window->Calendar().ShowDate(kShowDay);
        }
        return shown ? window : nullptr;
    }

    // The middle of the first entry of `cell`, and the point that puts its top at `minutes` of
    // `toCell` (week view).
    static std::pair<QPoint, QPoint> DragPoints(schedule::CMyMonthCalCtrl& calendar, int cell,
                                                int toCell, int minutes) {
        const QRect entry = calendar.EntryRect(cell, 0);
        const QRect column = calendar.CellRect(toCell);
        const int top = column.top() + static_cast<int>(minutes / 1440.0 * column.height()) + 1;
        return {entry.center(),
                QPoint(column.center().x(), top + entry.center().y() - entry.top())};
    }

    // The rows of the next command 158 the simulator logs.
    std::optional<QJsonArray> NextEditedSchedule(int timeoutMs = 15000) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const std::optional<std::string> line = sim->ReadLine(10);
            if (!line || line->find("\"number\":158") == std::string::npos) {
                continue;
            }
            return QJsonDocument::fromJson(QByteArray::fromStdString(*line))
                .object()
                .value("rows")
                .toArray();
        }
        return std::nullopt;
    }
};

TEST_F(SchedulerSession, ADraggedTaskReachesTheServerAsTheEditedSchedule) {
    CompleteHandshake();
    dlg->show();
    Push("Doors open");
    schedule::CDoPushTimeSchedule* window = WaitForScheduler("Doors open");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->geometry(), dlg->rect());
    schedule::CMyMonthCalCtrl& calendar = window->Calendar();
    const int wed = schedule::CellOf(calendar.Dates(), kShowDay);
    ASSERT_GE(wed, 0);
    ASSERT_EQ(calendar.Entries()[static_cast<std::size_t>(wed)].size(), 2u);
    ASSERT_EQ(calendar.Entries()[static_cast<std::size_t>(wed)][0].caption, "Doors open");

    // Doors open moves to 14:30, dropped on Friday: a one-off task keeps its date.
    const auto [from, to] = DragPoints(calendar, wed, wed + 2, 14 * 60 + 30);
    Mouse(&calendar, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(&calendar, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    Mouse(&calendar, QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(&calendar, QEvent::MouseButtonRelease, to, Qt::NoButton);

    const std::optional<QJsonArray> rows = NextEditedSchedule();
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1);
    const QJsonObject stage = rows->at(0).toObject();
    EXPECT_EQ(stage.value("name").toString(), QStringLiteral("Stage"));
    const QJsonArray items = stage.value("items").toArray();
    ASSERT_EQ(items.size(), 2);
    const QJsonObject doors = items.at(0).toObject();
    EXPECT_EQ(doors.value("start").toString(), QStringLiteral("2031-05-14 14:30"));
    EXPECT_EQ(doors.value("caption").toString(), QStringLiteral("Doors open"));
    EXPECT_EQ(doors.value("text1").toString(), QStringLiteral("cue 12"));
    EXPECT_EQ(doors.value("opaque8").toArray().size(), 8);
    EXPECT_EQ(doors.value("opaque8").toArray().at(7).toInt(), 8);
    const QJsonObject rehearsal = items.at(1).toObject();
    EXPECT_EQ(rehearsal.value("start").toString(), QStringLiteral("18:30"));
    EXPECT_TRUE(rehearsal.value("overrides").toArray().isEmpty());
}

// The server changes its schedule while the operator is dragging: the drag ends without an
// edit (its row and item index may name another task by now), and the next drag edits the new
// schedule.
TEST_F(SchedulerSession, AScheduleFromTheServerCancelsADragInProgress) {
    CompleteHandshake();
    dlg->show();
    Push("Doors open");
    schedule::CDoPushTimeSchedule* window = WaitForScheduler("Doors open");
    ASSERT_NE(window, nullptr);
    schedule::CMyMonthCalCtrl& calendar = window->Calendar();
    const int wed = schedule::CellOf(calendar.Dates(), kShowDay);
    const auto [from, to] = DragPoints(calendar, wed, wed + 2, 14 * 60 + 30);
    Mouse(&calendar, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(&calendar, QEvent::MouseMove, to, Qt::LeftButton);
    ASSERT_TRUE(calendar.Dragging());

    Push("Doors open late");
    ASSERT_TRUE(
        WaitUntil([&] { return window->Rows()[0].m_Items[0].m_Caption == "Doors open late"; }));
    EXPECT_FALSE(calendar.Dragging());
    // Had the release sent anything, it would be the next 158 the simulator logs: the one
    // below is the second drag's.
    Mouse(&calendar, QEvent::MouseButtonRelease, to, Qt::NoButton);

    window->Calendar().ShowDate(kShowDay);
    const auto [from2, to2] = DragPoints(calendar, wed, wed + 2, 15 * 60);
    Mouse(&calendar, QEvent::MouseButtonPress, from2, Qt::LeftButton);
    Mouse(&calendar, QEvent::MouseMove, to2, Qt::LeftButton);
    Mouse(&calendar, QEvent::MouseButtonRelease, to2, Qt::NoButton);
    const std::optional<QJsonArray> rows = NextEditedSchedule();
    ASSERT_TRUE(rows.has_value());
    const QJsonObject doors = rows->at(0).toObject().value("items").toArray().at(0).toObject();
    EXPECT_EQ(doors.value("caption").toString(), QStringLiteral("Doors open late"));
    EXPECT_EQ(doors.value("start").toString(), QStringLiteral("2031-05-14 15:00"));
}

}  // namespace
}  // namespace velmora
