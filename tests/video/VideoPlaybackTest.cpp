// The player behind the media view with real clips on the offscreen platform: frames reach the
// view over the item, the same source runs again, a release stops and forgets, and a source that
// cannot be played shows nothing and is said once.
#include <gtest/gtest.h>

#include <QAudioOutput>
#include <QImage>
#include <QWidget>
#include <memory>

#include "platform/PathMap.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/VideoClip.h"
#include "support/WaitUntil.h"
#include "video/CMediaView.h"
#include "video/CVideoViewDlg.h"
#include "video/VideoPlayback.h"

namespace velmora::video {
namespace {

using Outcome = VideoPlayback::Outcome;

class VideoPlaybackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_Clips = std::make_unique<test::TempDir>();
        s_Clip = test::MakeClip(s_Clips->path()).string();
        // Another source text naming the same picture.
        s_Other = (s_Clips->path() / "other.mp4").string();
        std::error_code error;
        std::filesystem::copy_file(s_Clip, s_Other, error);
    }
    static void TearDownTestSuite() { s_Clips.reset(); }

    void SetUp() override {
        ASSERT_FALSE(s_Clip.empty()) << "no test clip: ffmpeg missing and no clip kept";
        host.resize(640, 480);
        host.show();
    }

    // Plays `source` and places the view over `rect`, as the window's two ticks do.
    void Start(const std::string& source, const QRect& rect) {
        ASSERT_EQ(playback.Play(source), Outcome::Started);
        playback.Place(rect);
    }

    bool Showing(std::uint64_t frames = 1) const {
        const CMediaView* view = playback.View();
        return view != nullptr && view->isVisible() && view->FramesReceived() >= frames;
    }

    static inline std::unique_ptr<test::TempDir> s_Clips;
    static inline std::string s_Clip;
    static inline std::string s_Other;

    QWidget host;
    VideoPlayback& playback = *new VideoPlayback(&host);  // a child of the host
};

TEST_F(VideoPlaybackTest, AClipPlaysInTheViewOverItsItem) {
    const QRect item(100, 50, 320, 240);
    ASSERT_EQ(playback.Play(s_Clip), Outcome::Started);
    EXPECT_EQ(playback.CurrentSource(), s_Clip);
    ASSERT_TRUE(playback.HasPlayer());
    // Not placed yet: nothing shows, whether or not the source is open.
    ASSERT_NE(playback.View(), nullptr);
    EXPECT_FALSE(playback.View()->isVisible());

    playback.Place(item);
    ASSERT_TRUE(test::WaitUntil([&] { return Showing(5); }));
    CMediaView* view = playback.View();
    EXPECT_EQ(view->parentWidget(), &host);
    EXPECT_EQ(view->geometry(), item);
    EXPECT_EQ(view->FrameSize(), QSize(160, 120));

    // The test picture, stretched over the whole view: colours, not the grey background.
    const QImage shot = view->grab().toImage();
    ASSERT_EQ(shot.size(), item.size());
    int grey = 0;
    for (int x = 0; x < shot.width(); x += 8) {
        grey += shot.pixelColor(x, shot.height() / 3) == kVideoBackground ? 1 : 0;
    }
    EXPECT_LT(grey, shot.width() / 8 / 4);

    playback.Release();
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(playback.HasPlayer());
    EXPECT_EQ(playback.CurrentSource(), "");
}

TEST_F(VideoPlaybackTest, TheSameSourceRunsAgainWhileItsPlayerIsThere) {
    Start(s_Clip, QRect(0, 0, 160, 120));
    ASSERT_TRUE(test::WaitUntil(
        [&] { return playback.Player()->mediaStatus() == QMediaPlayer::EndOfMedia; }));
    const std::uint64_t once = playback.View()->FramesReceived();
    ASSERT_GE(once, 5u);
    QMediaPlayer* player = playback.Player();

    EXPECT_EQ(playback.Play(s_Clip), Outcome::RunAgain);
    EXPECT_EQ(playback.Player(), player);
    // From the start: most of the clip's frames once more.
    ASSERT_TRUE(
        test::WaitUntil([&] { return playback.View()->FramesReceived() >= once + once / 2; }));
    EXPECT_TRUE(playback.View()->isVisible());

    // Released (a page changed), the source is forgotten: asked for again, it starts afresh.
    playback.Release();
    EXPECT_EQ(playback.Play(s_Clip), Outcome::Started);
    EXPECT_TRUE(playback.HasPlayer());
}

