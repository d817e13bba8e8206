/*
 * Tests for CSoundFile, which writes a RIFF/WAVE recording and reads it back, refuses malformed
 * files with one reported message, and accepts several real-world layouts. The helpers build
 * little-endian fields and chunks by hand, so the expected bytes never come from CSoundFile
 * itself. Writer tests end the file through the destructor or Close before inspecting its bytes.
 * Reader tests pass a Messages sink and check whether it was called, and with what.
 */
#include "audio/CSoundFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace velmora::audio {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Least significant byte first; for example, 6000 (0x1770) becomes 0x70 0x17 0x00 0x00.
std::string U32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) {
        s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    return s;
}

std::string U16(std::uint16_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::uint32_t ReadU32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    // Builds the value from the highest byte at at+3 down to at, undoing U32; s.at throws rather
    // than reading past a short file.
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<std::uint8_t>(s.at(at + i));
    }
    return v;
}

// A chunk with its pad byte; declared overrides the length written in its header.
std::string Chunk(const std::string& id, const std::string& body, long long declared = -1) {
    // A declared length lets a header disagree with its body, for truncated files and placeholder
    // lengths; the pad byte after an odd body is written but never counted in the size.
    const auto size = static_cast<std::uint32_t>(declared >= 0 ? declared : body.size());
    std::string out = id + U32(size) + body;
    if (body.size() % 2 == 1) {
        out += '\0';
    }
    return out;
}

std::string Riff(const std::string& form, const std::string& chunks, long long declared = -1) {
    // The form type sits inside the RIFF body, so the RIFF length is 4 plus the chunks.
    return Chunk("RIFF", form + chunks, declared);
}

std::string PcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    // Block align is channels * bits / 8, so 2 channels at 16 bits give 4 and 44100 * 4 = 176400
    // bytes per second; the result is the 16-byte PCM record with tag 1.
    const auto align = static_cast<std::uint16_t>(channels * bits / 8);
    return U16(1) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits);
}

std::string Samples(std::size_t n, int seed = 0) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        // Each byte depends on its index, so any dropped, doubled or shifted byte changes the
        // comparison.
        s[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    }
    return s;
}

// Only the rate and byte rate are set; the layout test shows the remaining defaults are written as
// 1 channel, 16 bits and cbSize 0.
WaveFormat PushToTalkFormat() {
    WaveFormat f;
    f.nSamplesPerSec = 8000;
    f.nAvgBytesPerSec = 16000;
    return f;
}

std::string ReadAll(CSoundFile& file) {
    std::string out;
    // 777 does not divide the data sizes used, so the last Read returns a partial buffer; the loop
    // ends when Read returns 0.
    char buf[777];
    while (std::size_t n = file.Read(buf, sizeof buf)) {
        out.append(buf, n);
    }
    return out;
}

struct Messages {
    std::vector<std::string> seen;
    CSoundFile::MessageSink Sink() {
        return [this](std::string_view m) { seen.emplace_back(m); };
    }
};

TEST(CSoundFileWrite, RecordingOfThreeBuffersHasTheExpectedLayoutAndReadsBack) {
    TempDir dir;
    const auto path = (dir / "rec.wav").string();
    const std::string data = Samples(6000);
    {
        CSoundFile file(path, PushToTalkFormat());
        ASSERT_EQ(file.GetMode(), CSoundFile::kWriting);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(file.Write(data.data() + i * 2000, 2000), 2000u);
        }
    }  // the destructor finishes the file

    const std::string bytes = ReadFileBytes(path);
    // 12 bytes of RIFF header and form, 8 + 18 for fmt, 8 for the data header and 6000 samples
    // make 6046; the RIFF length is 6046 - 8 = 6038.
    ASSERT_EQ(bytes.size(), 6046u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(ReadU32(bytes, 4), 6038u);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(ReadU32(bytes, 16), 18u);
    EXPECT_EQ(bytes.substr(20, 18), PcmFormat(1, 8000, 16) + U16(0));
    EXPECT_EQ(bytes.substr(38, 4), "data");
    EXPECT_EQ(ReadU32(bytes, 42), 6000u);
    EXPECT_EQ(bytes.substr(46), data);

    Messages messages;
    CSoundFile reader(path, messages.Sink());
    ASSERT_EQ(reader.GetMode(), CSoundFile::kReading);
    EXPECT_EQ(reader.m_Format, PushToTalkFormat());
    EXPECT_EQ(reader.DataBytes(), 6000u);
    EXPECT_EQ(ReadAll(reader), data);
    EXPECT_TRUE(messages.seen.empty());
}

