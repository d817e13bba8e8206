#include "audio/QtPlaybackDevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "audio/QtWaveFormat.h"

namespace velmora::audio {

namespace {

// The sound server's buffer for this output: a little less than one buffer of the playback
// object at the push-to-talk format, so that the three buffers keep it fed while what it holds
// (and what Close lets play out) stays short.
constexpr int kSinkBufferMs = 100;
// How often queued blocks are written into the output as it makes room.
constexpr int kPollMs = 10;
// Beyond the sound server's buffer: the server's own period and scheduling.
constexpr int kDrainMarginMs = 100;

}  // namespace

QtPlaybackDevice::QtPlaybackDevice() {
    // The media backend's global objects belong to the thread that first touches them: make
    // that the owner's (GUI) thread rather than the playback thread.
    QMediaDevices::defaultAudioOutput();
    m_Thread = std::make_unique<DeviceThread>(QStringLiteral("sound playback"));
}

QtPlaybackDevice::~QtPlaybackDevice() {
    Finish();
}

void QtPlaybackDevice::Post(std::function<void()> task) {
    m_Thread->Post(std::move(task));
}

void QtPlaybackDevice::Finish() {
    // After every task posted so far: release the device on its own thread, then end.
    m_Thread->Finish([this] {
        m_Cut = true;
        m_Queue.clear();
        Close();
        for (QAudioSink* sink : m_Draining) {
            Release(sink);
        }
        m_Draining.clear();
    });
}

bool QtPlaybackDevice::Open(const WaveFormat& format, Done done) {
    if (m_Sink != nullptr) {
        m_Cut = true;
        m_Queue.clear();
        Close();
    }
    const QAudioFormat qtFormat = ToQtAudioFormat(format);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (!qtFormat.isValid() || device.isNull()) {
        return false;
    }
    // No parent: a sink's destructor can run a nested event loop (Qt's PulseAudio sink does),
    // in which a parent's own deletion could be delivered and delete it twice.
    auto* sink = new QAudioSink(device, qtFormat);
    sink->setBufferSize(static_cast<qsizetype>(qtFormat.bytesForDuration(kSinkBufferMs * 1000)));
    QIODevice* io = sink->start();
    if (io == nullptr || sink->error() != QAudio::NoError) {
        Release(sink);
        return false;
    }
    m_Sink = sink;
    m_Io = io;
    m_Done = std::move(done);
    m_Cut = false;
    if (m_Poll == nullptr) {
        m_Poll = new QTimer(m_Thread->Context());
        m_Poll->setInterval(kPollMs);
        QObject::connect(m_Poll, &QTimer::timeout, m_Thread->Context(), [this] { Pump(); });
    }
    m_Poll->start();
    return true;
}

void QtPlaybackDevice::Queue(int block, const std::uint8_t* bytes, std::size_t n) {
    if (m_Sink == nullptr) {
        return;
    }
    m_Queue.push_back(Pending{block, bytes, n, 0});
    // Not from here: the Done call it may make would run inside the caller's own Queue.
    QMetaObject::invokeMethod(
        m_Thread->Context(), [this] { Pump(); }, Qt::QueuedConnection);
}

void QtPlaybackDevice::Pump() {
    if (m_Pumping) {
        return;
    }
    m_Pumping = true;
    const qsizetype frame = m_Sink != nullptr ? std::max(m_Sink->format().bytesPerFrame(), 1) : 1;
    while (m_Io != nullptr && !m_Queue.empty()) {
        Pending& p = m_Queue.front();
        if (p.written < p.n) {
            // The sound server takes whole frames only.
            const qsizetype room = m_Sink->bytesFree() / frame * frame;
            const auto want = std::min<qsizetype>(room, static_cast<qsizetype>(p.n - p.written));
            if (want <= 0) {
                break;
            }
            const qint64 put =
                m_Io->write(reinterpret_cast<const char*>(p.bytes + p.written), want);
            if (put <= 0) {
                break;
            }
            p.written += static_cast<std::size_t>(put);
            continue;
        }
        const int block = p.block;
        m_Queue.pop_front();
        // A copy: the owner may close the output, or open the next, from inside the call.
        const Done done = m_Done;
        if (done) {
            done(block);
        }
    }
    m_Pumping = false;
}

void QtPlaybackDevice::Reset() {
    m_Cut = true;
    std::deque<Pending> dropped;
    dropped.swap(m_Queue);
    const Done done = m_Done;
    for (const Pending& p : dropped) {
        if (done) {
            done(p.block);
        }
    }
}

void QtPlaybackDevice::Close() {
    if (m_Poll != nullptr) {
        m_Poll->stop();
    }
    m_Queue.clear();
    m_Done = nullptr;
    if (m_Sink == nullptr) {
        return;
    }
    QAudioSink* sink = m_Sink;
    m_Sink = nullptr;
    m_Io = nullptr;
    if (m_Cut) {
        Release(sink);
        return;
    }
    // Everything has been handed to the sound server, not yet heard: stopping now would throw
    // away what it still holds (the last tenth of a second of every sound). Let it play out.
    const qint64 heldMs = sink->format().durationForBytes(sink->bufferSize()) / 1000;
    m_Draining.push_back(sink);
    QTimer::singleShot(static_cast<int>(heldMs) + kDrainMarginMs, m_Thread->Context(),
                       [this, sink] {
                           const auto it = std::find(m_Draining.begin(), m_Draining.end(), sink);
                           if (it != m_Draining.end()) {
                               m_Draining.erase(it);
                               Release(sink);
                           }
                       });
}

void QtPlaybackDevice::Release(QAudioSink* sink) {
    sink->stop();
    // Possibly inside the output's own signal: it goes once that has returned.
    sink->deleteLater();
}

}  // namespace velmora::audio
