/*
 * Reads and writes RIFF WAVE files through C stdio. For writing, OpenForWrite lays down a 46-byte
 * header with zero lengths, Write appends samples while counting m_DataBytes, and Close pads an
 * odd data chunk and patches the two lengths. For reading, OpenForRead uses FindChunk to walk to
 * RIFF/WAVE, then "fmt ", then "data", clamping every declared length to the file size, and leaves
 * the file positioned at the first sample so that Read can stream up to m_DataBytes. m_SubChunk
 * describes the fmt chunk first and the data chunk afterwards; m_hmmio and m_Mode together say
 * which side is open.
 */
#include "audio/CSoundFile.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "audio/RiffBytes.h"
#include "platform/Log.h"

namespace velmora::audio {

namespace {

// Puts the first character in the low byte, so the value equals Get32 of the same four bytes as
// they appear in the file.
constexpr std::uint32_t FourCC(const char (&id)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(id[0])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(id[1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(id[2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(id[3])) << 24);
}

constexpr std::uint32_t kRiff = FourCC("RIFF");
constexpr std::uint32_t kWave = FourCC("WAVE");
constexpr std::uint32_t kFmt = FourCC("fmt ");
constexpr std::uint32_t kData = FourCC("data");

// Everything the RIFF length counts besides the samples and their pad byte: "WAVE", the fmt
// chunk with its header, and the data chunk header.
constexpr std::uint64_t kRiffOverhead = 4 + 8 + kWaveFormatBytes + 8;

using riff::Get32;
using riff::Put32;

// Seeks to an absolute position from the start of the file and returns true only when fseek
// succeeds.
bool Seek(std::FILE* f, std::int64_t offset) {
    return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0;
}

// Returns true only when fwrite accepted all n bytes.
bool WriteAll(std::FILE* f, const void* bytes, std::size_t n) {
    return std::fwrite(bytes, 1, n, f) == n;
}

}  // namespace

CSoundFile::CSoundFile(std::string fileName, MessageSink messages)
    : m_FileName(std::move(fileName)), m_Messages(std::move(messages)) {
    // OpenForRead sets the mode to kNone when it fails.
    m_Mode = kReading;
    OpenForRead();
}

CSoundFile::CSoundFile(std::string fileName, const WaveFormat& format, MessageSink messages)
    : m_FileName(std::move(fileName)), m_Messages(std::move(messages)) {
    m_Format = format;
    m_Mode = kWriting;
    OpenForWrite();
}

CSoundFile::~CSoundFile() {
    Close();
}

bool CSoundFile::OpenForWrite() {
    if (m_hmmio != nullptr) {
        return false;
    }
    m_hmmio = std::fopen(m_FileName.c_str(), "wb");
    if (m_hmmio == nullptr) {
        platform::LogWarning("audio", "sound file " + m_FileName + " could not be created");
        m_Mode = kNone;
        return false;
    }
    // Offset 8 is where "WAVE" sits; the fmt contents begin at 20, which is 12 plus the 8-byte
    // chunk header.
    m_RiffChunk = ChunkInfo{kRiff, 0, kWave, 8};
    m_SubChunk = ChunkInfo{kFmt, static_cast<std::uint32_t>(kWaveFormatBytes), 0, 20};
    m_DataBytes = 0;

    // The record holds exactly 18 bytes: a cbSize above 0 would announce extra format bytes we
    // do not have, so the file says 0 and stays self-consistent.
    WaveFormat stored = m_Format;
    stored.cbSize = 0;
    std::uint8_t format[kWaveFormatBytes];
    EncodeWaveFormat(stored, format);

    // Lengths start at 0 and are written by Close; a file never closed keeps them.
    std::uint8_t header[46] = {};
    // Header layout: "RIFF" at 0 with its length at 4, "WAVE" at 8, "fmt " at 12 with length 18 at
    // 16, the record at 20 to 37, "data" at 38 with its length at 42, and samples from 46.
    Put32(header + 0, kRiff);
    Put32(header + 8, kWave);
    Put32(header + 12, kFmt);
    Put32(header + 16, static_cast<std::uint32_t>(kWaveFormatBytes));
    std::copy_n(format, kWaveFormatBytes, header + 20);
    Put32(header + 38, kData);
    if (!WriteAll(m_hmmio, header, sizeof header)) {
        platform::LogWarning("audio", "sound file " + m_FileName + ": header not written");
        std::fclose(m_hmmio);
        m_hmmio = nullptr;
        m_Mode = kNone;
        return false;
    }
    // From here on m_SubChunk describes the data chunk, so Close patches the data length at 46 - 4
    // = 42.
    m_SubChunk = ChunkInfo{kData, 0, 0, static_cast<std::int64_t>(sizeof header)};
    m_Mode = kWriting;
    return true;
}

bool CSoundFile::FindChunk(std::int64_t from, std::int64_t end, std::uint32_t id,
                           std::uint32_t formType, ChunkInfo& found) {
    std::int64_t pos = from;
    // Only a complete 8-byte header lying before end is read.
    while (pos + 8 <= end) {
        std::uint8_t head[12];
        // head has room for 12 bytes so that a RIFF chunk's form type can follow its header.
        if (!Seek(m_hmmio, pos) || std::fread(head, 1, 8, m_hmmio) != 8) {
            return false;
        }
        const std::uint32_t ckid = Get32(head);
        const std::uint32_t cksize = Get32(head + 4);
        if (ckid == id) {
            // A RIFF chunk with the wrong form type falls through and is skipped like any other
            // chunk.
            if (id != kRiff) {
                found = ChunkInfo{ckid, cksize, 0, pos + 8};
                return true;
            }
            if (pos + 12 <= end && std::fread(head + 8, 1, 4, m_hmmio) == 4 &&
                Get32(head + 8) == formType) {
                found = ChunkInfo{ckid, cksize, formType, pos + 8};
                return true;
            }
        }
        // RIFF rule: a chunk of odd length is followed by one pad byte.
        pos += 8 + static_cast<std::int64_t>(cksize) + (cksize & 1);
    }
    return false;
}

// Returns false so that callers can return its result directly; the message goes out only if a
// sink was given.
bool CSoundFile::FailRead(std::string_view message) {
    if (m_Messages) {
        m_Messages(message);
    }
    std::fclose(m_hmmio);
    m_hmmio = nullptr;
    m_Mode = kNone;
    return false;
}

bool CSoundFile::OpenForRead() {
    if (m_hmmio != nullptr) {
        return false;
    }
    m_hmmio = std::fopen(m_FileName.c_str(), "rb");
    if (m_hmmio == nullptr) {
        m_Mode = kNone;
        return false;
    }
    std::int64_t fileSize = 0;
    // If seeking to the end fails, fileSize stays 0, so the first FindChunk fails and the RIFF
    // error is reported.
    if (std::fseek(m_hmmio, 0, SEEK_END) == 0) {
        fileSize = std::max<std::int64_t>(0, std::ftell(m_hmmio));
    }
    m_RiffChunk = ChunkInfo{};
    m_SubChunk = ChunkInfo{};
    m_DataBytes = 0;
    m_DataRead = 0;

    if (!FindChunk(0, fileSize, kRiff, kWave, m_RiffChunk)) {
        return FailRead(kErrorDescendingIntoFile);
    }
    // Lengths in a header are not trusted for more than the file holds: a recording that was
    // cut short, or a streaming writer's placeholder length, must not make us read past it.
    const std::int64_t riffEnd = std::min<std::int64_t>(
        m_RiffChunk.dwDataOffset + static_cast<std::int64_t>(m_RiffChunk.cksize), fileSize);

    // The + 4 skips the form type that follows the RIFF header.
    if (!FindChunk(m_RiffChunk.dwDataOffset + 4, riffEnd, kFmt, 0, m_SubChunk)) {
        return FailRead(kErrorDescendingInWave);
    }
    // Only the record's 18 bytes are taken; longer (extensible) forms are skipped by the
    // ascent below, shorter ones leave the rest of the record as it was.
    std::uint8_t format[kWaveFormatBytes] = {};
    // A 16-byte PCM fmt chunk reads 16 bytes, so cbSize keeps whatever m_Format already held.
    const std::size_t wanted = std::min<std::size_t>(m_SubChunk.cksize, kWaveFormatBytes);
    std::size_t got = 0;
    if (Seek(m_hmmio, m_SubChunk.dwDataOffset)) {
        got = std::fread(format, 1, wanted, m_hmmio);
    }
    OverlayWaveFormat(m_Format, format, got);

    const std::int64_t fmtEnd =
        m_SubChunk.dwDataOffset + static_cast<std::int64_t>(m_SubChunk.cksize);
    // An fmt chunk that claims to run past the RIFF end is rejected rather than skipped.
    if (fmtEnd > riffEnd) {
        return FailRead(kErrorAscendingInFile);
    }
    // The data search starts after the fmt chunk's pad byte, if it has one.
    const std::int64_t next = fmtEnd + (m_SubChunk.cksize & 1);

    if (!FindChunk(next, riffEnd, kData, 0, m_SubChunk)) {
        return FailRead(kErrorReadingDataChunk);
    }
    // For example, data at 46 declaring 1000 bytes in a 546-byte file gives dataEnd 546 and
    // m_DataBytes 500.
    const std::int64_t dataEnd = std::min<std::int64_t>(
        m_SubChunk.dwDataOffset + static_cast<std::int64_t>(m_SubChunk.cksize), riffEnd);
    m_DataBytes =
        static_cast<std::uint64_t>(std::max<std::int64_t>(0, dataEnd - m_SubChunk.dwDataOffset));
    // Leaves the stream at the first sample, which is where Read expects to be.
    if (!Seek(m_hmmio, m_SubChunk.dwDataOffset)) {
        return FailRead(kErrorReadingDataChunk);
    }
    m_Mode = kReading;
    return true;
}

std::size_t CSoundFile::Write(const void* bytes, std::size_t n) {
    if (m_Mode != kWriting || m_hmmio == nullptr || n == 0) {
        return 0;
    }
    // RIFF lengths are 32-bit: refuse data that the header could no longer describe.
    constexpr std::uint64_t kMaxData =
        std::numeric_limits<std::uint32_t>::max() - kRiffOverhead - 1;
    // Written as a subtraction so that m_DataBytes + n cannot overflow; m_DataBytes never exceeds
    // kMaxData, so the subtraction cannot wrap.
    if (n > kMaxData - m_DataBytes) {
        platform::LogWarning(
            "audio", "sound file " + m_FileName + " full: " + std::to_string(n) + " bytes refused");
        return 0;
    }
    const std::size_t written = std::fwrite(bytes, 1, n, m_hmmio);
    // Counts partial writes too, so the lengths written by Close match the bytes actually on disk.
    m_DataBytes += written;
    if (written < n) {
        platform::LogWarning("audio", "sound file " + m_FileName + ": " +
                                          std::to_string(n - written) + " bytes not written");
    }
    return written;
}

std::size_t CSoundFile::Read(void* buffer, std::size_t capacity) {
    if (m_Mode != kReading || m_hmmio == nullptr) {
        return 0;
    }
    // m_DataRead never exceeds m_DataBytes, because each read is bounded by left.
    const std::uint64_t left = m_DataBytes - m_DataRead;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, left));
    if (wanted == 0) {
        return 0;
    }
    // A short read just returns fewer bytes; a later call tries again from the same position.
    const std::size_t got = std::fread(buffer, 1, wanted, m_hmmio);
    m_DataRead += got;
    return got;
}

// Writes a little-endian 32-bit value at an absolute offset.
bool CSoundFile::WriteAt(std::int64_t offset, std::uint32_t value) {
    std::uint8_t raw[4];
    Put32(raw, value);
    return Seek(m_hmmio, offset) && WriteAll(m_hmmio, raw, sizeof raw);
}

void CSoundFile::Close() {
    if (m_hmmio == nullptr) {
        return;
    }
    if (m_Mode == kWriting) {
        std::uint64_t padded = m_DataBytes;
        if ((m_DataBytes & 1) != 0) {
            const std::uint8_t pad = 0;
            if (WriteAll(m_hmmio, &pad, 1)) {
                ++padded;
            }
        }
        // For example, 1001 data bytes give a data length of 1001 plus one pad byte, and a RIFF
        // length of 38 + 1002 = 1040.
        m_SubChunk.cksize = static_cast<std::uint32_t>(m_DataBytes);
        m_RiffChunk.cksize = static_cast<std::uint32_t>(kRiffOverhead + padded);
        // The data length sits 4 bytes before the samples, and the RIFF length sits at offset 4.
        if (!WriteAt(m_SubChunk.dwDataOffset - 4, m_SubChunk.cksize) ||
            !WriteAt(4, m_RiffChunk.cksize)) {
            platform::LogWarning("audio", "sound file " + m_FileName + ": lengths not written");
        }
    }
    // fclose flushes buffered bytes, so a failure here can mean the tail of the samples is lost.
    if (std::fclose(m_hmmio) != 0 && m_Mode == kWriting) {
        platform::LogWarning("audio", "sound file " + m_FileName + " not saved whole");
    }
    // m_Mode is left unchanged, so only IsOpen tells that the file has been closed.
    m_hmmio = nullptr;
}

}  // namespace velmora::audio
