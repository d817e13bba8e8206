/*
 * Drives the CMyThread worker loop. Start stores the callback and launches Run. Each pass of Run
 * waits on the wake condition for one period or a Wake, clears the signal, calls the callback and
 * counts the pass. Stop sets the stop state under the wake mutex so that every wait ends, then
 * joins the thread. The thread id that Run stores lets Stop and IsCurrent tell whether they are
 * called from the worker itself.
 */
#include "net/CMyThread.h"

#include <chrono>

#include "platform/Tick.h"

namespace velmora::net {

CMyThread::~CMyThread() {
    Stop();
}

bool CMyThread::OnWorkerThread() const {
    return m_ThreadId.load(std::memory_order_acquire) == std::this_thread::get_id();
}

bool CMyThread::Start(Callback callback, void* owner) {
    std::lock_guard control(m_ControlMutex);
    if (m_Thread.joinable()) {
        // A joinable thread whose state is already idle has left Run by itself; any other state
        // means it still runs.
        if (State() != kIdle) {
            return false;
        }
        // The previous thread ended on its own; collect it before reusing the record.
        m_Thread.join();
    }
    m_Callback = std::move(callback);
    m_Owner = owner;
    {
        std::lock_guard lock(m_WakeMutex);
        m_Signalled = false;
        m_State.store(kRunning, std::memory_order_release);
    }
    m_Thread = std::thread([this] { Run(); });
    return true;
}

bool CMyThread::Wake() {
    {
        std::lock_guard lock(m_WakeMutex);
        m_Signalled = true;
    }
    m_WakeCv.notify_all();
    return true;
}

void CMyThread::Stop() {
    const auto requestStop = [this] {
        {
            std::lock_guard lock(m_WakeMutex);
            if (m_State.load(std::memory_order_acquire) != kIdle) {
                m_State.store(kStopRequested, std::memory_order_release);
            }
        }
        m_WakeCv.notify_all();
    };
    // A thread cannot join itself, so a call from inside the callback only requests the stop.
    if (OnWorkerThread()) {
        requestStop();
        return;
    }
    std::lock_guard control(m_ControlMutex);
    if (!m_Thread.joinable()) {
        return;
    }
    requestStop();
    m_Thread.join();
    // The id is cleared after the join, so IsCurrent stays false until Run stores a new one.
    m_ThreadId.store(std::thread::id{}, std::memory_order_release);
    m_State.store(kIdle, std::memory_order_release);
}

bool CMyThread::SleepMs(int ms) {
    std::unique_lock lock(m_WakeMutex);
    const auto stopped = [this] { return m_State.load(std::memory_order_acquire) != kRunning; };
    if (ms <= 0) {
        // With nothing to wait for, it only reports whether the worker still runs.
        return !stopped();
    }
    // wait_for with a predicate returns the predicate's value, so the negation is true only when
    // the whole time ran out without a stop.
    return !m_WakeCv.wait_for(lock, std::chrono::milliseconds(ms), stopped);
}

void CMyThread::Run() {
    m_ThreadId.store(std::this_thread::get_id(), std::memory_order_release);
    while (State() == kRunning) {
        const std::uint64_t passStart = platform::TickMs();
        const int periodMs = PeriodMs();
        {
            std::unique_lock lock(m_WakeMutex);
            const auto released = [this] {
                return m_Signalled || m_State.load(std::memory_order_acquire) != kRunning;
            };
            if (periodMs > 0) {
                m_WakeCv.wait_for(lock, std::chrono::milliseconds(periodMs), released);
            } else {
                m_WakeCv.wait(lock, released);
            }
            // A wake and a time-out are treated alike; either way the event is reset.
            m_Signalled = false;
        }
        const int state = State();
        // A stop requested during the wait: the worker marks itself idle, because a Stop from
        // inside the callback does not join.
        if (state == kStopRequested) {
            m_State.store(kIdle, std::memory_order_release);
            return;
        }
        if (state <= kIdle) {
            return;
        }
        if (m_Callback) {
            m_Callback(*this);
        }
        m_Passes.fetch_add(1, std::memory_order_acq_rel);
        if (State() <= kIdle) {
            return;
        }
        const std::uint64_t passEnd = platform::TickMs();
        // A fast pass (or a clock that went backwards) must not let a zero period spin.
        if (passEnd < passStart || passEnd - passStart < kMinPassMs || periodMs == 0) {
            SleepMs(kMinPassMs);
        }
    }
    m_State.store(kIdle, std::memory_order_release);
}

}  // namespace velmora::net
