#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "audio/CSoundBase.h"

namespace velmora::audio {

// The four complaints of the reader. The file code runs on audio worker threads, so it never
// shows them itself: they go to the sink the owner supplies, which decides where (playback
// turns them into the reason a sound was not played, which the main window logs).
inline constexpr std::string_view kErrorDescendingIntoFile = "Error descending into file";
inline constexpr std::string_view kErrorDescendingInWave = "Error descending in wave file";
inline constexpr std::string_view kErrorAscendingInFile = "Error ascending in File";
inline constexpr std::string_view kErrorReadingDataChunk = "error reading data chunk";

// One RIFF chunk as found or created: its id, declared length, form type (RIFF chunks only)
// and the file offset of its contents.
struct ChunkInfo {
    std::uint32_t ckid = 0;
    std::uint32_t cksize = 0;
    std::uint32_t fccType = 0;
    std::int64_t dwDataOffset = 0;
};

// 16-bit PCM (or any format record) stored as a RIFF WAVE file: "RIFF", "WAVE", an 18-byte
// "fmt " chunk, then "data" with the samples, which therefore start at byte 46. Created by the
// side that records or plays and deleted by that same side; deleting it finishes the file.
// There is no lock inside: one thread at a time.
class CSoundFile : public CSoundBase {
public:
    enum Mode : int { kNone = 0, kReading = 1, kWriting = 2 };
    using MessageSink = std::function<void(std::string_view message)>;

    // Opens fileName (a native path) for reading; on failure the object is an empty, closed
    // file with mode kNone and the reason, if any, went to messages.
    explicit CSoundFile(std::string fileName, MessageSink messages = {});
    // Creates fileName with the given format, replacing any file of that name. A failure is
    // silent and leaves mode kNone, so every later Write is skipped.
    CSoundFile(std::string fileName, const WaveFormat& format, MessageSink messages = {});
    ~CSoundFile() override;
    CSoundFile(const CSoundFile&) = delete;
    CSoundFile& operator=(const CSoundFile&) = delete;

    // Both return false and change nothing while a file is open.
    bool OpenForWrite();
    bool OpenForRead();

    // Appends sample bytes in writing mode; returns the number written (0 in any other mode, or
    // when the data would no longer fit the 32-bit RIFF lengths).
    std::size_t Write(const void* bytes, std::size_t n);
    // Reads up to capacity sample bytes in reading mode; returns the number read, 0 at the end
    // of the data chunk. Never reads past the data chunk or the end of the file.
    std::size_t Read(void* buffer, std::size_t capacity);

    // In writing mode pads an odd data chunk and writes the final lengths; then closes.
    void Close();

    int GetMode() const { return m_Mode; }
    bool IsOpen() const { return m_hmmio != nullptr; }
    const std::string& FileName() const { return m_FileName; }
    // Reading: sample bytes the data chunk really holds in this file. Writing: bytes so far.
    std::uint64_t DataBytes() const { return m_DataBytes; }
    const ChunkInfo& RiffChunk() const { return m_RiffChunk; }
    const ChunkInfo& SubChunk() const { return m_SubChunk; }

private:
    bool FailRead(std::string_view message);
    // Looks for a chunk with id (and, for a RIFF chunk, form type) between from and end,
    // skipping other chunks with their pad byte. Only a header that lies wholly before end is
    // considered.
    bool FindChunk(std::int64_t from, std::int64_t end, std::uint32_t id, std::uint32_t formType,
                   ChunkInfo& found);
    bool WriteAt(std::int64_t offset, std::uint32_t value);

    std::string m_FileName;
    std::FILE* m_hmmio = nullptr;
    int m_Mode = kNone;
    ChunkInfo m_RiffChunk;
    ChunkInfo m_SubChunk;
    MessageSink m_Messages;
    std::uint64_t m_DataBytes = 0;
    std::uint64_t m_DataRead = 0;
};

}  // namespace velmora::audio
