#include "audio/CSoundIn.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/CPipe.h"
#include "audio/ScriptedCaptureDevice.h"
#include "platform/Tick.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace velmora::audio {
namespace {

using test::Filled;
using test::ReadFileBytes;
using test::ReadWav;
using test::ScriptedCaptureDevice;
using test::Silent;
using test::Voiced;

struct VoiceCase {
    const char* name;
    std::string buffer;
    bool voice;
};

// Bytes of the buffer as signed 8-bit values, whatever the sample width.
TEST(CSoundInVoiceTest, AverageOfTheValuesAboveTwoMustExceedTwenty) {
    std::string mixed;
    for (int i = 0; i < 1000; ++i) {
        mixed += static_cast<char>(19);
        mixed += static_cast<char>(21);
    }
    std::string negativesIgnored;
    for (int i = 0; i < 1000; ++i) {
        negativesIgnored += static_cast<char>(static_cast<std::int8_t>(-100));
        negativesIgnored += static_cast<char>(21);
    }
    // Only the first 2000 bytes count.
    const std::string loudTail = Filled(2000, 1) + Filled(2000, 100);
    const std::vector<VoiceCase> cases = {
        {"average 20", Filled(2000, 20), false},
        {"average 21", Filled(2000, 21), true},
        {"19 and 21 average 20", mixed, false},
        {"negative values ignored", negativesIgnored, true},
        {"silence within -2..2", Filled(2000, 2), false},
        {"all negative", Filled(2000, -90), false},
        {"loud after the first 2000 bytes", loudTail, false},
        {"short buffer", Filled(10, 40), true},
        {"empty", std::string(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSoundIn::CarriesVoice(reinterpret_cast<const std::uint8_t*>(c.buffer.data()),
                                         c.buffer.size()),
                  c.voice)
            << c.name;
    }
}

// A capture object at the push-to-talk format on a scripted microphone, the clock driven.
class CSoundInTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::DriveTick(100000);
        m_In.m_Format = CPipe::RecordingFormat();
        m_In.SetDataCallback([this](const CBuffer* buffer) {
            if (buffer == nullptr) {
                m_Calls.push_back(-1);
            } else {
                m_Calls.push_back(buffer->length);
                m_Voiced += std::string(reinterpret_cast<const char*>(buffer->data),
                                        static_cast<std::size_t>(buffer->length));
            }
            return m_GoOn;
        });
    }
    void TearDown() override { platform::ReleaseTick(); }

    std::string File(const std::string& name) const { return (m_Dir / name).string(); }
    // One buffer's worth of sound, then the clock moves on by its length.
    void FeedBuffer(const std::string& bytes) {
        m_Device.Feed(bytes);
        platform::AdvanceTick(125);
    }
    void StopAndClose() {
        m_In.Stop();
        m_In.CloseFile();
    }

    test::TempDir m_Dir;
    ScriptedCaptureDevice m_Device;
    CSoundIn m_In{m_Device};
    std::vector<int> m_Calls;  // buffer lengths; -1 for a silence notice
    std::string m_Voiced;
    bool m_GoOn = true;
};

TEST_F(CSoundInTest, StartRefusesWhileRecordingWithoutCallbackOrDevice) {
    CSoundIn bare(m_Device);
    EXPECT_FALSE(bare.Start());
    EXPECT_EQ(m_Device.OpenAttempts(), 0);

    m_Device.SetPresent(false);
    EXPECT_FALSE(m_In.Start());
    EXPECT_FALSE(m_In.Recording());
    m_Device.SetPresent(true);
    ASSERT_TRUE(m_In.Start());  // tried again
    EXPECT_EQ(m_Device.OpenAttempts(), 2);
    EXPECT_EQ(m_Device.Format(), CPipe::RecordingFormat());

    EXPECT_FALSE(m_In.Start());
    EXPECT_EQ(m_Device.OpenAttempts(), 2);
    EXPECT_TRUE(m_In.Recording());
}

// The device's pieces never line up with buffers; the callback sees 2000-byte buffers and the
// file every byte in order.
TEST_F(CSoundInTest, PiecesOfAnySizeBecomeWholeBuffers) {
    const std::vector<std::size_t> pieceSizes = {1, 7, 333, 1999, 2000, 2001, 4096, 9000};
    for (const std::size_t piece : pieceSizes) {
        m_Calls.clear();
        m_In.SetFileName(File("p" + std::to_string(piece) + ".wav"));
        ASSERT_TRUE(m_In.Start());
        std::string heard;
        for (int i = 0; i < 7; ++i) {
            heard += Filled(2000, 30 + i);
        }
        heard += Filled(1001, 70);  // an odd tail: only whole frames are kept
        for (std::size_t at = 0; at < heard.size(); at += piece) {
            m_Device.Feed(heard.substr(at, piece));
        }
        StopAndClose();
        const std::string expected = heard.substr(0, heard.size() - 1);
        const test::WavCheck wav =
            ReadWav(ReadFileBytes(File("p" + std::to_string(piece) + ".wav")));
        EXPECT_EQ(wav.data, expected) << "pieces of " << piece;
        EXPECT_EQ(wav.dataLength, expected.size()) << "pieces of " << piece;
        EXPECT_EQ(wav.riffLength, 38 + expected.size()) << "pieces of " << piece;
        EXPECT_EQ(wav.fmtLength, 18u);
        for (const int call : m_Calls) {
            EXPECT_TRUE(call == 2000 || call == -1) << "pieces of " << piece << ": " << call;
        }
    }
}

