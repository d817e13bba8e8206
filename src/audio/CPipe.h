#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "audio/CSoundIn.h"

namespace velmora::audio {

class CaptureDevice;

// The "SpeechMemFile" section other programs of the machine look for once the panel has heard
// voice. The panel neither writes nor reads its bytes; it lasts until the pipe goes.
class SpeechSection {
public:
    static constexpr const char* kName = "SpeechMemFile";
    static constexpr std::size_t kBytes = 1250;
    virtual ~SpeechSection() = default;
};
// Creates the section; none when that failed (the next voiced buffer tries again).
using SpeechSectionFactory = std::function<std::unique_ptr<SpeechSection>()>;

// Push-to-talk: records the microphone into the WAV file the server's order names, at most 15
// seconds of it once voice has been heard, and creates the speech section at the first voiced
// buffer of the run.
//
// Threads: the public calls may come from any thread (the server commands come on the
// connection's); they only post to the capture thread, in order, and never wait for it, so a
// caller holding a lock is never held up by the sound system. Everything of the recording
// itself (the capture object, the start tick, the section) lives on the capture thread. The
// 15-second stop is taken there too, from inside the data callback, without posting.
class CPipe {
public:
    static constexpr std::uint64_t kVoicedLimitMs = 15000;

    // The recording format: PCM, mono, 8000 samples/s, 16 bits; 1000 frames (2000 bytes,
    // 125 ms) a buffer.
    static WaveFormat RecordingFormat();

    CPipe(std::unique_ptr<CaptureDevice> device, SpeechSectionFactory speechSection);
    virtual ~CPipe();
    CPipe(const CPipe&) = delete;
    CPipe& operator=(const CPipe&) = delete;

    // The file of the next recording, a native path (empty: nothing is written). Set it before
    // StartRecord, so that no buffer of the new recording can reach the previous file.
    void SetRecordingFile(std::string nativePath);
    // Starts recording unless a recording runs (stop that first); with no input device nothing
    // is recorded and the next StartRecord tries again.
    void StartRecord();
    // Ends the recording, finishes its file and forgets its name; then runs `then` on the
    // capture thread (for a reply that names the finished file).
    void StopRecord(std::function<void()> then = {});

    // The owner's end: finishes the recording and ends the capture thread; later calls do
    // nothing. Waits for the capture thread.
    void Shutdown();

    // For the owner's tests: runs probe on the capture thread, after everything posted before.
    void OnCaptureThread(std::function<void(CSoundIn& in, bool speechSection)> probe);

    // Tests lower the file limit (see CSoundIn::SetMaxDataBytes).
    void SetMaxDataBytes(std::uint64_t bytes);

private:
    bool OnData(const CBuffer* buffer);
    void DoStop();
    void Post(std::function<void()> task);

    std::unique_ptr<CaptureDevice> m_Device;
    SpeechSectionFactory m_MakeSpeechSection;
    std::atomic<bool> m_Shut{false};
    // Capture thread only.
    CSoundIn m_SoundIn;
    std::uint64_t m_RecordStartTick = 0;  // 0: no recording
    std::unique_ptr<SpeechSection> m_SpeechSection;
};

}  // namespace velmora::audio
