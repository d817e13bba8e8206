#include "audio/SoundPlayer.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <condition_variable>
#include <filesystem>
#include <utility>

#include "audio/CSoundFile.h"
#include "audio/SoundFileDevice.h"

namespace velmora::audio {

// One request, shared between the waiting caller and the player thread.
struct SoundPlayer::Job {
    Job(std::string p, int maxMs, MessageHandler m)
        : path(std::move(p)), maxPlayMs(maxMs), messages(std::move(m)) {}

    void Finish(bool ok) {
        std::lock_guard lock(mutex);
        if (done) {
            return;
        }
        done = true;
        played = ok;
        cv.notify_all();
    }

    // True when the job finished within ms.
    bool WaitFor(int ms) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done; });
    }

    bool Played() {
        std::lock_guard lock(mutex);
        return done && played;
    }

    const std::string path;
    const int maxPlayMs;
    const MessageHandler messages;  // what the WAV reader has to say, for the caller
    std::atomic<bool> stopRequested{false};

private:
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool played = false;
};

namespace {

// The sink format for a WAV record, or an invalid format when the sink cannot take the data
// as it is (then a decoder converts it).
QAudioFormat SinkFormatFor(const WaveFormat& wf) {
    QAudioFormat format;
    QAudioFormat::SampleFormat sample = QAudioFormat::Unknown;
    if (wf.wFormatTag == kFormatPcm) {
        switch (wf.wBitsPerSample) {
            case 8:
                sample = QAudioFormat::UInt8;
                break;
            case 16:
                sample = QAudioFormat::Int16;
                break;
            case 32:
                sample = QAudioFormat::Int32;
                break;
            default:
                break;
        }
    } else if (wf.wFormatTag == kFormatIeeeFloat && wf.wBitsPerSample == 32) {
        sample = QAudioFormat::Float;
    }
    const bool sane = sample != QAudioFormat::Unknown && wf.nChannels >= 1 && wf.nChannels <= 8 &&
                      wf.nSamplesPerSec >= 1000 && wf.nSamplesPerSec <= 384000 &&
                      wf.nBlockAlign == wf.nChannels * (wf.wBitsPerSample / 8);
    if (!sane) {
        return format;
    }
    format.setSampleFormat(sample);
    format.setChannelCount(wf.nChannels);
    format.setSampleRate(static_cast<int>(wf.nSamplesPerSec));
    return format;
}

// What the decoder delivers for every non-PCM file: a format every output takes.
QAudioFormat DecodeFormat() {
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// One sound being played, on the player thread. It finishes its job exactly once and then
// deletes itself.
//
// Everything goes out through a QAudioSink: a PCM WAV streamed from our reader, any other file
// decoded into memory first (decoding runs far faster than playing; the upper bound caps it).
// A QMediaPlayer was tried for the second kind: on PulseAudio it lost up to a second of each
// sound, where the sink plays all of it.
class Playback : public QObject {
public:
    Playback(std::shared_ptr<SoundPlayer::Job> job, QObject* parent)
        : QObject(parent), m_Job(std::move(job)) {
        m_Bound.setSingleShot(true);
        m_Drain.setSingleShot(true);
        m_Stall.setSingleShot(true);
        connect(&m_Bound, &QTimer::timeout, this, [this] { Finish(true); });
        connect(&m_Drain, &QTimer::timeout, this, [this] { Finish(true); });
        connect(&m_Stall, &QTimer::timeout, this, [this] { Finish(false); });
    }

    ~Playback() override {
        ReleaseMedia();
        m_Job->Finish(false);
    }

    void Start() {
        if (!StartWav()) {
            StartDecoder();
        }
    }

    void Cancel() { Finish(false); }
    const SoundPlayer::Job* GetJob() const { return m_Job.get(); }

private:
    // PCM WAV through our reader; false when the file is for the decoder instead.
    bool StartWav() {
        CSoundFile::MessageSink sink;
        if (m_Job->messages) {
            sink = [handler = m_Job->messages](std::string_view text) {
                handler(std::string(text));
            };
        }
        auto file = std::make_unique<CSoundFile>(m_Job->path, std::move(sink));
        if (file->GetMode() != CSoundFile::kReading) {
            return false;
        }
        const QAudioFormat format = SinkFormatFor(file->m_Format);
        if (!format.isValid()) {
            return false;
        }
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (!device.isNull() && !device.isFormatSupported(format)) {
            return false;
        }
        if (file->DataBytes() == 0) {
            Finish(true);
            return true;
        }
        auto* source = new SoundFileDevice(std::move(file), this);
        source->open(QIODevice::ReadOnly);
        StartOutput(source, format, source->DurationMs());
        return true;
    }

    void StartDecoder() {
        const QAudioFormat format = DecodeFormat();
        const qint64 capBytes = format.bytesForDuration(qint64{m_Job->maxPlayMs} * 1000);
        m_Decoder = new QAudioDecoder(this);
        m_Decoder->setAudioFormat(format);
        // The decoder and the sink must not be stopped or deleted from inside their own
        // signals (the sink goes on using its state after emitting), so every step that ends
        // one of them is queued.
        connect(m_Decoder, &QAudioDecoder::bufferReady, this, [this, capBytes] {
            const QAudioBuffer buffer = m_Decoder->read();
            if (m_DecodeDone) {
                return;
            }
            m_Decoded.append(buffer.constData<char>(), buffer.byteCount());
            m_Stall.start(SoundPlayer::kStartTimeoutMs);
            if (m_Decoded.size() >= capBytes) {
                m_Decoded.truncate(capBytes);
                EndDecoding();
            }
        });
        connect(m_Decoder, &QAudioDecoder::finished, this, [this] { EndDecoding(); });
        // An error part-way through still plays what came before it; one before any sound
        // means the file is not playable.
        connect(m_Decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this,
                [this] { EndDecoding(); });
        m_Stall.start(SoundPlayer::kStartTimeoutMs);
        const QString path = QFileInfo(QFile::decodeName(m_Job->path.c_str())).absoluteFilePath();
        m_Decoder->setSource(QUrl::fromLocalFile(path));
        m_Decoder->start();
    }

    void EndDecoding() {
        if (!m_DecodeDone) {
            m_DecodeDone = true;
            QMetaObject::invokeMethod(
                this, [this] { PlayDecoded(); }, Qt::QueuedConnection);
        }
    }

    void PlayDecoded() {
        if (m_Decoder == nullptr || m_Finished) {
            return;
        }
        m_Stall.stop();
        ReleaseMedia();
        if (m_Decoded.isEmpty()) {
            Finish(false);
            return;
        }
        const QAudioFormat format = DecodeFormat();
        const qint64 durationMs = format.durationForBytes(m_Decoded.size()) / 1000;
        auto* source = new QBuffer(this);  // owns its bytes: it may outlive this playback
        source->setData(std::exchange(m_Decoded, QByteArray()));
        source->open(QIODevice::ReadOnly);
        StartOutput(source, format, durationMs);
    }

    void StartOutput(QIODevice* source, const QAudioFormat& format, qint64 durationMs) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            Finish(false);
            return;
        }
        m_Source = source;
        m_DurationMs = durationMs;
        m_Sink = new QAudioSink(device, format, this);
        connect(
            m_Sink, &QAudioSink::stateChanged, this, [this] { OnSinkState(); },
            Qt::QueuedConnection);
        m_Clock.start();
        m_Bound.start(m_Job->maxPlayMs);
        m_Sink->start(m_Source);
        if (m_Sink->error() == QAudio::OpenError || m_Sink->error() == QAudio::FatalError) {
            Finish(false);
        }
    }

