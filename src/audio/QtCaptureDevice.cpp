#include "audio/QtCaptureDevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <utility>

#include "audio/QtWaveFormat.h"

namespace velmora::audio {

namespace {

// The source's own buffer: small, so that captured sound reaches the capture object in pieces
// of a few tens of milliseconds instead of waiting for a large device period.
constexpr int kSourceBufferMs = 40;
// Qt's PulseAudio input announces new sound only every quarter of a second or so, though it
// has it in pieces of 20 ms: it is also read on this period, so that a recording's first
// buffer (125 ms of sound) is not held back by the announcement.
constexpr int kPollMs = 20;

}  // namespace

QtCaptureDevice::QtCaptureDevice() {
    // The media backend's global objects belong to the thread that first touches them: make
    // that the owner's (GUI) thread rather than the capture thread.
    QMediaDevices::defaultAudioInput();
    m_Thread = std::make_unique<DeviceThread>(QStringLiteral("sound capture"));
}

QtCaptureDevice::~QtCaptureDevice() {
    Finish();
}

void QtCaptureDevice::Post(std::function<void()> task) {
    m_Thread->Post(std::move(task));
}

void QtCaptureDevice::Finish() {
    // After every task posted so far: release the device on its own thread, then end.
    m_Thread->Finish([this] { Close(); });
}

bool QtCaptureDevice::Open(const WaveFormat& format, Sink sink) {
    Close();
    const QAudioFormat qtFormat = ToQtAudioFormat(format);
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (!qtFormat.isValid() || device.isNull()) {
        return false;
    }
    auto* source = new QAudioSource(device, qtFormat, m_Thread->Context());
    source->setBufferSize(
        static_cast<qsizetype>(qtFormat.bytesForDuration(kSourceBufferMs * 1000)));
    QIODevice* io = source->start();
    if (io == nullptr || source->error() != QAudio::NoError) {
        source->stop();
        delete source;
        return false;
    }
    m_Source = source;
    m_Io = io;
    m_Sink = std::move(sink);
    QObject::connect(io, &QIODevice::readyRead, m_Thread->Context(), [this] { ReadAvailable(); });
    if (m_Poll == nullptr) {
        m_Poll = new QTimer(m_Thread->Context());
        m_Poll->setInterval(kPollMs);
        QObject::connect(m_Poll, &QTimer::timeout, m_Thread->Context(),
                         [this] { ReadAvailable(); });
    }
    m_Poll->start();
    return true;
}

void QtCaptureDevice::ReadAvailable() {
    while (m_Io != nullptr && m_Sink) {
        const QByteArray chunk = m_Io->readAll();
        if (chunk.isEmpty()) {
            return;
        }
        // A copy: the sink may close the input from inside the call.
        const Sink sink = m_Sink;
        sink(reinterpret_cast<const std::uint8_t*>(chunk.constData()),
             static_cast<std::size_t>(chunk.size()));
    }
}

void QtCaptureDevice::Flush() {
    ReadAvailable();
}

void QtCaptureDevice::Close() {
    m_Sink = nullptr;
    if (m_Poll != nullptr) {
        m_Poll->stop();
    }
    if (m_Source == nullptr) {
        return;
    }
    if (m_Io != nullptr) {
        m_Io->disconnect(m_Thread->Context());
    }
    m_Source->stop();
    // Possibly inside the input's own signal: it goes once that has returned.
    m_Source->deleteLater();
    m_Source = nullptr;
    m_Io = nullptr;
}

}  // namespace velmora::audio
