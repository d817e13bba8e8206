#include "audio/SoundPlayer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestWaves.h"
#include "audio/CSoundFile.h"
#include "support/PulseAudioFixture.h"
#include "support/TempDir.h"
#include "support/ToneSamples.h"
#include "support/WaitUntil.h"

namespace velmora::audio {
namespace {

using Clock = std::chrono::steady_clock;
using test::CountLoudS16;
using test::PulseAudioTest;
using test::SinkRecorder;
using test::TempDir;
using test::ToneWav;
using test::WavBytes;
using test::WriteFileBytes;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A failure that one of the player's longer limits gave: the start limit, the upper bound of a
// sound or the bound after a sound's end. A test that expects a prompt end checks for these
// instead of timing the call.
bool EndedByALongerLimit(const std::string& failure) {
    for (const char* limit : {"made no progress", "not finished after", "after its end"}) {
        if (failure.find(limit) != std::string::npos) {
            return true;
        }
    }
    return false;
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
        SinkRecorder recorder(Daemon(), m_Dir / "sink.raw");
        EXPECT_TRUE(recorder.Start());
        played = player.PlayFileSync(path);
        const std::string raw = recorder.Stop();
        return CountLoudS16(raw, 2000);
    }

    TempDir m_Dir;
};

TEST_F(SoundPlayerTest, WavFromAWorkerThreadReachesTheSpeakers) {
    const auto path = (m_Dir / "tone.wav").string();
    test::WriteTone(path, 1000);
    SoundPlayer player;
    SinkRecorder recorder(Daemon(), m_Dir / "sink.raw");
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
    // Short tones: each case only has to be heard.
    constexpr int kToneMs = 400;
    const auto wav = (m_Dir / "tone.wav").string();
    test::WriteTone(wav, kToneMs);
    struct Case {
        const char* file;
        std::string command;
    };
    const std::vector<Case> cases = {
        {"tone.ogg", "sox " + wav + " " + (m_Dir / "tone.ogg").string()},
        {"tone.mp3", "ffmpeg -y -i " + wav + " " + (m_Dir / "tone.mp3").string()},
        {"tone.flac", "sox " + wav + " -r 44100 -c 2 " + (m_Dir / "tone.flac").string()},
        // WAV codings our own reader hands on to the decoder.
        {"alaw.wav", "sox " + wav + " -e a-law " + (m_Dir / "alaw.wav").string()},
        {"pcm24.wav", "sox " + wav + " -b 24 " + (m_Dir / "pcm24.wav").string()},
    };
    SoundPlayer player;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(Convert(c.command)) << c.command;
        bool played = false;
        const std::size_t loud = PlayAndCountLoud(player, (m_Dir / c.file).string(), played);
        EXPECT_TRUE(played);
        // At least half of the tone's samples at 8000 Hz arrived loud.
        EXPECT_GT(loud, 8u * kToneMs / 2);
    }
}

TEST_F(SoundPlayerTest, UnplayableFilesReturnFalsePromptly) {
    std::filesystem::create_directory(m_Dir / "folder.wav");
    WriteFileBytes(m_Dir / "empty.wav", "");
    WriteFileBytes(m_Dir / "garbage.wav", std::string(4000, '\x5a'));
    WriteFileBytes(m_Dir / "garbage.ogg", "OggS but not really an ogg stream at all");
    WriteFileBytes(m_Dir / "nodata.wav",
                   std::string("RIFF\x04\0\0\0WAVE", 12));          // a WAVE form and nothing else
    WriteFileBytes(m_Dir / "cut.wav", ToneWav(100).substr(0, 30));  // ends inside fmt
    const std::vector<std::string> files = {"",           "missing.wav", "folder.wav",
                                            "empty.wav",  "garbage.wav", "garbage.ogg",
                                            "nodata.wav", "cut.wav"};
    SoundPlayer player;
    for (const auto& name : files) {
        SCOPED_TRACE(name);
        const std::string path = name.empty() ? std::string() : (m_Dir / name).string();
        std::string failure;
        EXPECT_FALSE(player.PlayFileSync(path, &failure));
        EXPECT_FALSE(failure.empty()) << "a failure the owner can log";
        // Refused for what the file is, not given up once a limit ran out.
        EXPECT_FALSE(EndedByALongerLimit(failure)) << failure;
    }
    // The player is still good for a real sound afterwards.
    const auto tone = (m_Dir / "tone.wav").string();
    test::WriteTone(tone, 200);
    EXPECT_TRUE(player.PlayFileSync(tone));
}