    void OnSinkState() {
        if (m_Finished) {
            return;
        }
        const QAudio::State state = m_Sink->state();
        if (state == QAudio::IdleState && m_Source->atEnd()) {
            if (!m_Drain.isActive()) {
                // Idle can mean "all handed to the sound server" rather than "all heard":
                // let the rest play out before stopping the sink.
                const qint64 left = m_DurationMs - m_Clock.elapsed();
                if (left > 0) {
                    m_Drain.start(static_cast<int>(std::min<qint64>(left + 100, m_Job->maxPlayMs)));
                } else {
                    Finish(true);
                }
            }
        } else if (state == QAudio::StoppedState && m_Sink->error() != QAudio::NoError) {
            Finish(false);
        }
    }

    void Finish(bool ok) {
        if (m_Finished) {
            return;
        }
        m_Finished = true;
        m_Bound.stop();
        m_Drain.stop();
        m_Stall.stop();
        ReleaseMedia();
        m_Job->Finish(ok);
        deleteLater();
    }

    // Stops the decoder and the sink and lets each go in a deletion of its own. A sink's
    // destructor runs a nested event loop (Qt's PulseAudio sink does), in which the deletion
    // of its parent can be delivered too: deleting it as a child of this playback, or of the
    // player's core, would delete it twice.
    void ReleaseMedia() {
        if (m_Decoder != nullptr) {
            m_Decoder->disconnect(this);
            m_Decoder->stop();
            m_Decoder->setParent(nullptr);
            m_Decoder->deleteLater();
            m_Decoder = nullptr;
        }
        if (m_Sink != nullptr) {
            m_Sink->disconnect(this);
            m_Sink->stop();
            m_Sink->setParent(nullptr);
            if (m_Source != nullptr) {
                m_Source->setParent(m_Sink);  // deleted after the sink that reads it
            }
            m_Sink->deleteLater();
            m_Sink = nullptr;
            m_Source = nullptr;
        }
    }

