#include "audio/SoundPlayer.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "audio/CSoundFile.h"
#include "audio/SoundFileDevice.h"

namespace velmora::audio {

namespace {

// The hang guards count real time: they bound waits on a condition variable, which no driven
// test clock could end early.
std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<int> g_AbandonedCount{0};

}  // namespace

// One request, shared between the waiting caller and the player thread, which may outlive the
// caller's interest in it.
struct SoundPlayer::Job {
    Job(std::string p, int maxMs, int stall)
        : path(std::move(p)), maxPlayMs(maxMs), stallMs(stall) {}

    // The player thread takes the job; false when the caller withdrew it first.
    bool Claim() {
        int expected = kWaiting;
        return state.compare_exchange_strong(expected, kClaimed);
    }
    // The caller takes the job back before any player thread started it.
    bool Withdraw() {
        int expected = kWaiting;
        return state.compare_exchange_strong(expected, kWithdrawn);
    }

    void Finish(bool ok, std::string why) {
        std::lock_guard lock(mutex);
        if (done) {
            return;
        }
        done = true;
        played = ok;
        failure = std::move(why);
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

    std::string Failure() {
        std::lock_guard lock(mutex);
        return failure;
    }

    const std::string path;
    const int maxPlayMs;
    const int stallMs;
    std::atomic<bool> stopRequested{false};

private:
    static constexpr int kWaiting = 0;
    static constexpr int kClaimed = 1;
    static constexpr int kWithdrawn = 2;

    std::atomic<int> state{kWaiting};
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool played = false;
    std::string failure;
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
        connect(&m_Stall, &QTimer::timeout, this, [this] {
            Finish(false, m_DecoderError.empty() ? "the decoder made no progress" : m_DecoderError);
        });
        connect(&m_Watch, &QTimer::timeout, this, [this] { WatchOutput(); });
    }

    ~Playback() override {
        ReleaseMedia();
        m_Job->Finish(false, {});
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
        // The reader's complaints only explain a failure, should the decoder not take the file
        // either; they are never shown (those messages belong to the recording side).
        auto complaint = std::make_shared<std::string>();
        auto file = std::make_unique<CSoundFile>(
            m_Job->path, [complaint](std::string_view text) { *complaint = text; });
        m_ReaderComplaint = *complaint;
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
        auto* source = new SoundFileDevice(std::move(file), this);
        if (source->PlayableBytes() == 0) {
            delete source;
            Finish(true);
            return true;
        }
        // Unbuffered, so that what the source has handed out is what the sink has taken.
        source->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        m_FileSource = source;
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
        connect(m_Decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this, [this] {
            m_DecoderError = m_Decoder->errorString().toStdString();
            EndDecoding();
        });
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
        const QAudioFormat format = DecodeFormat();
        // Whole frames only, as for our own reader.
        m_Decoded.truncate(m_Decoded.size() - m_Decoded.size() % format.bytesPerFrame());
        if (m_Decoded.isEmpty()) {
            std::string why = "not a sound file that can be played";
            if (!m_ReaderComplaint.empty()) {
                why += " (" + m_ReaderComplaint + ")";
            } else if (!m_DecoderError.empty()) {
                why += " (" + m_DecoderError + ")";
            }
            Finish(false, why);
            return;
        }
        const qint64 durationMs = format.durationForBytes(m_Decoded.size()) / 1000;
        auto* source = new QBuffer(this);  // owns its bytes: it may outlive this playback
        source->setData(std::exchange(m_Decoded, QByteArray()));
        source->open(QIODevice::ReadOnly);
        StartOutput(source, format, durationMs);
    }

    void StartOutput(QIODevice* source, const QAudioFormat& format, qint64 durationMs) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            Finish(false, "no audio output device");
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
        // This call can block inside the sound system; the caller's stall bound covers it.
        m_Sink->start(m_Source);
        if (m_Job->stopRequested.load()) {
            Finish(false);  // given up while the output was starting
            return;
        }
        if (m_Sink->error() == QAudio::OpenError || m_Sink->error() == QAudio::FatalError) {
            Finish(false, "the audio output could not be opened");
            return;
        }
        m_LastProgress = Progress();
        m_ProgressClock.start();
        m_Watch.start(kWatchMs);
    }

