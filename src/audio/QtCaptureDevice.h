#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "audio/CaptureDevice.h"
#include "audio/DeviceThread.h"

class QAudioSource;
class QIODevice;
class QTimer;

namespace velmora::audio {

// The default audio input of the machine (Qt Multimedia; PulseAudio on Linux) on a capture
// thread of its own (a DeviceThread): the input, its deliveries and every task posted
// here run there, so nothing of the sound system runs on the caller's thread and no caller
// waits for it.
//
// Create and destroy it on the GUI thread (see DeviceThread).
class QtCaptureDevice : public CaptureDevice {
public:
    QtCaptureDevice();
    ~QtCaptureDevice() override;
    QtCaptureDevice(const QtCaptureDevice&) = delete;
    QtCaptureDevice& operator=(const QtCaptureDevice&) = delete;

    void Post(std::function<void()> task) override;
    void Finish() override;

    bool Open(const WaveFormat& format, Sink sink) override;
    void Flush() override;
    void Close() override;

private:
    void ReadAvailable();

    std::unique_ptr<DeviceThread> m_Thread;
    // Capture thread only.
    QAudioSource* m_Source = nullptr;
    QIODevice* m_Io = nullptr;
    QTimer* m_Poll = nullptr;  // a child of the thread's context
    Sink m_Sink;
};

}  // namespace velmora::audio