    std::shared_ptr<SoundPlayer::Job> m_Job;
    QAudioDecoder* m_Decoder = nullptr;
    QByteArray m_Decoded;
    bool m_DecodeDone = false;
    QIODevice* m_Source = nullptr;
    QAudioSink* m_Sink = nullptr;
    QTimer m_Bound;  // the upper bound of one sound
    QTimer m_Drain;  // the tail still in the sound server's buffer
    QTimer m_Stall;  // a decoder that stops making progress
    QElapsedTimer m_Clock;
    qint64 m_DurationMs = 0;
    bool m_Finished = false;
};

}  // namespace

// Lives on the player thread; owns the playback in progress.
class SoundPlayer::Core : public QObject {
public:
    void Run(const std::shared_ptr<Job>& job) {
        CancelActive();
        if (job->stopRequested.load()) {
            job->Finish(false);
            return;
        }
        auto* playback = new Playback(job, this);
        m_Active = playback;
        playback->Start();
    }

    // Cancels the playback in progress, or only the one serving job when it is given.
    void CancelActive(const Job* job = nullptr) {
        if (m_Active != nullptr && (job == nullptr || m_Active->GetJob() == job)) {
            m_Active->Cancel();
        }
    }

private:
    QPointer<Playback> m_Active;
};

SoundPlayer::SoundPlayer() {
    // The media backend's global objects belong to the thread that first touches them: make
    // that the owner's (GUI) thread rather than a worker's.
    QMediaDevices::defaultAudioOutput();
    m_Core = new Core;
    m_Core->moveToThread(&m_Thread);
    QObject::connect(&m_Thread, &QThread::finished, m_Core, &QObject::deleteLater);
    m_Thread.setObjectName(QStringLiteral("sound player"));
    m_Thread.start();
}

SoundPlayer::~SoundPlayer() {
    Stop();
    // Whatever still plays is released on its own thread before that thread's loop ends.
    Core* core = m_Core;
    QMetaObject::invokeMethod(
        core, [core] { core->CancelActive(); }, Qt::BlockingQueuedConnection);
    m_Thread.quit();
    m_Thread.wait();
}

bool SoundPlayer::PlayFileSync(const std::string& nativePath) {
    std::error_code ec;
    if (nativePath.empty() || !std::filesystem::is_regular_file(nativePath, ec)) {
        return false;
    }
    if (QThread::currentThread() == &m_Thread) {
        return false;  // would wait for itself
    }
    std::lock_guard play(m_PlayMutex);
    const int maxPlayMs = m_MaxPlayMs.load();
    MessageHandler messages;
    {
        std::lock_guard lock(m_JobMutex);
        messages = m_Messages;
    }
    auto job = std::make_shared<Job>(nativePath, maxPlayMs, std::move(messages));
    {
        std::lock_guard lock(m_JobMutex);
        m_Current = job;
    }
    Core* core = m_Core;
    QMetaObject::invokeMethod(
        core, [core, job] { core->Run(job); }, Qt::QueuedConnection);

    // The playback bounds itself; this is the last resort should the player thread stall.
    const bool finished = job->WaitFor(maxPlayMs + kStartTimeoutMs + 5000);
    if (!finished) {
        job->stopRequested.store(true);
        QMetaObject::invokeMethod(
            core, [core, job] { core->CancelActive(job.get()); }, Qt::QueuedConnection);
    }
    {
        std::lock_guard lock(m_JobMutex);
        m_Current.reset();
    }
    return finished && job->Played();
}

void SoundPlayer::Stop() {
    std::lock_guard lock(m_JobMutex);
    if (m_Current == nullptr) {
        return;
    }
    m_Current->stopRequested.store(true);
    Core* core = m_Core;
    std::shared_ptr<Job> job = m_Current;
    QMetaObject::invokeMethod(
        core, [core, job] { core->CancelActive(job.get()); }, Qt::QueuedConnection);
}

}  // namespace velmora::audio