TEST_F(SoundPlayerTest, LongSoundsEndAtTheBoundOrWhenStopped) {
    const auto path = (m_Dir / "long.wav").string();
    test::WriteTone(path, 20000);
    SoundPlayer player;

    // The bound ends the sound: the speakers hear far less than its twenty seconds.
    player.SetMaxPlayMs(300);
    bool bounded = false;
    EXPECT_LT(PlayAndCountLoud(player, path, bounded), 8000u * 5);
    EXPECT_TRUE(bounded);

    player.SetMaxPlayMs(0);  // back to the default bound
    std::atomic<bool> returned{false};
    bool played = true;
    std::thread worker([&] {
        played = player.PlayFileSync(path);
        returned = true;
    });
    // Stop may arrive before the request is made; it only cuts a sound in progress. A sound
    // that played out would return true, so `played` tells a cut from an end.
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            player.Stop();
            return returned.load();
        },
        60000));
    worker.join();
    EXPECT_FALSE(played);
}

// Data that is not a whole number of frames once made PulseAudio refuse a write, after which
// Qt's sink blocked for ever in the next start: every later sound was silent and the owner's end
// hung. Each such file plays its whole frames, and so does every sound after it.
TEST_F(SoundPlayerTest, WavDataThatIsNotWholeFramesDoesNotSilenceTheNextSound) {
    const std::string stereo = test::ToneBytes(2000, 8000, 2, 16);  // 250 ms, 4-byte frames
    const std::string mono = test::ToneBytes(2000, 8000, 1, 16);
    const auto whole = [](const std::string& d) { return static_cast<std::uint32_t>(d.size()); };
    struct Case {
        const char* name;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"stereo, odd length", WavBytes(2, 16, 8000, stereo + "\x01", whole(stereo) + 1)},
        {"stereo, half a frame over",
         WavBytes(2, 16, 8000, stereo + "\x01\x02", whole(stereo) + 2)},
        {"mono, odd length", WavBytes(1, 16, 8000, mono + "\x01", whole(mono) + 1)},
        // The data chunk claims twice what the file holds, and the file ends inside a frame.
        {"truncated",
         WavBytes(2, 16, 8000, stereo.substr(0, stereo.size() - 3), 2 * whole(stereo))},
    };
    // A stuck output shows as a failed play after the stall bound.
    auto player = std::make_unique<SoundPlayer>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bad = (m_Dir / "bad.wav").string();
        WriteFileBytes(bad, c.file);
        std::string failure;
        EXPECT_TRUE(player->PlayFileSync(bad, &failure)) << failure;
    }
    const auto tone = (m_Dir / "tone.wav").string();
    WriteFileBytes(tone, ToneWav(1000));
    bool played = false;
    EXPECT_GT(PlayAndCountLoud(*player, tone, played), 4000u) << "the good sound was not heard";
    EXPECT_TRUE(played);
    // The owner's end must not wait on a stuck output; one that did would hang until the
    // suite's time-out.
    player.reset();
}

// Stops and resumes this test's own sound server (SIGSTOP/SIGCONT), which then accepts
// connections but answers nothing: an output that does not start. Resumes it when destroyed,
// whatever the test did.
class FrozenSoundServer {
public:
    explicit FrozenSoundServer(const test::PulseAudioDaemon& daemon) : m_Pid(FindDaemon(daemon)) {
        if (m_Pid > 0) {
            ::kill(m_Pid, SIGSTOP);
        }
    }
    ~FrozenSoundServer() { Thaw(); }
    FrozenSoundServer(const FrozenSoundServer&) = delete;
    FrozenSoundServer& operator=(const FrozenSoundServer&) = delete;

    bool Frozen() const { return m_Pid > 0; }
    void Thaw() {
        if (m_Pid > 0) {
            ::kill(m_Pid, SIGCONT);
            m_Pid = -1;
        }
    }

private:
    // Our own child running pulseaudio in the daemon's runtime folder.
    static pid_t FindDaemon(const test::PulseAudioDaemon& daemon) {
        const std::string dir = daemon.RuntimeDir().string();
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            std::ifstream statFile(entry.path() / "stat");
            std::string stat((std::istreambuf_iterator<char>(statFile)), {});
            const auto close = stat.rfind(')');
            if (close == std::string::npos || stat.find("(pulseaudio)") == std::string::npos) {
                continue;
            }
            std::istringstream rest(stat.substr(close + 1));
            std::string state;
            pid_t ppid = 0;
            rest >> state >> ppid;
            std::ifstream cmdFile(entry.path() / "cmdline");
            const std::string cmdline((std::istreambuf_iterator<char>(cmdFile)), {});
            if (ppid == ::getpid() && cmdline.find(dir) != std::string::npos) {
                return static_cast<pid_t>(std::stol(name));
            }
        }
        return -1;
    }

    pid_t m_Pid;
};

