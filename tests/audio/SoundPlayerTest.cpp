#include "audio/SoundPlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/CSoundFile.h"
#include "support/PulseAudioFixture.h"
#include "support/TempDir.h"

namespace velmora::audio {
namespace {

using Clock = std::chrono::steady_clock;
using test::CountLoudS16;
using test::PulseAudioTest;
using test::SinkRecorder;
using test::TempDir;
using test::WriteFileBytes;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A 440 Hz tone at 8000 Hz mono 16-bit, well above any noise floor.
void WriteTone(const std::string& path, int ms) {
    WaveFormat format;
    format.nSamplesPerSec = 8000;
    format.nAvgBytesPerSec = 16000;
    CSoundFile file(path, format);
    ASSERT_EQ(file.GetMode(), CSoundFile::kWriting);
    for (int i = 0; i < 8 * ms; ++i) {
        const auto v = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440 * i / 8000.0));
        const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
        file.Write(bytes, 2);
    }
}

bool HaveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

bool Convert(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class SoundPlayerTest : public PulseAudioTest {
protected:
    // Plays path while recording the null sink; returns the loud samples recorded (8000 Hz).
    std::size_t PlayAndCountLoud(SoundPlayer& player, const std::string& path, bool& played) {
        SinkRecorder recorder(Daemon(), dir_ / "sink.raw");
        EXPECT_TRUE(recorder.Start());
        played = player.PlayFileSync(path);
        const std::string raw = recorder.Stop();
        return CountLoudS16(raw, 2000);
    }

    TempDir dir_;
};

TEST_F(SoundPlayerTest, WavFromAWorkerThreadReachesTheSpeakers) {
    const auto path = (dir_ / "tone.wav").string();
    WriteTone(path, 1000);
    SoundPlayer player;
    SinkRecorder recorder(Daemon(), dir_ / "sink.raw");
    ASSERT_TRUE(recorder.Start());

    bool played = false;
    long long tookMs = 0;
    std::thread worker([&] {
        const auto start = Clock::now();
        played = player.PlayFileSync(path);
        tookMs = MsSince(start);
    });
    worker.join();
    const std::string recorded = recorder.Stop();

    EXPECT_TRUE(played);
    EXPECT_GE(tookMs, 900) << "returned before the sound had played";
    // At least half of the second's 8000 samples arrived loud.
    EXPECT_GT(CountLoudS16(recorded, 2000), 4000u) << "recorded " << recorded.size() << " bytes";
}

TEST_F(SoundPlayerTest, OtherFormatsPlayThroughTheDecoder) {
    if (!HaveTool("sox") || !HaveTool("ffmpeg")) {
        GTEST_SKIP() << "sox and ffmpeg are needed to make the test files";
    }
    const auto wav = (dir_ / "tone.wav").string();
    WriteTone(wav, 1000);
    struct Case {
        const char* file;
        std::string command;
    };
    const std::vector<Case> cases = {
        {"tone.ogg", "sox " + wav + " " + (dir_ / "tone.ogg").string()},
        {"tone.mp3", "ffmpeg -y -i " + wav + " " + (dir_ / "tone.mp3").string()},
        {"tone.flac", "sox " + wav + " -r 44100 -c 2 " + (dir_ / "tone.flac").string()},
        // WAV codings our own reader hands on to the decoder.
        {"alaw.wav", "sox " + wav + " -e a-law " + (dir_ / "alaw.wav").string()},
        {"pcm24.wav", "sox " + wav + " -b 24 " + (dir_ / "pcm24.wav").string()},
    };
    SoundPlayer player;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(Convert(c.command)) << c.command;
        bool played = false;
        const std::size_t loud = PlayAndCountLoud(player, (dir_ / c.file).string(), played);
        EXPECT_TRUE(played);
        EXPECT_GT(loud, 4000u);
    }
}

TEST_F(SoundPlayerTest, UnplayableFilesReturnFalsePromptly) {
    std::filesystem::create_directory(dir_ / "folder.wav");
    WriteFileBytes(dir_ / "empty.wav", "");
    WriteFileBytes(dir_ / "garbage.wav", std::string(4000, '\x5a'));
    WriteFileBytes(dir_ / "garbage.ogg", "OggS but not really an ogg stream at all");
    WriteFileBytes(dir_ / "nodata.wav",
                   std::string("RIFF\x04\0\0\0WAVE", 12));  // a WAVE form and nothing else
    const std::vector<std::string> files = {
        "", "missing.wav", "folder.wav", "empty.wav", "garbage.wav", "garbage.ogg", "nodata.wav"};
    SoundPlayer player;
    for (const auto& name : files) {
        SCOPED_TRACE(name);
        const std::string path = name.empty() ? std::string() : (dir_ / name).string();
        const auto start = Clock::now();
        EXPECT_FALSE(player.PlayFileSync(path));
        EXPECT_LT(MsSince(start), 3000);
    }
    // The player is still good for a real sound afterwards.
    const auto tone = (dir_ / "tone.wav").string();
    WriteTone(tone, 200);
    EXPECT_TRUE(player.PlayFileSync(tone));
}

TEST_F(SoundPlayerTest, LongSoundsEndAtTheBoundOrWhenStopped) {
    const auto path = (dir_ / "long.wav").string();
    WriteTone(path, 20000);
    SoundPlayer player;

    player.SetMaxPlayMs(300);
    auto start = Clock::now();
    EXPECT_TRUE(player.PlayFileSync(path));
    EXPECT_LT(MsSince(start), 5000);

    player.SetMaxPlayMs(0);  // back to the default bound
    std::atomic<bool> returned{false};
    bool played = true;
    start = Clock::now();
    std::thread worker([&] {
        played = player.PlayFileSync(path);
        returned = true;
    });
    // Stop may arrive before the request is made; it only cuts a sound in progress.
    while (!returned && MsSince(start) < 10000) {
        player.Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    EXPECT_FALSE(played);
    EXPECT_LT(MsSince(start), 5000);
}

// The microphone route of the fixture, for the recorder's tests: bytes written into the fifo
// are what a recording from "mic" hears.
TEST_F(SoundPlayerTest, FixtureMicrophoneHearsWhatIsFed) {
    std::string tone;
    for (int i = 0; i < 8000; ++i) {
        const auto v = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440 * i / 8000.0));
        tone += static_cast<char>(v & 0xFF);
        tone += static_cast<char>((v >> 8) & 0xFF);
    }
    SinkRecorder recorder(Daemon(), dir_ / "mic.raw", 8000, 1, "mic");
    ASSERT_TRUE(recorder.Start());
    EXPECT_TRUE(Daemon().FeedMic(tone));
    EXPECT_TRUE(recorder.WaitForBytes(tone.size(), 10000));
    EXPECT_GT(CountLoudS16(recorder.Stop(), 2000), 4000u);
}

}  // namespace
}  // namespace velmora::audio
