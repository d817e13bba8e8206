#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/CPipe.h"
#include "audio/QtCaptureDevice.h"
#include "audio/ScriptedCaptureDevice.h"
#include "audio/SpeechMemFile.h"
#include "audio/SpeechSamples.h"
#include "support/PulseAudioFixture.h"
#include "support/WaitUntil.h"

namespace velmora::audio {
namespace {

using test::ReadFileBytes;

// A section name of this test process, so that parallel runs never share one.
std::string SectionName() {
    return "VelmoraSpeechTest" + std::to_string(::getpid());
}

bool SectionExists(const std::string& name) {
    struct stat st {};
    return ::stat(("/dev/shm/" + name).c_str(), &st) == 0;
}

// Push-to-talk through the real capture path: the suite's own PulseAudio daemon, whose
// microphone is a pipe fed with spoken words.
class CaptureRealTest : public test::PulseAudioTest {
protected:
    void SetUp() override {
        test::PulseAudioTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        if (!test::SpeechToolsInstalled()) {
            GTEST_SKIP() << "espeak-ng or sox is not installed";
        }
        m_Speech = test::SpeechSamples(m_Dir.path(), "stage go, stage go");
        ASSERT_GT(m_Speech.size(), 8000u) << "espeak-ng and sox made no speech";
    }

    // Reads from the capture thread, waiting for the answer.
    std::uint64_t RecordedBytes(CPipe& pipe) {
        auto bytes = std::make_shared<std::atomic<std::int64_t>>(-1);
        pipe.OnCaptureThread([bytes](CSoundIn& in, bool) {
            bytes->store(static_cast<std::int64_t>(in.FileDataBytes()));
        });
        EXPECT_TRUE(test::WaitUntil([&] { return bytes->load() >= 0; }));
        return static_cast<std::uint64_t>(std::max<std::int64_t>(bytes->load(), 0));
    }

    test::TempDir m_Dir;
    std::string m_Speech;
};

TEST_F(CaptureRealTest, RecordsSpokenWordsIntoAWholeWavFile) {
    const std::string name = SectionName();
    const std::string file = (m_Dir / "rec.wav").string();
    {
        CPipe pipe(std::make_unique<QtCaptureDevice>(),
                   [name] { return SpeechMemFile::Create(name); });
        pipe.SetRecordingFile(file);
        pipe.StartRecord();
        const std::string quiet(4000, '\0');
        ASSERT_TRUE(Daemon().FeedMic(quiet + m_Speech + quiet));
        const std::uint64_t fed = quiet.size() * 2 + m_Speech.size();
        // The microphone hears what was fed at its own pace; the input may still hold the last
        // few tens of milliseconds, which the stop takes.
        EXPECT_TRUE(test::WaitUntil([&] { return RecordedBytes(pipe) + 4000 >= fed; }, 60000));
        std::atomic<bool> stopped{false};
        pipe.StopRecord([&] { stopped = true; });
        ASSERT_TRUE(test::WaitUntil([&] { return stopped.load(); }, 30000));
        EXPECT_TRUE(SectionExists(name)) << "voice was heard";

        const std::string bytes = ReadFileBytes(file);
        ASSERT_GE(bytes.size(), 46u);
        const test::WavCheck wav = test::ReadWav(bytes);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(wav.fmtLength, 18u);
        EXPECT_EQ(bytes.substr(38, 4), "data");
        EXPECT_EQ(wav.riffLength, bytes.size() - 8);
        EXPECT_EQ(wav.dataLength, bytes.size() - 46);
        EXPECT_GE(wav.data.size() + 4000, fed);
        // The words, not silence: as loud as what was fed, and loud for a good part of it.
        EXPECT_GT(test::PeakS16(wav.data), test::PeakS16(m_Speech) / 2);
        EXPECT_GT(test::CountLoudS16(wav.data, 1000), test::CountLoudS16(m_Speech, 1000) / 2);
        // The input takes the samples as they are, at the recording's own format.
        EXPECT_NE(wav.data.find(m_Speech), std::string::npos);
    }
    EXPECT_FALSE(SectionExists(name)) << "the section goes with the pipe";
}

// Silence is recorded too, and written as it comes rather than held back in memory.
TEST_F(CaptureRealTest, SilentRecordingKeepsGrowingItsFileAndStopsWhenAsked) {
    const std::string file = (m_Dir / "quiet.wav").string();
    CPipe pipe(std::make_unique<QtCaptureDevice>(), [] { return nullptr; });
    pipe.SetRecordingFile(file);
    pipe.StartRecord();
    const std::string quiet(32000, '\0');  // two seconds
    ASSERT_TRUE(Daemon().FeedMic(quiet));
    // The file grows while recording: it holds most of what was heard before the stop.
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            std::error_code ec;
            const auto size = std::filesystem::file_size(file, ec);
            return !ec && size >= 46 + 16000;
        },
        60000));
    std::atomic<bool> stopped{false};
    pipe.StopRecord([&] { stopped = true; });
    ASSERT_TRUE(test::WaitUntil([&] { return stopped.load(); }, 30000));
    const test::WavCheck wav = test::ReadWav(ReadFileBytes(file));
    EXPECT_EQ(wav.dataLength, wav.data.size());
    EXPECT_EQ(test::PeakS16(wav.data), 0);
}

}  // namespace
}  // namespace velmora::audio
