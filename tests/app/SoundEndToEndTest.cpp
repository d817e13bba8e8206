// Sounds the server names (command 165) played by the panel's sound worker, recorded from a
// PulseAudio null sink that the test starts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <cmath>

#include "app/SimSession.h"
#include "audio/CSoundFile.h"
#include "support/PulseAudioFixture.h"

namespace velmora {
namespace {

using test::Eventually;

void WriteTone(const std::filesystem::path& path, int ms) {
    audio::WaveFormat format;
    format.nSamplesPerSec = 8000;
    format.nAvgBytesPerSec = 16000;
    audio::CSoundFile file(path.string(), format);
    ASSERT_EQ(file.GetMode(), audio::CSoundFile::kWriting);
    for (int i = 0; i < 8 * ms; ++i) {
        const auto v = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440 * i / 8000.0));
        const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
        file.Write(bytes, 2);
    }
}

class SoundEndToEnd : public test::SimSession {
public:
    // One daemon for the suite: Qt's PulseAudio client does not follow a restarted server.
    static void SetUpTestSuite() {
        if (!test::PulseAudioDaemon::Installed()) {
            return;
        }
        daemon_ = std::make_unique<test::PulseAudioDaemon>();
        if (!daemon_->Start(&startError_)) {
            daemon_.reset();
        }
    }
    static void TearDownTestSuite() { daemon_.reset(); }

protected:
    void SetUp() override {
        if (!test::PulseAudioDaemon::Installed()) {
            GTEST_SKIP() << "PulseAudio is not installed";
        }
        ASSERT_NE(daemon_, nullptr) << startError_;
        test::SimSession::SetUp();
        std::filesystem::create_directories(drives / "D" / "Sounds");
    }

    void StartWorkers() {
        for (int i = 0; i < 3; ++i) {
            dlg->Timers().Fire(3);
        }
        ASSERT_TRUE(Eventually([&] { return dlg->SoundWorker().State() == 1; }));
    }

    static std::unique_ptr<test::PulseAudioDaemon> daemon_;
    static std::string startError_;
};

std::unique_ptr<test::PulseAudioDaemon> SoundEndToEnd::daemon_;
std::string SoundEndToEnd::startError_;

TEST_F(SoundEndToEnd, ServerSoundReachesTheSpeakers) {
    WriteTone(drives / "D" / "Sounds" / "go.wav", 1000);
    CompleteHandshake();
    StartWorkers();

    test::SinkRecorder recorder(*daemon_, drives.path() / "sink.raw");
    ASSERT_TRUE(recorder.Start());
    sim->WriteStdin("sound \"D:\\\\Sounds\\\\go.wav\"\n");
    ASSERT_TRUE(Eventually([&] { return !dlg->Commands().SoundPath().empty(); }));
    // Played synchronously by the worker, then the request is emptied.
    ASSERT_TRUE(Eventually([&] { return dlg->Commands().SoundPath().empty(); }, 20000));
    const std::string recorded = recorder.Stop();
    EXPECT_GT(test::CountLoudS16(recorded, 2000), 4000u) << recorded.size() << " bytes recorded";
}

TEST_F(SoundEndToEnd, ABrokenWavIsDroppedWithItsMessageOnTheWindow) {
    test::WriteFileBytes(drives / "D" / "Sounds" / "nodata.wav",
                         std::string("RIFF\x1c\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0"
                                     "\x80\x3e\0\0\x02\0\x10\0",
                                     36));
    CompleteHandshake();
    StartWorkers();
    sim->WriteStdin("sound \"D:\\\\Sounds\\\\nodata.wav\"\n");
    ASSERT_TRUE(Eventually([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box != nullptr && box->text() == QStringLiteral("error reading data chunk")) {
                return true;
            }
        }
        return false;
    }));
    // Not retried: the request is gone and the next sound plays.
    ASSERT_TRUE(Eventually([&] { return dlg->Commands().SoundPath().empty(); }));
}

}  // namespace
}  // namespace velmora
