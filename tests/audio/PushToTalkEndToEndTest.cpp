// Push-to-talk through the whole program: velmora-sim orders a recording, the main window
// records the suite's own PulseAudio microphone (a pipe fed with spoken words) and answers the
// play order with the finished file's path.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/SimSession.h"
#include "audio/ScriptedCaptureDevice.h"
#include "audio/SpeechSamples.h"
#include "support/PulseAudioFixture.h"

namespace velmora {
namespace {

using test::WaitUntil;

class PushToTalkEndToEnd : public test::WithPulseAudio<test::SimSession> {
protected:
    void SetUp() override {
        if (!test::SpeechToolsInstalled()) {
            GTEST_SKIP() << "espeak-ng or sox is not installed";
        }
        WithPulseAudio::SetUp();
    }

    // The one recording in folder, or none.
    static std::filesystem::path RecordingIn(const std::filesystem::path& folder) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
            if (e.path().extension() == ".wav") {
                return e.path();
            }
        }
        return {};
    }
};

TEST_F(PushToTalkEndToEnd, ServerHearsTheFinishedRecordingNamed) {
    CompleteHandshake();
    test::TempDir scratch;
    const std::string speech = test::SpeechSamples(scratch.path(), "stage go");
    ASSERT_GT(speech.size(), 8000u);
    const std::filesystem::path share = drives / "rec";  // a POSIX share
    std::filesystem::create_directories(share);

    sim->WriteStdin("record start " + share.string() + " 7\n");
    ASSERT_TRUE(WaitUntil([&] { return !dlg->Commands().RecordingFile().empty(); }));
    ASSERT_TRUE(Daemon().FeedMic(std::string(4000, '\0') + speech));
    // The file grows while recording.
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::error_code ec;
            const auto file = RecordingIn(share);
            return !file.empty() && std::filesystem::file_size(file, ec) >= 46 + speech.size() / 2;
        },
        60000));

    sim->WriteStdin("record play\n");
    const std::string named = dlg->Commands().RecordingFile();
    EXPECT_EQ(named.rfind(share.string() + "/[Lg_It_Id_7]D[", 0), 0u) << named;
    ASSERT_TRUE(SimLogs("[[Play:" + named + "]]", 30000));

    // Named only once whole: the lengths agree with the file, and the words are in it.
    const std::string bytes = test::ReadFileBytes(named);
    const test::WavCheck wav = test::ReadWav(bytes);
    ASSERT_GE(bytes.size(), 46u);
    EXPECT_EQ(wav.fmtLength, 18u);
    EXPECT_EQ(wav.riffLength, bytes.size() - 8);
    EXPECT_EQ(wav.dataLength, bytes.size() - 46);
    EXPECT_GT(test::CountLoudS16(wav.data, 1000), test::CountLoudS16(speech, 1000) / 2);

    // Voice was heard: the speech section is there for other programs, until the program ends.
    const std::filesystem::path section = "/dev/shm/SpeechMemFile";
    EXPECT_TRUE(std::filesystem::exists(section));
    dlg.reset();
    EXPECT_FALSE(std::filesystem::exists(section));
}

}  // namespace
}  // namespace velmora
