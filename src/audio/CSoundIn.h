#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/CBuffer.h"
#include "audio/CSoundBase.h"
#include "audio/CSoundFile.h"

namespace velmora::audio {

class CaptureDevice;

// Captures from the device into a WAV file and tells its owner which buffers carry voice.
//
// The device delivers in its own piece sizes; they are gathered into buffers of m_BufferFrames
// frames (2000 bytes, 125 ms, at the push-to-talk format), so that the voice test and the
// millisecond rules mean the same whatever the sound system does. Every buffer captured while
// recording goes to the file, voiced or not; a voiced one goes to the data callback first, and
// while no voice has been heard for more than 200 ms every buffer is followed by a silence
// notice (the callback with no buffer).
//
// One file per recording: it is created at the first buffer under the name set before Start,
// and stays open until the owner closes it (or the recording ends itself, below), whatever
// pauses the device makes.
//
// The recording ends itself, with the file finished, when the data callback answers false (the
// owner's limit) or when the next buffer would no longer fit the file's 32-bit lengths.
//
// Threads: not thread-safe. Every call, and the device's deliveries, run on the capture thread
// (CaptureDevice::Post).
class CSoundIn : public CSoundBase {
public:
    // Called with a voiced buffer, or with none for a silence notice. Answering false ends the
    // recording at once: nothing more is written.
    using DataCallback = std::function<bool(const CBuffer* buffer)>;

    // Sample bytes a WAV file can describe: its 32-bit RIFF length counts 38 bytes of header
    // and a pad byte besides them.
    static constexpr std::uint64_t kMaxFileDataBytes = 0xFFFFFFFFull - 38 - 1;
    static constexpr std::uint64_t kSilenceNoticeMs = 200;

    explicit CSoundIn(CaptureDevice& device);
    ~CSoundIn() override;
    CSoundIn(const CSoundIn&) = delete;
    CSoundIn& operator=(const CSoundIn&) = delete;

    // False, changing nothing, while recording, without a data callback, with a format that
    // makes no buffer, or when the device cannot be opened (a later Start tries again). A
    // given format replaces m_Format first.
    bool Start(const WaveFormat* format = nullptr);
    // Ends the recording: what the device still holds is written (whole frames), then the
    // device is closed. The file stays open for CloseFile.
    void Stop();
    // Finishes and closes the recording file, if one is open.
    void CloseFile();

    // The file of the next recording (a native path); empty writes nothing. A file still open
    // is finished first.
    void SetFileName(std::string nativePath);
    const std::string& FileName() const { return m_FileName; }
    void SetDataCallback(DataCallback callback) { m_DataCallback = std::move(callback); }
    // Tests lower it to reach the limit without writing gigabytes.
    void SetMaxDataBytes(std::uint64_t bytes) { m_MaxDataBytes = bytes; }

    bool Recording() const { return m_Recording; }
    bool FileOpen() const { return m_pFile != nullptr && m_pFile->IsOpen(); }
    std::uint64_t FileDataBytes() const { return m_pFile ? m_pFile->DataBytes() : 0; }

    // The voice test of one buffer: its first 2000 bytes read as signed 8-bit values, whatever
    // the sample width; the values above 2 must average (integer division) more than 20.
    static bool CarriesVoice(const std::uint8_t* bytes, std::size_t n);

private:
    void OnCaptured(const std::uint8_t* bytes, std::size_t n);
    // False when the buffer ended the recording.
    bool ProcessBuffer(const std::uint8_t* bytes, std::size_t n);
    bool Write(const std::uint8_t* bytes, std::size_t n);
    void EndItself();

    CaptureDevice& m_Device;
    std::string m_FileName;
    std::unique_ptr<CSoundFile> m_pFile;  // created at the first buffer; kept on a failed open
    DataCallback m_DataCallback;
    std::uint64_t m_LastVoiceTick = 0;  // 0: no voice yet in this recording
    bool m_Recording = false;
    std::vector<std::uint8_t> m_Pending;  // the buffer being gathered
    std::uint64_t m_MaxDataBytes = kMaxFileDataBytes;
};

}  // namespace velmora::audio
