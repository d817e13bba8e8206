#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "audio/CSoundBase.h"

namespace velmora::audio {

class PlaybackDevice;

// Plays what a data callback gives to the default output, in three buffers of m_BufferFrames
// frames: each buffer is offered to the callback, played, and offered again once the device is
// done with it, until the callback gives nothing. Then the play has ended: the buffers still
// queued play out (nothing is cut) and the device closes when the last one comes back.
//
// Threads: the device's thread is the playback thread; the buffers, the device and the data
// callback live there alone. Start and Stop may be called from any thread: Stop only posts,
// Start posts and waits at most AnswerWaitMs for the device's answer. From the playback thread
// itself (a data callback) they act at once. Set the format, m_BufferFrames and the callback
// only while nothing plays; Start takes a copy of each for its play.
//
// m_Playing holds the number of the play in progress (0: none); it is the one thing both sides
// change, and only through atomic swaps, so a play that ends on the playback thread never ends
// a later one. m_Mutex guards the callback and is never held while waiting.
class CSoundOut : public CSoundBase {
public:
    // Fills at most capacity bytes at block and returns how many it filled; 0 (or less) when
    // there is nothing more to play. Runs on the playback thread.
    using DataCallback = std::function<std::int32_t(std::uint8_t* block, std::int32_t capacity)>;

    static constexpr int kBuffers = 3;
    // The longest Start waits for the playback thread to open the device.
    static constexpr int kDefaultAnswerWaitMs = 500;

    explicit CSoundOut(std::unique_ptr<PlaybackDevice> device);
    // Stops what plays and ends the playback thread.
    ~CSoundOut() override;
    CSoundOut(const CSoundOut&) = delete;
    CSoundOut& operator=(const CSoundOut&) = delete;

    // Starts a play. False, changing nothing, while a play is in progress, without a data
    // callback or with a format that makes no buffer; false too when the output cannot be
    // opened (nothing is shown; a later Start tries again) or does not answer in time. A given
    // format replaces m_Format first. When the previous play's last buffers are still being
    // heard, this one follows them.
    bool Start(const WaveFormat* format = nullptr);
    // Cuts the play in progress: what is queued is dropped and the device closes. False when
    // nothing plays.
    bool Stop();
    bool Playing() const { return m_Playing.load() != 0; }

    void SetDataCallback(DataCallback callback);
    void SetAnswerWaitMs(int ms) { m_AnswerWaitMs.store(ms > 0 ? ms : kDefaultAnswerWaitMs); }

    // For tests: runs probe on the playback thread with the number of buffers the device
    // holds and whether it is open.
    void OnPlaybackThread(std::function<void(int queued, bool open)> probe);

private:
    struct Request;
    struct PlayOrder {
        std::uint64_t id = 0;
        WaveFormat format;
        std::size_t bufferBytes = 0;
        DataCallback callback;
    };

    bool OnPlaybackThreadNow() const;
    // Playback thread only, from here on.
    bool DoStart(PlayOrder order);
    bool OpenAndPrime(PlayOrder order);
    void DoStop();
    void OnDone(int block);
    // Offers the block to the callback and queues what it filled; false when it filled nothing.
    bool Fill(int block);
    void EndPlay();
    void CloseDevice();

    std::unique_ptr<PlaybackDevice> m_Device;
    std::atomic<std::uint64_t> m_Playing{0};
    std::atomic<std::uint64_t> m_NextId{1};
    std::atomic<int> m_AnswerWaitMs{kDefaultAnswerWaitMs};
    std::atomic<std::thread::id> m_ThreadId{};
    std::mutex m_Mutex;
    DataCallback m_DataCallback;
    // Playback thread only.
    PlayOrder m_Play;  // the play whose buffers are queued; its id is 0 once it has ended
    std::optional<PlayOrder> m_Next;  // started while the previous play's tail is being heard
    std::array<std::vector<std::uint8_t>, kBuffers> m_Blocks;
    std::array<bool, kBuffers> m_Lent{};  // held by the device
    int m_QueuedBuffers = 0;
    bool m_Open = false;
};

}  // namespace velmora::audio