TEST_F(VideoPlaybackTest, AnotherSourceReplacesThePlayingOne) {
    Start(s_Clip, QRect(0, 0, 160, 120));
    ASSERT_TRUE(test::WaitUntil([&] { return Showing(); }));

    const QRect item(200, 100, 240, 180);
    Start(s_Other, item);
    EXPECT_EQ(playback.CurrentSource(), s_Other);
    EXPECT_EQ(playback.Player()->source().fileName(), QStringLiteral("other.mp4"));
    const std::uint64_t before = playback.View()->FramesReceived();
    ASSERT_TRUE(test::WaitUntil([&] { return Showing(before + 5); }));
    EXPECT_EQ(playback.View()->geometry(), item);
}

TEST_F(VideoPlaybackTest, ASourceThatCannotPlayIsSaidOnceAndShowsNothing) {
    test::TempDir drives;
    platform::PathMap::SetDriveRoot(drives.path().string());
    std::filesystem::create_directories(drives / "C" / "Shows");
    test::WriteFileBytes(drives / "C" / "Shows" / "notes.mp4", std::string(4096, 'x'));
    for (const std::string source : {"C:\\Shows\\missing.mp4", "C:\\Shows\\notes.mp4"}) {
        SCOPED_TRACE(source);
        test::LogCapture log;
        Start(source, QRect(10, 10, 200, 150));
        ASSERT_TRUE(test::WaitUntil([&] { return !playback.HasPlayer(); }));
        EXPECT_FALSE(playback.View()->isVisible());
        std::vector<std::string> lines = log.Take();
        std::erase_if(lines, [](const std::string& line) {
            return line.find("no sound output device") != std::string::npos;
        });
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("video: video " + source + " not played: ", 0), 0u) << lines[0];

        // Not tried again until something else was asked for; placing shows nothing.
        EXPECT_EQ(playback.Play(source), Outcome::Refused);
        playback.Place(QRect(10, 10, 200, 150));
        test::WaitUntil([] { return false; }, 200);
        EXPECT_FALSE(playback.View()->isVisible());
        EXPECT_TRUE(log.Taken().empty()) << "said again";
    }
    // A good source after a bad one plays.
    Start(s_Clip, QRect(10, 10, 200, 150));
    EXPECT_TRUE(test::WaitUntil([&] { return Showing(); }));
    platform::PathMap::SetDriveRoot(platform::PathMap::DefaultDriveRoot());
}

// On a machine without a sound device a clip with a sound track still shows its picture (Qt
// 6.4's ffmpeg backend crashed writing the sound to an output it could not open).
TEST_F(VideoPlaybackTest, AClipWithSoundShowsItsPictureWithoutASoundDevice) {
    test::ClipShape shape;
    shape.sound = true;
    shape.name = "sound.mp4";
    const std::string clip = test::MakeClip(s_Clips->path(), shape).string();
    if (clip.empty()) {
        GTEST_SKIP() << "needs ffmpeg to make a clip with sound";
    }
    Start(clip, QRect(0, 0, 160, 120));
    ASSERT_TRUE(test::WaitUntil(
        [&] { return playback.Player()->mediaStatus() == QMediaPlayer::EndOfMedia; }));
    EXPECT_GE(playback.View()->FramesReceived(), 20u);
}

TEST_F(VideoPlaybackTest, PlacingWithoutAVideoShowsNothing) {
    playback.Place(QRect(0, 0, 100, 100));  // a resize before any video
    EXPECT_EQ(playback.View(), nullptr);

    Start(s_Clip, QRect(0, 0, 100, 100));
    ASSERT_TRUE(test::WaitUntil([&] { return Showing(); }));
    playback.Release();
    playback.Place(QRect(0, 0, 120, 120));  // a resize after the page changed
    EXPECT_FALSE(playback.View()->isVisible());
}

}  // namespace
}  // namespace velmora::video
