// Sounds the server names (command 165) played by the panel's sound worker, recorded from a
// PulseAudio null sink that the test starts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "app/SimSession.h"
#include "audio/CSoundFile.h"
#include "audio/TestWaves.h"
#include "support/PulseAudioFixture.h"
#include "support/ToneSamples.h"

namespace velmora {
namespace {

using test::WaitUntil;
// Sends this process's stderr into a file while it lives, so that a test can read what the
// program logged.
class StderrCapture {
public:
    explicit StderrCapture(std::filesystem::path file) : m_File(std::move(file)) {
        std::cerr.flush();
        std::fflush(stderr);
        m_Saved = ::dup(STDERR_FILENO);
        const int fd = ::open(m_File.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~StderrCapture() {
        std::cerr.flush();
        std::fflush(stderr);
        ::dup2(m_Saved, STDERR_FILENO);
        ::close(m_Saved);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // The captured lines that start with prefix.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> found;
        std::istringstream in(test::ReadFileBytes(m_File));
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(prefix, 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }

private:
    std::filesystem::path m_File;
    int m_Saved = -1;
};

std::string SoundCommand(const std::string& file) {
    return "sound \"D:\\\\Sounds\\\\" + file + "\"\n";
}

class SoundEndToEnd : public test::WithPulseAudio<test::SimSession> {
protected:
    void SetUp() override {
        WithPulseAudio::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        std::filesystem::create_directories(drives / "D" / "Sounds");
    }

    void StartWorkers() {
        for (int i = 0; i < 3; ++i) {
            dlg->Timers().Fire(3);
        }
        ASSERT_TRUE(WaitUntil([&] { return dlg->SoundWorker().State() == 1; }));
    }
};

TEST_F(SoundEndToEnd, ServerSoundReachesTheSpeakers) {
    test::WriteTone((drives / "D" / "Sounds" / "go.wav").string(), 1000);
    CompleteHandshake();
    StartWorkers();

    test::SinkRecorder recorder(Daemon(), drives.path() / "sink.raw");
    ASSERT_TRUE(recorder.Start());
    sim->WriteStdin("sound \"D:\\\\Sounds\\\\go.wav\"\n");
    ASSERT_TRUE(WaitUntil([&] { return !dlg->Commands().SoundPath().empty(); }));
    // Played synchronously by the worker, then the request is emptied.
    ASSERT_TRUE(WaitUntil([&] { return dlg->Commands().SoundPath().empty(); }, 20000));
    const std::string recorded = recorder.Stop();
    EXPECT_GT(test::CountLoudS16(recorded, 2000), 4000u) << recorded.size() << " bytes recorded";
}

// A sound that cannot be played is logged, one line each, and never shown: a window per
// failure would pile up and hold the touch panel until every one was dismissed.
TEST_F(SoundEndToEnd, BadSoundsAreLoggedAndOpenNoWindow) {
    const auto sounds = drives / "D" / "Sounds";
    test::WriteFileBytes(sounds / "nodata.wav",
                         std::string("RIFF\x1c\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0"
                                     "\x80\x3e\0\0\x02\0\x10\0",
                                     36));
    test::WriteFileBytes(sounds / "garbage.wav", std::string(4000, '\x5a'));
    const std::vector<std::string> bad = {"nodata.wav", "garbage.wav", "missing.wav"};
    test::WriteTone((sounds / "go.wav").string(), 1000);
    CompleteHandshake();
    StartWorkers();

    {
        StderrCapture log(drives.path() / "stderr.txt");
        for (std::size_t i = 0; i < 9; ++i) {
            sim->WriteStdin(SoundCommand(bad[i % bad.size()]));
            ASSERT_TRUE(WaitUntil([&] { return log.Lines("velmora.audio: sound").size() > i; }))
                << "request " << i + 1 << " was not logged";
        }
        const auto lines = log.Lines("velmora.audio: sound");
        ASSERT_EQ(lines.size(), 9u);
        EXPECT_NE(lines[0].find("nodata.wav"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("error reading data chunk"), std::string::npos) << lines[0];
    }
    QCoreApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<QMessageBox*>(w), nullptr) << "a message box was made";
        if (w != dlg.get()) {
            EXPECT_FALSE(w->isVisible()) << w->metaObject()->className() << " is shown";
        }
    }

    // The next sound still plays.
    test::SinkRecorder recorder(Daemon(), drives.path() / "sink.raw");
    ASSERT_TRUE(recorder.Start());
    sim->WriteStdin(SoundCommand("go.wav"));
    ASSERT_TRUE(WaitUntil([&] { return !dlg->Commands().SoundPath().empty(); }));
    ASSERT_TRUE(WaitUntil([&] { return dlg->Commands().SoundPath().empty(); }, 20000));
    EXPECT_GT(test::CountLoudS16(recorder.Stop(), 2000), 4000u);
}

// WAV data that is not whole frames once wedged the sound output: every later sound was silent
// and closing the window left the process alive. Now the next sound is heard, and the window
// closes promptly even while a long sound plays.
TEST_F(SoundEndToEnd, MalformedWavsNeitherSilenceTheNextSoundNorHoldTheEnd) {
    const auto sounds = drives / "D" / "Sounds";
    const std::string stereo = test::ToneBytes(2000, 8000, 2, 16);
    const auto size = static_cast<std::uint32_t>(stereo.size());
    test::WriteFileBytes(sounds / "odd.wav",
                         test::WavBytes(2, 16, 8000, stereo + "\x01\x02", size + 2));
    test::WriteFileBytes(sounds / "cut.wav",
                         test::WavBytes(2, 16, 8000, stereo.substr(0, size - 3), 2 * size));
    test::WriteTone((sounds / "go.wav").string(), 1000);
    test::WriteTone((sounds / "long.wav").string(), 20000);
    CompleteHandshake();
    StartWorkers();

    for (const char* name : {"odd.wav", "cut.wav"}) {
        SCOPED_TRACE(name);
        sim->WriteStdin(SoundCommand(name));
        ASSERT_TRUE(WaitUntil([&] { return !dlg->Commands().SoundPath().empty(); }));
        ASSERT_TRUE(WaitUntil([&] { return dlg->Commands().SoundPath().empty(); }, 20000));
    }
    test::SinkRecorder recorder(Daemon(), drives.path() / "sink.raw");
    ASSERT_TRUE(recorder.Start());
    sim->WriteStdin(SoundCommand("go.wav"));
    ASSERT_TRUE(WaitUntil([&] { return !dlg->Commands().SoundPath().empty(); }));
    ASSERT_TRUE(WaitUntil([&] { return dlg->Commands().SoundPath().empty(); }, 20000));
    EXPECT_GT(test::CountLoudS16(recorder.Stop(), 2000), 4000u) << "the good sound was not heard";

    // The window's end does not wait for the sound: it comes while the long sound has played
    // less than half of itself, counted in the samples the speakers received.
    test::SinkRecorder longRecorder(Daemon(), drives.path() / "long.raw");
    ASSERT_TRUE(longRecorder.Start());
    sim->WriteStdin(SoundCommand("long.wav"));
    ASSERT_TRUE(WaitUntil([&] { return !dlg->Commands().SoundPath().empty(); }));
    dlg.reset();
    const std::size_t playedSamples = test::CountLoudS16(longRecorder.Stop(), 2000);
    EXPECT_LT(playedSamples, 8000u * 10) << "the window's end waited for the sound";
}

}  // namespace
}  // namespace velmora
