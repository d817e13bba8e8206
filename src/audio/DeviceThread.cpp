/*
 * Runs posted tasks, in order, on a dedicated Qt thread by queuing each to a context object moved
 * onto that thread. Finish queues a last task that quits the loop, then waits a bounded time for
 * the thread.
 */
#include "audio/DeviceThread.h"

#include <QDeadlineTimer>
#include <QThread>
#include <utility>

namespace velmora::audio {

DeviceThread::DeviceThread(const QString& name) {
    m_Thread = new QThread;
    m_Thread->setObjectName(name);
    m_Context = new QObject;
    m_Context->moveToThread(m_Thread);
    // The context lives on the other thread, so it is deleted through the thread's end rather than
    // here.
    QObject::connect(m_Thread, &QThread::finished, m_Context, &QObject::deleteLater);
    m_Thread->start();
}

DeviceThread::~DeviceThread() {
    Finish({});
}

void DeviceThread::Post(std::function<void()> task) {
    std::lock_guard lock(m_Mutex);
    if (m_Finished) {
        return;
    }
    // Queued under the lock, so no task can land after the quitting task queued by Finish.
    QMetaObject::invokeMethod(m_Context, std::move(task), Qt::QueuedConnection);
}

void DeviceThread::Finish(std::function<void()> last) {
    {
        std::lock_guard lock(m_Mutex);
        if (m_Finished) {
            return;
        }
        m_Finished = true;
        // Queued behind every task posted before, so those run first, then last, then the quit.
        QMetaObject::invokeMethod(
            m_Context,
            [last = std::move(last)] {
                if (last) {
                    last();
                }
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
    }
    // Waited on outside the lock; on timeout the thread object is not deleted.
    if (m_Thread->wait(QDeadlineTimer(kFinishWaitMs))) {
        delete m_Thread;
    }
    // Otherwise the thread is stuck in the sound system: it is left to end (or not) on its
    // own, never joined.
    m_Thread = nullptr;
}

}  // namespace velmora::audio
