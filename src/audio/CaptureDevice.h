#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "audio/CSoundBase.h"

namespace velmora::audio {

// The microphone end of the capture object, together with the thread the capture runs on.
// The real one is Qt Multimedia's default input on a thread of its own; tests script one.
//
// Threads: Post may be called from any thread; everything else only from a task posted here
// (the capture thread), and the sink is only ever called on that thread.
class CaptureDevice {
public:
    // Receives captured bytes in whatever pieces the device delivers.
    using Sink = std::function<void(const std::uint8_t* bytes, std::size_t n)>;

    virtual ~CaptureDevice() = default;

    // Runs task on the capture thread after every task posted before it. Never waits for the
    // capture thread. After Finish, tasks are dropped.
    virtual void Post(std::function<void()> task) = 0;
    // Runs every task posted so far, then ends the capture thread. The owner's end only.
    virtual void Finish() = 0;

    // Opens the default input with format and starts capturing into sink. False when there is
    // no input device or it refuses the format; then nothing is open.
    virtual bool Open(const WaveFormat& format, Sink sink) = 0;
    // Hands everything captured so far to the sink, now.
    virtual void Flush() = 0;
    // Stops capturing; the sink is not called again. Safe from inside the sink.
    virtual void Close() = 0;
};

}  // namespace velmora::audio