    // Bytes the sink has taken from the source so far.
    qint64 Progress() const {
        if (m_FileSource != nullptr) {
            return static_cast<qint64>(m_FileSource->BytesRead());
        }
        return m_Source != nullptr ? m_Source->pos() : 0;
    }

    // An open output must keep taking the sound it still has to play, and must be done with
    // it within its playing time and the stall bound; otherwise the sound is given up rather
    // than waited for until the upper bound.
    void WatchOutput() {
        if (m_Finished || m_Sink == nullptr) {
            return;
        }
        const qint64 progress = Progress();
        if (progress != m_LastProgress) {
            m_LastProgress = progress;
            m_ProgressClock.restart();
        } else if (!m_Source->atEnd() && m_ProgressClock.elapsed() > m_Job->stallMs) {
            Finish(false,
                   "the audio output took no sound for " + std::to_string(m_Job->stallMs) + " ms");
            return;
        }
        if (m_Clock.elapsed() > m_DurationMs + m_Job->stallMs &&
            m_Clock.elapsed() < m_Job->maxPlayMs) {
            Finish(false, "the audio output had not played the sound " +
                              std::to_string(m_Job->stallMs) + " ms after its end");
        }
    }

    void OnSinkState() {
        if (m_Finished) {
            return;
        }
        const QAudio::State state = m_Sink->state();
        if (state == QAudio::IdleState && m_Source->atEnd()) {
            if (!m_Drain.isActive()) {
                // Idle means "all handed to the sound server", not "all heard": the server
                // still holds up to a buffer of it, and stopping the sink now throws that away
                // (the last tenth of a second or more of every sound). Let it play out: the
                // buffer's length, or the rest of the sound's own time if that is longer.
                const qint64 buffered =
                    m_Sink->format().durationForBytes(m_Sink->bufferSize()) / 1000;
                const qint64 left = std::max(buffered, m_DurationMs - m_Clock.elapsed());
                m_Drain.start(
                    static_cast<int>(std::min<qint64>(left + kDrainMarginMs, m_Job->maxPlayMs)));
            }
        } else if (state == QAudio::StoppedState && m_Sink->error() != QAudio::NoError) {
            Finish(false, "the audio output failed");
        }
    }

    void Finish(bool ok, std::string why = {}) {
        if (m_Finished) {
            return;
        }
        m_Finished = true;
        m_Bound.stop();
        m_Drain.stop();
        m_Stall.stop();
        m_Watch.stop();
        ReleaseMedia();
        m_Job->Finish(ok, std::move(why));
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
            m_FileSource = nullptr;
        }
    }

    static constexpr int kWatchMs = 200;
    // Beyond the sound server's buffer: the server's own period and scheduling.
    static constexpr int kDrainMarginMs = 100;

    std::shared_ptr<SoundPlayer::Job> m_Job;
    QAudioDecoder* m_Decoder = nullptr;
    QByteArray m_Decoded;
    bool m_DecodeDone = false;
    std::string m_ReaderComplaint;
    std::string m_DecoderError;
    QIODevice* m_Source = nullptr;
    SoundFileDevice* m_FileSource = nullptr;  // m_Source when it is our reader
    QAudioSink* m_Sink = nullptr;
    QTimer m_Bound;  // the upper bound of one sound
    QTimer m_Drain;  // the tail still in the sound server's buffer
    QTimer m_Stall;  // a decoder that stops making progress
    QTimer m_Watch;  // an output that stops taking sound
    QElapsedTimer m_Clock;
    QElapsedTimer m_ProgressClock;
    qint64 m_LastProgress = 0;
    qint64 m_DurationMs = 0;
    bool m_Finished = false;
};

}  // namespace

