#include "audio/CPipe.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/ScriptedCaptureDevice.h"
#include "platform/Tick.h"
#include "support/TempDir.h"

namespace velmora::audio {
namespace {

using test::Filled;
using test::ReadFileBytes;
using test::ReadWav;
using test::ScriptedCaptureDevice;
using test::Silent;
using test::Voiced;

class CountedSection : public SpeechSection {};

// A pipe on a scripted microphone, the clock driven; the speech section is counted and can be
// made to fail.
class CPipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::DriveTick(500000);
        auto device = std::make_unique<ScriptedCaptureDevice>();
        m_Device = device.get();
        m_Pipe =
            std::make_unique<CPipe>(std::move(device), [this]() -> std::unique_ptr<SpeechSection> {
                ++m_SectionAttempts;
                if (!m_SectionWorks) {
                    return nullptr;
                }
                return std::make_unique<CountedSection>();
            });
    }
    void TearDown() override {
        m_Pipe.reset();
        platform::ReleaseTick();
    }

    std::string File(const std::string& name) const { return (m_Dir / name).string(); }
    void Record(const std::string& name) {
        m_Pipe->SetRecordingFile(File(name));
        m_Pipe->StartRecord();
    }
    void FeedBuffer(const std::string& bytes) {
        m_Device->Feed(bytes);
        platform::AdvanceTick(125);
    }
    bool Recording() {
        bool recording = false;
        m_Pipe->OnCaptureThread([&](CSoundIn& in, bool) { recording = in.Recording(); });
        return recording;
    }
    bool SectionExists() {
        bool exists = false;
        m_Pipe->OnCaptureThread([&](CSoundIn&, bool section) { exists = section; });
        return exists;
    }

    test::TempDir m_Dir;
    ScriptedCaptureDevice* m_Device = nullptr;
    std::unique_ptr<CPipe> m_Pipe;
    int m_SectionAttempts = 0;
    bool m_SectionWorks = true;
};

// Voice in the first 15 s and again after them: the recording ends at the first voiced buffer
// past 15000 ms, and the file holds everything before it; silence alone never ends it.
TEST_F(CPipeTest, FifteenSecondLimitIsTestedOnVoicedBuffersOnly) {
    Record("limit.wav");
    std::string expected;
    FeedBuffer(Voiced());
    expected += Voiced();
    // 0 .. 15 000 ms of silence (121 buffers after the first): still recording.
    while (expected.size() < 2000u * 121) {
        FeedBuffer(Silent());
        expected += Silent();
    }
    platform::AdvanceTick(15000 + 1 - 121 * 125);  // exactly 15 001 ms since the start
    EXPECT_TRUE(Recording());
    m_Device->Feed(Filled(2000, 70));
    EXPECT_FALSE(Recording());
    EXPECT_FALSE(m_Device->IsOpen());
    const test::WavCheck wav = ReadWav(ReadFileBytes(File("limit.wav")));
    EXPECT_EQ(wav.data, expected);
    EXPECT_EQ(wav.dataLength, expected.size());
}

TEST_F(CPipeTest, VoicedBufferAtFifteenSecondsExactlyIsKept) {
    Record("edge.wav");
    platform::AdvanceTick(15000);
    m_Device->Feed(Voiced());
    EXPECT_TRUE(Recording());
    platform::AdvanceTick(1);
    m_Device->Feed(Voiced());
    EXPECT_FALSE(Recording());
    EXPECT_EQ(ReadWav(ReadFileBytes(File("edge.wav"))).data, Voiced());
}

TEST_F(CPipeTest, SpeechSectionAtTheFirstVoicedBufferOnceARun) {
    m_SectionWorks = false;
    Record("one.wav");
    FeedBuffer(Silent());
    EXPECT_EQ(m_SectionAttempts, 0);
    FeedBuffer(Voiced());
    EXPECT_EQ(m_SectionAttempts, 1);
    EXPECT_FALSE(SectionExists());
    m_SectionWorks = true;
    FeedBuffer(Voiced());  // tried again
    EXPECT_EQ(m_SectionAttempts, 2);
    EXPECT_TRUE(SectionExists());
    m_Pipe->StopRecord();

    Record("two.wav");
    FeedBuffer(Voiced());
    EXPECT_EQ(m_SectionAttempts, 2);
}

// "[StartRec]" during a recording: the old file is finished, the new one starts under the new
// name, and nothing of the new recording reaches the old file.
TEST_F(CPipeTest, StartDuringARecordingFinishesTheOldFile) {
    Record("first.wav");
    FeedBuffer(Filled(2000, 40));
    m_Pipe->StopRecord();
    Record("second.wav");
    FeedBuffer(Filled(2000, 50));
    m_Pipe->StopRecord();
    const test::WavCheck first = ReadWav(ReadFileBytes(File("first.wav")));
    EXPECT_EQ(first.data, Filled(2000, 40));
    EXPECT_EQ(first.dataLength, 2000u);
    EXPECT_EQ(ReadWav(ReadFileBytes(File("second.wav"))).data, Filled(2000, 50));
}

// The server's order of "[StartRec]": stop, start, then the new name. Sound captured between
// the start and the name reaches no file, above all not the previous recording's.
TEST_F(CPipeTest, StartBeforeTheNewNameNeverReopensThePreviousFile) {
    Record("previous.wav");
    FeedBuffer(Filled(2000, 40));
    m_Pipe->StopRecord();
    m_Pipe->StartRecord();
    FeedBuffer(Filled(2000, 50));
    m_Pipe->SetRecordingFile(File("next.wav"));
    FeedBuffer(Filled(2000, 60));
    m_Pipe->StopRecord();
    EXPECT_EQ(ReadWav(ReadFileBytes(File("previous.wav"))).data, Filled(2000, 40));
    EXPECT_EQ(ReadWav(ReadFileBytes(File("next.wav"))).data, Filled(2000, 60));
}

// The reply that names the file is sent only once the file is whole.
TEST_F(CPipeTest, StopThenRunsAfterTheFileIsFinished) {
    Record("reply.wav");
    FeedBuffer(Voiced());
    m_Device->Hold(Filled(600, 40));
    test::WavCheck atReply;
    m_Pipe->StopRecord([&] { atReply = ReadWav(ReadFileBytes(File("reply.wav"))); });
    EXPECT_EQ(atReply.dataLength, 2600u);
    EXPECT_EQ(atReply.riffLength, 38u + 2600u);
    EXPECT_EQ(atReply.data, Voiced() + Filled(600, 40));
}

TEST_F(CPipeTest, NoInputDeviceRecordsNothingAndTheNextStartTriesAgain) {
    m_Device->SetPresent(false);
    Record("none.wav");
    EXPECT_FALSE(Recording());
    bool replied = false;
    m_Pipe->StopRecord([&] { replied = true; });
    EXPECT_TRUE(replied);
    EXPECT_FALSE(std::filesystem::exists(File("none.wav")));
    m_Device->SetPresent(true);
    Record("later.wav");
    EXPECT_TRUE(Recording());
    EXPECT_EQ(m_Device->OpenAttempts(), 2);
}

TEST_F(CPipeTest, ShutdownFinishesTheRecordingAndRefusesLaterOrders) {
    Record("end.wav");
    FeedBuffer(Voiced());
    m_Pipe->Shutdown();
    EXPECT_EQ(ReadWav(ReadFileBytes(File("end.wav"))).dataLength, 2000u);
    m_Pipe->StartRecord();
    EXPECT_EQ(m_Device->OpenAttempts(), 1);
}

}  // namespace
}  // namespace velmora::audio
