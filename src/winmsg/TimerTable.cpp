/*
 * Keeps one precise QTimer per id, made on first use and started on the table's thread; each
 * timeout calls the shared handler with its id. Killing a timer only stops it, so its entry stays
 * and a later SetTimer reuses it.
 */
#include "winmsg/TimerTable.h"

#include <QThread>
#include <QTimer>
#include <algorithm>

namespace velmora::winmsg {

namespace {
constexpr int kMinimumPeriodMs = 10;
}

TimerTable::TimerTable(QObject* owner, Handler handler)
    : QObject(owner), m_Handler(std::move(handler)) {}

TimerTable::~TimerTable() = default;

void TimerTable::SetTimer(int id, int periodMs) {
    // Timers belong to the thread that starts them, so a call from another thread is queued and
    // takes effect only after it returns.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, id, periodMs] { SetTimerHere(id, periodMs); }, Qt::QueuedConnection);
        return;
    }
    SetTimerHere(id, periodMs);
}

void TimerTable::KillTimer(int id) {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, id] { KillTimerHere(id); }, Qt::QueuedConnection);
        return;
    }
    KillTimerHere(id);
}

bool TimerTable::IsRunning(int id) const {
    auto it = m_Timers.find(id);
    return it != m_Timers.end() && it->second->isActive();
}

int TimerTable::Period(int id) const {
    // at() finds the entry here, because IsRunning has already seen it.
    return IsRunning(id) ? m_Timers.at(id)->interval() : -1;
}

void TimerTable::Fire(int id) {
    if (m_Handler) {
        m_Handler(id);
    }
}

void TimerTable::SetTimerHere(int id, int periodMs) {
    auto& timer = m_Timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer.get(), &QTimer::timeout, this, [this, id] { Fire(id); });
    }
    // start() restarts a running timer with the new period; a period of 3 ms runs at 10.
    timer->start(std::max(periodMs, kMinimumPeriodMs));
}

void TimerTable::KillTimerHere(int id) {
    if (auto it = m_Timers.find(id); it != m_Timers.end()) {
        it->second->stop();
    }
}

}  // namespace velmora::winmsg