// Lives on a player thread; owns the playback in progress.
class SoundPlayer::Core : public QObject {
public:
    void Run(const std::shared_ptr<Job>& job) {
        if (!job->Claim()) {
            return;  // given up before this thread came to it
        }
        CancelActive();
        if (job->stopRequested.load()) {
            job->Finish(false, {});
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

// One player thread with its core. The time of its last answer is shared, so that it can be
// read after the lane is abandoned.
struct SoundPlayer::Lane {
    QThread* thread = nullptr;
    Core* core = nullptr;  // lives on thread; deleted when the thread finishes
    std::shared_ptr<std::atomic<std::int64_t>> answeredMs;

    static std::shared_ptr<Lane> Start() {
        auto lane = std::make_shared<Lane>();
        lane->thread = new QThread;
        lane->thread->setObjectName(QStringLiteral("sound player"));
        lane->core = new Core;
        lane->core->moveToThread(lane->thread);
        QObject::connect(lane->thread, &QThread::finished, lane->core, &QObject::deleteLater);
        lane->answeredMs = std::make_shared<std::atomic<std::int64_t>>(SteadyMs());
        lane->thread->start();
        return lane;
    }

    // Asks the thread to answer; a thread busy inside the sound system answers late or never.
    void Ping() const {
        QMetaObject::invokeMethod(
            core, [answered = answeredMs] { answered->store(SteadyMs()); }, Qt::QueuedConnection);
    }
    bool SilentFor(int ms) const { return SteadyMs() - answeredMs->load() > ms; }

    // Lanes given up: kept here, reachable, until their thread is seen to have ended (it may
    // never end). The list itself is never destroyed, so the end of the program cannot wait
    // on one of them.
    static void KeepAbandoned(std::shared_ptr<Lane> lane) {
        static auto* mutex = new std::mutex;
        static auto* lanes = new std::vector<std::shared_ptr<Lane>>;
        std::lock_guard lock(*mutex);
        if (lane != nullptr) {
            lanes->push_back(std::move(lane));
            g_AbandonedCount.fetch_add(1);
        }
        std::erase_if(*lanes, [](const std::shared_ptr<Lane>& l) {
            if (!l->thread->isFinished()) {
                return false;
            }
            l->thread->wait();
            delete l->thread;
            return true;
        });
    }

    // Cancels what plays and ends the thread once its loop runs again.
    void End() const {
        Core* c = core;
        QMetaObject::invokeMethod(
            c,
            [c] {
                c->CancelActive();
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
    }
};

SoundPlayer::SoundPlayer() {
    // The media backend's global objects belong to the thread that first touches them: make
    // that the owner's (GUI) thread rather than a worker's.
    QMediaDevices::defaultAudioOutput();
    m_Lane = Lane::Start();
}

SoundPlayer::~SoundPlayer() {
    Shutdown();
    std::shared_ptr<Lane> lane;
    {
        std::lock_guard lock(m_Mutex);
        lane = std::move(m_Lane);
    }
    if (lane == nullptr) {
        return;
    }
    // Whatever still plays is released on its own thread before that thread's loop ends.
    lane->End();
    if (lane->thread->wait(QDeadlineTimer(kReleaseMs))) {
        delete lane->thread;
        Lane::KeepAbandoned(nullptr);  // and the threads given up earlier that have ended since
    } else {
        // Stuck in the sound system: it may never come back, and joining it would hang the
        // program's end. End has told it to finish should it return.
        Lane::KeepAbandoned(std::move(lane));
    }
}

int SoundPlayer::AbandonedThreads() {
    return g_AbandonedCount.load();
}

std::shared_ptr<SoundPlayer::Lane> SoundPlayer::CurrentLane() {
    std::lock_guard lock(m_Mutex);
    if (m_Lane == nullptr) {
        m_Lane = Lane::Start();  // the one before was given up
    }
    return m_Lane;
}

void SoundPlayer::Abandon(const std::shared_ptr<Lane>& lane) {
    {
        std::lock_guard lock(m_Mutex);
        if (m_Lane == lane) {
            m_Lane.reset();
        }
        lane->End();
    }
    Lane::KeepAbandoned(lane);
}

SoundPlayer::Outcome SoundPlayer::Await(const std::shared_ptr<Lane>& lane,
                                        const std::shared_ptr<Job>& job) {
    constexpr int kPollMs = 50;
    // The playback bounds itself; these are the last resorts should the thread stall.
    const std::int64_t lastResortMs = SteadyMs() + job->maxPlayMs + kStartTimeoutMs + job->stallMs;
    std::int64_t cutByMs = 0;  // set once the sound has been cut
    bool timedOut = false;
    Core* core = lane->core;
    while (!job->WaitFor(kPollMs)) {
        if (lane->SilentFor(job->stallMs)) {
            return Outcome::kStuck;
        }
        lane->Ping();
        const std::int64_t now = SteadyMs();
        if (cutByMs == 0 && (job->stopRequested.load() || now > lastResortMs)) {
            timedOut = !job->stopRequested.exchange(true);
            QMetaObject::invokeMethod(
                core, [core, job] { core->CancelActive(job.get()); }, Qt::QueuedConnection);
            cutByMs = now + kReleaseMs;
        }
        if (cutByMs != 0 && now > cutByMs) {
            // Cut, and the thread has not let go yet: it answers again soon, or the next
            // sound finds out that it does not.
            break;
        }
    }
    if (timedOut) {
        return Outcome::kTimedOut;
    }
    return job->WaitFor(0) ? Outcome::kDone : Outcome::kCut;
}

bool SoundPlayer::PlayFileSync(const std::string& nativePath, std::string* failure) {
    auto fail = [failure](std::string why) {
        if (failure != nullptr) {
            *failure = std::move(why);
        }
        return false;
    };
    if (failure != nullptr) {
        failure->clear();
    }
    std::error_code ec;
    if (nativePath.empty() || !std::filesystem::is_regular_file(nativePath, ec)) {
        return fail("no such file");
    }
    {
        std::lock_guard lock(m_Mutex);
        if (m_Lane != nullptr && QThread::currentThread() == m_Lane->thread) {
            return fail("asked on the player's own thread");  // would wait for itself
        }
    }
    std::lock_guard play(m_PlayMutex);
    const int stallMs = m_StallMs.load();
    const int maxPlayMs = m_MaxPlayMs.load();

    // A thread that got stuck before taking the job (letting go of the previous sound, say)
    // is replaced and the sound tried once more on a fresh one.
    for (int attempt = 0;; ++attempt) {
        auto job = std::make_shared<Job>(nativePath, maxPlayMs, stallMs);
        const std::shared_ptr<Lane> lane = CurrentLane();
        {
            std::lock_guard lock(m_Mutex);
            if (m_Shutdown) {
                return false;
            }
            m_Current = job;
        }
        Core* core = lane->core;
        QMetaObject::invokeMethod(
            core, [core, job] { core->Run(job); }, Qt::QueuedConnection);
        lane->answeredMs->store(SteadyMs());

        const Outcome outcome = Await(lane, job);
        {
            std::lock_guard lock(m_Mutex);
            m_Current.reset();
        }
        switch (outcome) {
            case Outcome::kDone: {
                if (job->Played()) {
                    return true;
                }
                const std::string why = job->Failure();
                return why.empty() && !job->stopRequested.load() ? fail("not played") : fail(why);
            }
            case Outcome::kCut:
                return false;
            case Outcome::kTimedOut:
                return fail("not finished after " + std::to_string(maxPlayMs) + " ms");
            case Outcome::kStuck:
                job->stopRequested.store(true);  // should the thread ever come back to it
                Abandon(lane);
                if (job->Withdraw() && attempt == 0) {
                    continue;  // never started: try again on a fresh thread
                }
                job->Finish(false, {});
                return fail("the sound player did not answer for " + std::to_string(stallMs) +
                            " ms");
        }
    }
}

void SoundPlayer::Stop() {
    std::lock_guard lock(m_Mutex);
    if (m_Current == nullptr) {
        return;
    }
    m_Current->stopRequested.store(true);
    if (m_Lane != nullptr) {
        Core* core = m_Lane->core;
        std::shared_ptr<Job> job = m_Current;
        QMetaObject::invokeMethod(
            core, [core, job] { core->CancelActive(job.get()); }, Qt::QueuedConnection);
    }
}

void SoundPlayer::Shutdown() {
    {
        std::lock_guard lock(m_Mutex);
        m_Shutdown = true;
    }
    Stop();
}

}  // namespace velmora::audio
