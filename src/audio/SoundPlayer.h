#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace velmora::audio {

// Plays the sound files the server names (command 165) on the default audio output, for the
// main window's sound worker, which waits for each sound to end before taking the next.
//
// PCM WAV files are read with our own reader and fed to a QAudioSink; anything else Qt
// Multimedia can decode (other WAV codings, OGG, MP3, FLAC, ...) is decoded with a
// QAudioDecoder and fed to the same kind of sink.
//
// Threads: the Qt objects live on a player thread of the player's own that runs an event loop,
// so any thread may call PlayFileSync without one. Create and destroy the player on the GUI
// thread. The audio system can block that thread inside Qt or PulseAudio (a sound server that
// does not answer, a stream that never becomes ready), and nothing from outside can interrupt
// it there. So no caller ever waits on the player thread without a bound: a thread that stops
// answering for the stall bound is abandoned (told to end should it ever come back, never
// joined, and leaked) and the next sound gets a fresh one.
//
// Locks: m_PlayMutex (one sound at a time) is taken before m_Mutex, and is held across the
// bounded wait for a sound; m_Mutex is never held across a wait.
class SoundPlayer {
public:
    // Upper bound of one sound: longer ones are cut there.
    static constexpr int kDefaultMaxPlayMs = 5 * 60 * 1000;
    // How long the decoder may go without progress before the file counts as unplayable.
    static constexpr int kStartTimeoutMs = 5000;
    // How long the player thread may go without answering, or an open output without taking
    // sound it still has to play, before the sound is given up.
    static constexpr int kDefaultStallMs = 3000;
    // How long a cut sound, or the player's end, may take to let go of the output.
    static constexpr int kReleaseMs = 500;

    SoundPlayer();
    // Returns within about kReleaseMs whatever the player thread is doing. Call it only when no
    // PlayFileSync is running (stop the caller's thread after Shutdown).
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Plays nativePath and returns when it has finished: true when it played to its end (or
    // to the upper bound), false when it could not be played or was cut by Stop or Shutdown.
    // A missing or undecodable file returns false promptly. Callers are served one at a time.
    // On failure *failure (when given) says why in a few words; it stays empty when the sound
    // was cut on purpose.
    bool PlayFileSync(const std::string& nativePath, std::string* failure = nullptr);

    // Cuts the sound now playing; its PlayFileSync returns false within about kReleaseMs. Any
    // thread.
    void Stop();
    // Cuts the sound now playing and refuses every later one at once: for the owner's end, so
    // that the thread calling PlayFileSync can be joined promptly. Any thread.
    void Shutdown();

    void SetMaxPlayMs(int ms) { m_MaxPlayMs.store(ms > 0 ? ms : kDefaultMaxPlayMs); }
    void SetStallMs(int ms) { m_StallMs.store(ms > 0 ? ms : kDefaultStallMs); }

    // Player threads given up in this process because they stopped answering.
    static int AbandonedThreads();

    struct Job;
    struct Lane;
    class Core;

private:
    enum class Outcome { kDone, kCut, kTimedOut, kStuck };

    std::shared_ptr<Lane> CurrentLane();
    // Waits for job on lane, within the bounds above.
    static Outcome Await(const std::shared_ptr<Lane>& lane, const std::shared_ptr<Job>& job);
    void Abandon(const std::shared_ptr<Lane>& lane);

    std::atomic<int> m_MaxPlayMs{kDefaultMaxPlayMs};
    std::atomic<int> m_StallMs{kDefaultStallMs};
    std::mutex m_PlayMutex;        // one sound at a time
    std::mutex m_Mutex;            // guards the members below
    std::shared_ptr<Lane> m_Lane;  // the player thread in use; none after one was abandoned
    std::shared_ptr<Job> m_Current;
    bool m_Shutdown = false;
};

}  // namespace velmora::audio
