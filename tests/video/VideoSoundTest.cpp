// A video's sound reaches the speakers at full volume: a clip with a tone plays through a
// PulseAudio daemon of the test's own, and the tone is recorded from its null sink.
#include <gtest/gtest.h>

#include <QAudioOutput>
#include <QWidget>

#include "support/PulseAudioFixture.h"
#include "support/TempDir.h"
#include "support/VideoClip.h"
#include "support/WaitUntil.h"
#include "video/CMediaView.h"
#include "video/VideoPlayback.h"

namespace velmora::video {
namespace {

using VideoSound = test::PulseAudioTest;

TEST_F(VideoSound, AClipsSoundIsHeardAtFullVolume) {
    test::TempDir dir;
    test::ClipShape shape;
    shape.sound = true;
    shape.seconds = 2;
    const std::string clip = test::MakeClip(dir.path(), shape).string();
    if (clip.empty()) {
        GTEST_SKIP() << "needs ffmpeg to make a clip with sound";
    }
    QWidget host;
    host.resize(320, 240);
    host.show();
    auto* playback = new VideoPlayback(&host);

    test::SinkRecorder recorder(Daemon(), dir / "sink.raw");
    ASSERT_TRUE(recorder.Start());
    ASSERT_EQ(playback->Play(clip), VideoPlayback::Outcome::Started);
    ASSERT_NE(playback->Player()->audioOutput(), nullptr);
    EXPECT_EQ(playback->Player()->audioOutput()->volume(), 1.0f);
    playback->Place(QRect(0, 0, 160, 120));
    ASSERT_TRUE(test::WaitUntil(
        [&] { return playback->Player()->mediaStatus() == QMediaPlayer::EndOfMedia; }));
    EXPECT_GT(playback->View()->FramesReceived(), 0u);
    // ffmpeg's test tone peaks at an eighth of full scale (4096); spread from mono onto two
    // channels it reaches each at 1/sqrt(2), about 2900. Half the volume would be about 1450.
    // Heard for well over half a second (the recording runs at 8000 samples a second).
    recorder.WaitForBytes(2 * 8000 * 2, 5000);
    const std::string heard = recorder.Stop();
    EXPECT_GT(test::PeakS16(heard), 2500);
    EXPECT_GT(test::CountLoudS16(heard, 2000), 4000u);
}

}  // namespace
}  // namespace velmora::video
