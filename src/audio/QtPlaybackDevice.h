#pragma once

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "audio/DeviceThread.h"
#include "audio/PlaybackDevice.h"

class QAudioSink;
class QIODevice;
class QTimer;

namespace velmora::audio {

// The default audio output of the machine (Qt Multimedia; PulseAudio on Linux) on a playback
// thread of its own (a DeviceThread): the output, the writes into it and every task
// posted here run there, so nothing of the sound system runs on the caller's thread.
//
// A block counts as done once the output has taken all of it. The sound server still holds
// up to its buffer of sound then, so Close lets that play out (the buffer's length and a
// margin) before the output is stopped, without holding up the playback thread; after Reset it
// stops the output at once.
// Create and destroy it on the GUI thread (see DeviceThread).
class QtPlaybackDevice : public PlaybackDevice {
public:
    QtPlaybackDevice();
    ~QtPlaybackDevice() override;
    QtPlaybackDevice(const QtPlaybackDevice&) = delete;
    QtPlaybackDevice& operator=(const QtPlaybackDevice&) = delete;

    void Post(std::function<void()> task) override;
    void Finish() override;

    bool Open(const WaveFormat& format, Done done) override;
    void Queue(int block, const std::uint8_t* bytes, std::size_t n) override;
    void Reset() override;
    void Close() override;

private:
    struct Pending {
        int block = 0;
        const std::uint8_t* bytes = nullptr;
        std::size_t n = 0;
        std::size_t written = 0;
    };

    // Writes queued blocks as far as the output takes them and hands back the finished ones.
    void Pump();
    // Stops the output and lets it go in a deletion of its own.
    static void Release(QAudioSink* sink);

    std::unique_ptr<DeviceThread> m_Thread;
    // Playback thread only.
    QAudioSink* m_Sink = nullptr;
    QIODevice* m_Io = nullptr;
    QTimer* m_Poll = nullptr;  // a child of the thread's context
    Done m_Done;
    std::deque<Pending> m_Queue;
    bool m_Pumping = false;
    bool m_Cut = false;                   // Reset since Open: Close stops at once
    std::vector<QAudioSink*> m_Draining;  // closed outputs still playing what they hold
};

}  // namespace velmora::audio
