#pragma once

#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QObject;

namespace velmora::audio {

// Plays the sound files the server names (command 165) on the default audio output, for the
// main window's sound worker, which waits for each sound to end before taking the next.
//
// PCM WAV files are read with our own reader and fed to a QAudioSink; anything else Qt
// Multimedia can decode (other WAV codings, OGG, MP3, FLAC, ...) is decoded with a
// QAudioDecoder and fed to the same kind of sink.
// The Qt objects live on a thread of the player's own that runs an event loop, so any thread
// may call PlayFileSync without one. Create the player on the GUI thread.
class SoundPlayer {
public:
    // Upper bound of one sound: longer ones are cut there.
    static constexpr int kDefaultMaxPlayMs = 5 * 60 * 1000;
    // How long the decoder may go without progress before the file counts as unplayable.
    static constexpr int kStartTimeoutMs = 5000;

    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Plays nativePath and returns when it has finished: true when it played to its end (or
    // to the upper bound), false when it could not be played or Stop cut it. A missing or
    // undecodable file returns false promptly. Callers are served one at a time.
    bool PlayFileSync(const std::string& nativePath);

    // Cuts the sound now playing; its PlayFileSync returns false soon after. Any thread.
    void Stop();

    void SetMaxPlayMs(int ms) { m_MaxPlayMs.store(ms > 0 ? ms : kDefaultMaxPlayMs); }

    // Receives the WAV reader's messages ("error reading data chunk" and the like). Called on
    // the player's thread: the handler passes them on, it never shows them itself.
    using MessageHandler = std::function<void(const std::string& message)>;
    void SetMessageHandler(MessageHandler handler) {
        std::lock_guard lock(m_JobMutex);
        m_Messages = std::move(handler);
    }

    struct Job;
    class Core;

private:
    QThread m_Thread;
    Core* m_Core = nullptr;  // lives on m_Thread; deleted when it finishes
    std::atomic<int> m_MaxPlayMs{kDefaultMaxPlayMs};
    std::mutex m_PlayMutex;  // one sound at a time
    std::mutex m_JobMutex;
    std::shared_ptr<Job> m_Current;
    MessageHandler m_Messages;
};

}  // namespace velmora::audio