TEST_F(CSoundInTest, SilenceNoticesFollowEveryBufferMoreThan200MsAfterVoice) {
    ASSERT_TRUE(m_In.Start());
    FeedBuffer(Silent());  // no voice yet: a notice
    EXPECT_EQ(m_Calls, (std::vector<int>{-1}));
    m_Calls.clear();

    m_Device.Feed(Voiced());  // voice at T
    platform::AdvanceTick(200);
    m_Device.Feed(Silent());  // T + 200: not more than 200 ms
    platform::AdvanceTick(1);
    m_Device.Feed(Silent());  // T + 201
    platform::AdvanceTick(125);
    m_Device.Feed(Silent());
    EXPECT_EQ(m_Calls, (std::vector<int>{2000, -1, -1}));
    EXPECT_EQ(m_Voiced, Voiced());
}

// A pause of the device longer than 500 ms is part of the recording, never its end.
TEST_F(CSoundInTest, OneFilePerRecordingWhateverThePauses) {
    m_In.SetFileName(File("a.wav"));
    ASSERT_TRUE(m_In.Start());
    EXPECT_FALSE(m_In.FileOpen());  // created at the first buffer
    FeedBuffer(Voiced());
    FeedBuffer(Filled(2000, 40));
    EXPECT_TRUE(m_In.FileOpen());
    platform::AdvanceTick(2000);
    FeedBuffer(Filled(2000, 50));
    StopAndClose();
    EXPECT_EQ(ReadWav(ReadFileBytes(File("a.wav"))).data,
              Voiced() + Filled(2000, 40) + Filled(2000, 50));

    // The next recording's name is set before it starts: nothing reaches the first file.
    m_In.SetFileName(File("b.wav"));
    ASSERT_TRUE(m_In.Start());
    FeedBuffer(Filled(2000, 33));
    StopAndClose();
    EXPECT_EQ(ReadWav(ReadFileBytes(File("a.wav"))).data.size(), 6000u);
    EXPECT_EQ(ReadWav(ReadFileBytes(File("b.wav"))).data, Filled(2000, 33));
}

// Stop keeps what the device still held when the order came.
TEST_F(CSoundInTest, StopWritesWhatTheDeviceStillHeld) {
    m_In.SetFileName(File("held.wav"));
    ASSERT_TRUE(m_In.Start());
    m_Device.Feed(Filled(2000, 40));
    m_Device.Hold(Filled(2500, 41));
    StopAndClose();
    EXPECT_FALSE(m_Device.IsOpen());
    EXPECT_EQ(ReadWav(ReadFileBytes(File("held.wav"))).data, Filled(2000, 40) + Filled(2500, 41));
    m_Device.Feed(Voiced());  // after the stop: nothing is taken
    EXPECT_EQ(m_Calls.size(), 2u);
}

TEST_F(CSoundInTest, CallbackThatEndsTheRecordingWritesNothingMore) {
    m_In.SetFileName(File("ended.wav"));
    ASSERT_TRUE(m_In.Start());
    FeedBuffer(Filled(2000, 40) + Filled(1000, 1));
    m_GoOn = false;
    m_Device.Feed(Filled(1000, 1) + Voiced() + Silent());  // the voiced buffer ends it
    EXPECT_FALSE(m_In.Recording());
    EXPECT_FALSE(m_In.FileOpen());
    EXPECT_FALSE(m_Device.IsOpen());
    const test::WavCheck wav = ReadWav(ReadFileBytes(File("ended.wav")));
    EXPECT_EQ(wav.data, Filled(2000, 40) + Filled(2000, 1));
    EXPECT_EQ(wav.dataLength, 4000u);
}

// A recording that never hears voice still ends, with a whole file, before the 32-bit lengths
// would overflow.
TEST_F(CSoundInTest, RecordingEndsBeforeItsFileOverflows) {
    EXPECT_EQ(CSoundIn::kMaxFileDataBytes, 0xFFFFFFFFull - 38 - 1);
    test::LogCapture log;
    m_In.SetMaxDataBytes(5000);
    m_In.SetFileName(File("full.wav"));
    ASSERT_TRUE(m_In.Start());
    for (int i = 0; i < 5; ++i) {
        FeedBuffer(Silent());
    }
    EXPECT_FALSE(m_In.Recording());
    EXPECT_FALSE(m_Device.IsOpen());
    const test::WavCheck wav = ReadWav(ReadFileBytes(File("full.wav")));
    EXPECT_EQ(wav.dataLength, 4000u);
    EXPECT_EQ(wav.riffLength, 38u + 4000u);
    EXPECT_EQ(wav.data.size(), 4000u);
    ASSERT_EQ(log.Taken().size(), 1u);
    EXPECT_NE(log.Taken()[0].find("full.wav"), std::string::npos);
}

TEST_F(CSoundInTest, FileThatCannotBeCreatedIsTriedOncePerRecording) {
    test::LogCapture log;
    m_In.SetFileName(File("missing/folder/x.wav"));
    ASSERT_TRUE(m_In.Start());
    for (int i = 0; i < 4; ++i) {
        FeedBuffer(Voiced());
    }
    EXPECT_TRUE(m_In.Recording());
    EXPECT_EQ(m_Calls.size(), 4u);
    EXPECT_EQ(log.Taken().size(), 1u);
    StopAndClose();
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "missing"));
}

}  // namespace
}  // namespace velmora::audio
