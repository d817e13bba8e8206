#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "audio/CSoundFile.h"
#include "audio/SoundPlayer.h"
#include "support/PulseAudioFixture.h"
#include "support/TempDir.h"
#include "support/ToneSamples.h"

namespace velmora::audio {
namespace {

using SoundPlayerDrainTest = test::PulseAudioTest;

// The whole sound reaches the speakers: the output is let go only once the sound server has
// played what it still held, both on a busy server and after it has been idle.
TEST_F(SoundPlayerDrainTest, EveryToneIsHeardToItsEnd) {
    test::TempDir dir;
    const std::string path = (dir / "tone.wav").string();
    test::WriteTone(path, 1500);
    SoundPlayer player;
    for (int round = 0; round < 3; ++round) {
        test::SinkRecorder recorder(Daemon(), dir / ("sink" + std::to_string(round) + ".raw"));
        ASSERT_TRUE(recorder.Start());
        // The recorder hears the speakers already, so what it misses is what was not played.
        ASSERT_TRUE(recorder.WaitForBytes(1600, 10000));
        EXPECT_TRUE(player.PlayFileSync(path));
        // What the recorder has not written yet is not what the player cut: let it catch up.
        const std::size_t now =
            test::ReadFileBytes(dir / ("sink" + std::to_string(round) + ".raw")).size();
        EXPECT_TRUE(recorder.WaitForBytes(now + 4000, 10000));
        const std::string raw = recorder.Stop();
        // 1.5 s is 12000 samples. The sound server's resampling and its monitor's start blur a
        // few milliseconds at either end; a sink stopped while the server still held its
        // buffer lost 140 ms (1100 samples) or more at the end.
        EXPECT_GE(test::LoudSpan(raw), 12000u - 400) << "round " << round;
    }
}

}  // namespace
}  // namespace velmora::audio
