#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace velmora::net {

// A periodic worker: one thread that runs its callback once per pass, a pass starting when the
// wake event is signalled or the period has run out. The wake event is auto-reset: one Wake
// releases one wait, and a Wake given while a pass runs releases the next wait at once.
//
// Every wait of the worker (the wake wait, the 15 ms pass pause, SleepMs inside the callback)
// ends as soon as a stop is requested, so Stop joins the thread instead of killing it.
class CMyThread {
public:
    using Callback = std::function<void(CMyThread& thread)>;

    static constexpr int kIdle = 0;
    static constexpr int kRunning = 1;
    static constexpr int kStopRequested = 3;
    // A pass that took less than this is followed by a pause of this length.
    static constexpr int kMinPassMs = 15;

    CMyThread() = default;
    ~CMyThread();
    CMyThread(const CMyThread&) = delete;
    CMyThread& operator=(const CMyThread&) = delete;

    // Wait between passes; 0 or negative waits for a Wake without limit. Read at every pass,
    // so it is normally set before Start.
    void SetPeriodMs(int periodMs) { m_PeriodMs.store(periodMs, std::memory_order_relaxed); }
    int PeriodMs() const { return m_PeriodMs.load(std::memory_order_relaxed); }

    // Starts the thread with the wake event not signalled. False when a thread still runs.
    bool Start(Callback callback, void* owner = nullptr);
    // Releases the next (or the current) wait. Returns true.
    bool Wake();
    // Requests the stop, interrupts every wait and joins the thread. Safe on an idle record.
    // Called from the worker's own callback it only requests the stop; the thread ends after
    // the callback returns and the next Start or Stop joins it.
    void Stop();

    // 0 idle or finished, 1 running, 3 stop requested.
    int State() const { return m_State.load(std::memory_order_acquire); }
    bool StopRequested() const { return State() != kRunning; }
    void* Owner() const { return m_Owner; }
    // Passes completed since the record was made (the callback has returned this many times).
    std::uint64_t PassCount() const { return m_Passes.load(std::memory_order_acquire); }

    // For the callback: sleeps `ms`, ending early when a stop is requested. True when the
    // whole time passed.
    bool SleepMs(int ms);
    // True on the worker's own thread.
    bool IsCurrent() const { return OnWorkerThread(); }

private:
    void Run();
    bool OnWorkerThread() const;

    std::atomic<int> m_State{kIdle};
    std::atomic<int> m_PeriodMs{0};
    std::atomic<std::uint64_t> m_Passes{0};
    std::atomic<std::thread::id> m_ThreadId{};

    // Set by Start before the thread exists, read by the thread: the thread's creation orders
    // them.
    Callback m_Callback;
    void* m_Owner = nullptr;

    std::mutex m_WakeMutex;  // guards m_Signalled; state changes that end waits happen under it
    std::condition_variable m_WakeCv;
    bool m_Signalled = false;

    std::mutex m_ControlMutex;  // serialises Start and Stop
    std::thread m_Thread;
};

}  // namespace velmora::net
