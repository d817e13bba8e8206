#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <mutex>

class QThread;

namespace velmora::audio {

// The thread of one sound device, with an event loop: every task posted runs there, in order,
// on a QObject that lives on it (the parent of the device's timers and the receiver of its I/O
// signals), so nothing of the sound system runs on the caller's thread and no caller waits for
// it.
//
// Create and destroy it on the GUI thread. Finish waits for the thread a bounded time; one
// stuck inside the sound system is left behind rather than joined, so the program's end cannot
// hang on it.
//
// Lock: m_Mutex guards m_Finished and is never held while waiting.
class DeviceThread {
public:
    static constexpr int kFinishWaitMs = 3000;

    explicit DeviceThread(const QString& name);
    ~DeviceThread();
    DeviceThread(const DeviceThread&) = delete;
    DeviceThread& operator=(const DeviceThread&) = delete;

    // Nothing runs once Finish was called.
    void Post(std::function<void()> task);
    // Runs `last` on the thread after every task posted so far, then ends the thread. Once.
    void Finish(std::function<void()> last);

    QObject* Context() const { return m_Context; }

private:
    QThread* m_Thread = nullptr;
    QObject* m_Context = nullptr;  // lives on m_Thread; the receiver of every posted task
    std::mutex m_Mutex;
    bool m_Finished = false;
};

}  // namespace velmora::audio
