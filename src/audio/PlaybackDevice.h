#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "audio/CSoundBase.h"

namespace velmora::audio {

// The speaker end of the playback object, together with the thread the playback runs on. The
// real one is Qt Multimedia's default output on a thread of its own; tests script one.
//
// A block handed to Queue stays the playback object's memory but is lent to the device until
// the device hands its number back through the Done call: only then may it be refilled.
//
// Threads: Post may be called from any thread; everything else only from a task posted here
// (the playback thread), and Done is only ever called on that thread.
class PlaybackDevice {
public:
    // The device is done with the block of this number: played, or dropped by Reset.
    using Done = std::function<void(int block)>;

    virtual ~PlaybackDevice() = default;

    // Runs task on the playback thread after every task posted before it. Never waits for the
    // playback thread. After Finish, tasks are dropped.
    virtual void Post(std::function<void()> task) = 0;
    // Runs every task posted so far, then ends the playback thread. The owner's end only.
    virtual void Finish() = 0;

    // Opens the default output with format. False when there is no output device or it refuses
    // the format; then nothing is open.
    virtual bool Open(const WaveFormat& format, Done done) = 0;
    // Plays n bytes of block after everything queued before.
    virtual void Queue(int block, const std::uint8_t* bytes, std::size_t n) = 0;
    // Drops everything queued and not yet played, and hands every such block back, in order.
    virtual void Reset() = 0;
    // Releases the output. What was played and not yet heard is heard first, unless Reset came
    // before; either way the caller is not held up. Safe from inside Done.
    virtual void Close() = 0;
};

}  // namespace velmora::audio