TEST(CSoundFileWrite, ReplacesAnExistingFile) {
    TempDir dir;
    const auto path = (dir / "old.wav").string();
    WriteFileBytes(path, std::string(100000, 'x'));
    {
        CSoundFile file(path, PushToTalkFormat());
        file.Write("\1\2\3\4", 4);
    }
    const std::string bytes = ReadFileBytes(path);
    // 46 header bytes plus 4 samples, so the 100000 older bytes were cut away, not overwritten in
    // place.
    ASSERT_EQ(bytes.size(), 50u);
    EXPECT_EQ(ReadU32(bytes, 4), 42u);
    EXPECT_EQ(bytes.substr(46), "\1\2\3\4");
}

TEST(CSoundFileWrite, OpeningAnOpenFileAgainChangesNothing) {
    TempDir dir;
    const auto path = (dir / "twice.wav").string();
    CSoundFile file(path, PushToTalkFormat());
    file.Write("ab", 2);
    // A second open of either kind fails without disturbing the open file, so the later write
    // still lands after "ab".
    EXPECT_FALSE(file.OpenForWrite());
    EXPECT_FALSE(file.OpenForRead());
    EXPECT_EQ(file.GetMode(), CSoundFile::kWriting);
    file.Write("cd", 2);
    file.Close();
    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(bytes.size(), 50u);
    EXPECT_EQ(bytes.substr(46), "abcd");
}

TEST(CSoundFileWrite, OddDataGetsItsPadByteAndReadsBackWithoutIt) {
    TempDir dir;
    const auto path = (dir / "odd.wav").string();
    {
        CSoundFile file(path, PushToTalkFormat());
        file.Write("xyz", 3);
    }
    const std::string bytes = ReadFileBytes(path);
    // 46 + 3 + 1 pad byte = 50, and the RIFF length 42 is 50 - 8.
    ASSERT_EQ(bytes.size(), 50u);
    EXPECT_EQ(ReadU32(bytes, 4), 42u);  // the pad byte belongs to the RIFF chunk
    EXPECT_EQ(ReadU32(bytes, 42), 3u);  // but not to the data
    CSoundFile reader(path);
    EXPECT_EQ(ReadAll(reader), "xyz");
}

TEST(CSoundFileWrite, ExtraFormatBytesAreNotWrittenFromBeyondTheRecord) {
    TempDir dir;
    const auto path = (dir / "cb.wav").string();
    WaveFormat format = PushToTalkFormat();
    format.cbSize = 22;
    {
        CSoundFile file(path, format);
        file.Write("ab", 2);
    }
    const std::string bytes = ReadFileBytes(path);
    // cbSize says 22 but only the 18-byte record is written, with cbSize written as 0, so the file
    // is 46 + 2 bytes.
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(ReadU32(bytes, 16), 18u);
    EXPECT_EQ(bytes.substr(36, 2), U16(0));
    EXPECT_EQ(bytes.substr(46), "ab");
}

TEST(CSoundFileWrite, UnwritablePlaceFailsSilentlyAndSkipsWrites) {
    TempDir dir;
    Messages messages;
    CSoundFile file((dir / "no-such-folder" / "x.wav").string(), PushToTalkFormat(),
                    messages.Sink());
    // A failed create leaves the mode at kNone; writes return 0 and, unlike refused reads, nothing
    // is reported.
    EXPECT_EQ(file.GetMode(), CSoundFile::kNone);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Write("ab", 2), 0u);
    file.Close();
    EXPECT_TRUE(messages.seen.empty());
}

TEST(CSoundFileRead, MissingFileIsSilent) {
    TempDir dir;
    Messages messages;
    // A missing file is treated as no file, not as a bad one, so no message is sent.
    CSoundFile file((dir / "missing.wav").string(), messages.Sink());
    EXPECT_EQ(file.GetMode(), CSoundFile::kNone);
    EXPECT_TRUE(messages.seen.empty());
}

struct BadFile {
    const char* name;
    std::string bytes;
    std::string_view message;
};

TEST(CSoundFileRead, RefusedFilesReportTheirReasonAndStayClosed) {
    const std::string fmt = Chunk("fmt ", PcmFormat(1, 8000, 16) + U16(0));
    const std::string data = Chunk("data", Samples(10));
    // Each expected message names the stage where parsing stops: the RIFF header and form, the
    // search for fmt, the end of fmt, or the search for data.
    const std::vector<BadFile> cases = {
        {"empty file", "", kErrorDescendingIntoFile},
        {"not a RIFF file", "ID3\3\0\0\0\0\0\0 some mp3 bytes here", kErrorDescendingIntoFile},
        {"RIFF of another form", Riff("AVI ", fmt + data), kErrorDescendingIntoFile},
        {"header cut inside the form type", std::string("RIFF\x26\0\0\0WA", 10),
         kErrorDescendingIntoFile},
        {"WAVE without fmt", Riff("WAVE", data), kErrorDescendingInWave},
        {"fmt header cut short", Riff("WAVE", "fmt \x12\0"), kErrorDescendingInWave},
        {"fmt longer than the file", Riff("WAVE", "fmt " + U32(18) + PcmFormat(1, 8000, 16)),
         kErrorAscendingInFile},
        {"WAVE without data", Riff("WAVE", fmt + Chunk("LIST", "INFO")), kErrorReadingDataChunk},
        {"data only after the RIFF chunk ends", Riff("WAVE", fmt, 4 + fmt.size()) + data,
         kErrorReadingDataChunk},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = (dir / "bad.wav").string();
        WriteFileBytes(path, c.bytes);
        Messages messages;
        CSoundFile file(path, messages.Sink());
        EXPECT_EQ(file.GetMode(), CSoundFile::kNone);
        EXPECT_FALSE(file.IsOpen());
        // Exactly one message per refused file, and the closed file then reads nothing.
        ASSERT_EQ(messages.seen.size(), 1u);
        EXPECT_EQ(messages.seen[0], c.message);
        char buf[16];
        EXPECT_EQ(file.Read(buf, sizeof buf), 0u);
    }
}