// An output that does not start is given up after the stall bound, and the sound after it
// plays once the sound server answers again.
TEST_F(SoundPlayerTest, AnOutputThatDoesNotStartIsGivenUp) {
    const auto tone = (m_Dir / "tone.wav").string();
    WriteFileBytes(tone, ToneWav(1000));
    auto player = std::make_unique<SoundPlayer>();
    {
        player->SetStallMs(800);
        FrozenSoundServer frozen(Daemon());
        ASSERT_TRUE(frozen.Frozen());
        std::string failure;
        EXPECT_FALSE(player->PlayFileSync(tone, &failure));
        EXPECT_FALSE(failure.empty());
        EXPECT_FALSE(EndedByALongerLimit(failure)) << failure;
    }
    // The test's null sink may hold a new stream for up to 2 s: the default bound allows that.
    player->SetStallMs(0);
    bool played = false;
    EXPECT_GT(PlayAndCountLoud(*player, tone, played), 4000u);
    EXPECT_TRUE(played);
    player.reset();  // a hang here runs into the suite's time-out
}

// A sound server that stops mid-sound: the long sound is given up after the stall bound
// instead of holding the worker for the rest of its playing time.
TEST_F(SoundPlayerTest, AnOutputThatStopsTakingSoundIsGivenUp) {
    const auto path = (m_Dir / "long.wav").string();
    WriteFileBytes(path, ToneWav(20000));
    SoundPlayer player;
    SinkRecorder recorder(Daemon(), m_Dir / "sink.raw");
    ASSERT_TRUE(recorder.Start());
    bool played = true;
    std::string failure;
    std::thread worker([&] { played = player.PlayFileSync(path, &failure); });
    // Frozen only once the sound is heard, so that it is the playing output that stalls.
    const auto heardBy = Clock::now() + std::chrono::seconds(10);
    while (CountLoudS16(test::ReadFileBytes(m_Dir / "sink.raw"), 2000) < 800 &&
           Clock::now() < heardBy) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    FrozenSoundServer frozen(Daemon());
    ASSERT_TRUE(frozen.Frozen());
    worker.join();
    EXPECT_FALSE(played);
    EXPECT_FALSE(failure.empty());
    // Given up by the stall bound, not held until the sound's end or its upper bound.
    EXPECT_FALSE(EndedByALongerLimit(failure)) << failure;
    frozen.Thaw();
    recorder.Stop();
}

// The owner's end while the output hangs: Shutdown makes the waiting caller return, so its
// thread can be joined, and the player's destruction does not join the stuck thread.
TEST_F(SoundPlayerTest, ShutdownWhileTheOutputHangsEndsPromptly) {
    const auto tone = (m_Dir / "tone.wav").string();
    WriteFileBytes(tone, ToneWav(300));
    auto player = std::make_unique<SoundPlayer>();
    FrozenSoundServer frozen(Daemon());
    ASSERT_TRUE(frozen.Frozen());
    std::atomic<bool> returned{false};
    std::string waiting = "not returned";
    std::thread worker([&] {
        player->PlayFileSync(tone, &waiting);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // inside the output's start
    player->Shutdown();
    worker.join();
    EXPECT_TRUE(returned);
    // Returned because the end was asked for: the stall bound would have named itself.
    EXPECT_EQ(waiting, "");
    // Refused at once after Shutdown, with nothing to log: the end was asked for.
    std::string failure;
    EXPECT_FALSE(player->PlayFileSync(tone, &failure));
    EXPECT_EQ(failure, "");
    player.reset();  // does not join the stuck thread; a hang runs into the suite's time-out
    frozen.Thaw();
    // The sound server, and Qt's client of it, are still good for the next player.
    SoundPlayer next;
    EXPECT_TRUE(next.PlayFileSync(tone));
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
    SinkRecorder recorder(Daemon(), m_Dir / "mic.raw", 8000, 1, "mic");
    ASSERT_TRUE(recorder.Start());
    EXPECT_TRUE(Daemon().FeedMic(tone));
    EXPECT_TRUE(recorder.WaitForBytes(tone.size(), 10000));
    EXPECT_GT(CountLoudS16(recorder.Stop(), 2000), 4000u);
}

}  // namespace
}  // namespace velmora::audio
