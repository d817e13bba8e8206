// The main window plays the video a text entry names: over the entry's item, placed by the
// placement tick, stopped and hidden by a page change, placed again on a resize only while a
// video is loaded. A real clip on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/CQuilloDlg.h"
#include "controls/CPngSliderCtrl.h"
#include "panel/CPlexaCtrl.h"
#include "platform/PathMap.h"
#include "support/PanelItems.h"
#include "support/TempDir.h"
#include "support/VideoClip.h"
#include "support/WaitUntil.h"
#include "video/CMediaView.h"
#include "video/CVideoViewDlg.h"
#include "video/VideoPlayback.h"
#include "winmsg/TimerTable.h"

namespace velmora {
namespace {

class VideoViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::PathMap::SetDriveRoot(drives.path().string());
        std::filesystem::create_directories(drives / "C" / "Orvantis");
        clip = test::MakeClip(drives.path()).string();
        ASSERT_FALSE(clip.empty()) << "no test clip: ffmpeg missing and no clip kept";

        panel::PanelPage home = test::MakePage(1, {});
        home.isStartPage = 1;
        home.items.push_back(test::MakeItem(91, 17, 0.25f, 0.5f, 0.75f, 1.0f, "Notes"));
        panel::WidgetItem go = test::MakeItem(10, 1, 0.0f, 0.0f, 0.2f, 0.2f, "Go");
        go.extraText1 = "[PageOpen:3]";
        home.items.push_back(go);
        dlg.PanelModel().pages = {
            home, test::MakePage(3, {test::MakeItem(70, 1, 0, 0, 0.1f, 0.1f, "On page 3")})};
        dlg.show();
        dlg.PanelCtrl().LoadPage(false, false, home);
    }
    void TearDown() override {
        platform::PathMap::SetDriveRoot(platform::PathMap::DefaultDriveRoot());
    }

    // The text entry receives a state naming the clip, as the server sends it.
    void AskForVideo(const std::string& text) {
        panel::ItemState state;
        state.name = "Notes";
        state.text = "S_Text-" + text + "-E_Text)";
        dlg.PanelCtrl().ApplyItemStates({state});
    }

    // Timer 2 plays what was asked for once it has no settings to re-apply.
    bool PlayTick() {
        return test::WaitUntil([&] {
            dlg.Timers().Fire(timers::kReapply);
            return dlg.Events().Video().source.empty();
        });
    }

    video::VideoPlayback& Playback() { return *dlg.findChild<video::VideoPlayback*>(); }
    video::CMediaView* View() { return dlg.findChild<video::CMediaView*>(); }
    bool Showing() {
        return View() != nullptr && View()->isVisible() && View()->FramesReceived() > 0;
    }
    QRect ItemPixels() {
        const QSize panel = dlg.PanelCtrl().size();
        return QRect(QPoint(panel.width() / 4, panel.height() / 2),
                     QPoint(panel.width() * 3 / 4 - 1, panel.height() - 1));
    }

    test::TempDir drives;
    std::string clip;
    CQuilloDlg dlg{DialogConfig{"C:\\Orvantis\\Panel.vlx", 1200}};
};

TEST_F(VideoViewTest, TheVideoDialogIsMadeHiddenAtStart) {
    const auto* dialog = dlg.findChild<video::CVideoViewDlg*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Video"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(View(), nullptr);  // made by the first video
}

TEST_F(VideoViewTest, AVideoPlaysOverItsItemUntilAPageChanges) {
    AskForVideo(clip + ":(loop:1)");
    ASSERT_TRUE(test::WaitUntil([&] { return dlg.Events().Video().source == clip; }));
    ASSERT_TRUE(PlayTick());
    EXPECT_EQ(Playback().CurrentSource(), clip);
    EXPECT_EQ(dlg.Events().Video().state, 1);

    dlg.Timers().Fire(timers::kSpeechAndVideo);
    EXPECT_EQ(dlg.Events().Video().state, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return Showing(); }));
    EXPECT_EQ(View()->parentWidget(), &dlg);
    // The window may still be settling its frame, and each new size asks for a new placement.
    EXPECT_TRUE(test::WaitUntil([&] {
        dlg.Timers().Fire(timers::kSpeechAndVideo);
        return View()->geometry() == ItemPixels();
    }));

    // A new window size places it again, over the item's new pixels.
    dlg.resize(dlg.width() * 2, dlg.height() * 2);
    EXPECT_TRUE(test::WaitUntil([&] {
        dlg.Timers().Fire(timers::kSpeechAndVideo);
        return View()->geometry() == ItemPixels();
    }));
    EXPECT_TRUE(View()->isVisible());

    // A press that opens another page stops the video and hides the view.
    controls::CPngSliderCtrl* go = dlg.PanelCtrl().WidgetOf(10);
    ASSERT_NE(go, nullptr);
    dlg.Events().OnPanelEvent(panel::kPanelPress, controls::PackWidgetKey(go->Key()));
    EXPECT_EQ(dlg.Events().Video().state, 2);
    dlg.Timers().Fire(timers::kSpeechAndVideo);
    EXPECT_EQ(dlg.Events().Video().state, 0);
    EXPECT_FALSE(View()->isVisible());
    EXPECT_FALSE(Playback().HasPlayer());

    // A resize with no video loaded shows nothing.
    dlg.resize(dlg.width() / 2, dlg.height() / 2);
    QApplication::processEvents();
    dlg.Timers().Fire(timers::kSpeechAndVideo);
    EXPECT_FALSE(View()->isVisible());
}

// The same text again runs the loaded video again, from its start once it has ended.
TEST_F(VideoViewTest, TheSameVideoAskedForAgainRunsAgain) {
    AskForVideo(clip);
    ASSERT_TRUE(test::WaitUntil([&] { return dlg.Events().Video().source == clip; }));
    ASSERT_TRUE(PlayTick());
    dlg.Timers().Fire(timers::kSpeechAndVideo);
    ASSERT_TRUE(test::WaitUntil(
        [&] { return Playback().Player()->mediaStatus() == QMediaPlayer::EndOfMedia; }));
    const std::uint64_t once = View()->FramesReceived();
    const QMediaPlayer* player = Playback().Player();

    AskForVideo(clip);
    ASSERT_TRUE(test::WaitUntil([&] { return dlg.Events().Video().source == clip; }));
    ASSERT_TRUE(PlayTick());
    EXPECT_EQ(Playback().Player(), player);
    EXPECT_TRUE(test::WaitUntil([&] { return View()->FramesReceived() >= once + once / 2; }));
    EXPECT_TRUE(View()->isVisible());
}

TEST_F(VideoViewTest, AMissingFileShowsNothing) {
    AskForVideo("C:\\Shows\\missing.mp4");
    ASSERT_TRUE(test::WaitUntil([&] { return !dlg.Events().Video().source.empty(); }));
    ASSERT_TRUE(PlayTick());
    dlg.Timers().Fire(timers::kSpeechAndVideo);
    ASSERT_TRUE(test::WaitUntil([&] { return !Playback().HasPlayer(); }));
    EXPECT_FALSE(View()->isVisible());
    EXPECT_EQ(Playback().CurrentSource(), "C:\\Shows\\missing.mp4");
}

}  // namespace
}  // namespace velmora