struct GoodFile {
    const char* name;
    std::string bytes;
    WaveFormat format;
    std::string samples;
};

TEST(CSoundFileRead, AcceptedLayouts) {
    const std::string samples = Samples(64, 3);
    const std::string fmt18 = Chunk("fmt ", PcmFormat(1, 8000, 16) + U16(0));

    // A 16-byte fmt carries no cbSize field, so that member stays at its default.
    WaveFormat shortForm;  // 16-byte fmt: cbSize keeps its default
    shortForm.nChannels = 2;
    shortForm.nSamplesPerSec = 44100;
    shortForm.nAvgBytesPerSec = 176400;
    shortForm.nBlockAlign = 4;

    // WAVE_FORMAT_EXTENSIBLE: 40-byte fmt, of which the record takes the first 18.
    WaveFormat extensible = PushToTalkFormat();
    extensible.wFormatTag = 0xFFFE;
    extensible.cbSize = 22;
    // substr(2) drops PcmFormat's tag so 0xFFFE takes its place; the 22 extension bytes are 2 + 4
    // + 16, giving 16 + 2 + 22 = 40 bytes.
    const std::string extensibleBody = U16(0xFFFE) + PcmFormat(1, 8000, 16).substr(2) + U16(22) +
                                       U16(16) + U32(4) + std::string(16, '\x7e');

    // The last two cases declare data lengths larger than the file holds; the reader must return
    // only the bytes actually present.
    const std::vector<GoodFile> cases = {
        {"16-byte fmt",
         Riff("WAVE", Chunk("fmt ", PcmFormat(2, 44100, 16)) + Chunk("data", samples)), shortForm,
         samples},
        {"40-byte fmt", Riff("WAVE", Chunk("fmt ", extensibleBody) + Chunk("data", samples)),
         extensible, samples},
        {"odd unknown chunks before and after fmt",
         Riff("WAVE",
              Chunk("LIST", "abc") + fmt18 + Chunk("junk", "12345") + Chunk("data", samples)),
         PushToTalkFormat(), samples},
        {"odd data followed by another chunk",
         Riff("WAVE", fmt18 + Chunk("data", samples.substr(0, 63)) + Chunk("LIST", "tail")),
         PushToTalkFormat(), samples.substr(0, 63)},
        {"placeholder lengths of a streaming writer",
         Riff("WAVE", fmt18 + Chunk("data", samples, 0xFFFFFFFF), 0xFFFFFFFF), PushToTalkFormat(),
         samples},
        {"data length beyond a truncated file",
         Riff("WAVE", fmt18 + Chunk("data", samples.substr(0, 10), 6000)), PushToTalkFormat(),
         samples.substr(0, 10)},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = (dir / "good.wav").string();
        WriteFileBytes(path, c.bytes);
        Messages messages;
        CSoundFile file(path, messages.Sink());
        // Every accepted layout must open without any message and report the data length of the
        // samples, not the declared one.
        ASSERT_EQ(file.GetMode(), CSoundFile::kReading);
        EXPECT_TRUE(messages.seen.empty());
        EXPECT_EQ(file.m_Format, c.format);
        EXPECT_EQ(file.DataBytes(), c.samples.size());
        EXPECT_EQ(ReadAll(file), c.samples);
    }
}

// The base object's defaults and its 2000-byte buffer size are fixed here independently of any
// file.
TEST(CSoundBase, DefaultsAndBufferSize) {
    CSoundBase base;
    EXPECT_EQ(base.m_Format.wFormatTag, 1);
    EXPECT_EQ(base.m_Format.nSamplesPerSec, 22050u);
    EXPECT_EQ(base.m_Format.nAvgBytesPerSec, 44100u);
    EXPECT_EQ(base.BufferBytes(), 2000u);
}

}  // namespace
}  // namespace velmora::audio
