/*
 * Tests how push-to-talk orders from the server become recordings. Received commands go to
 * ServerCommands, which drives a PipeHost whose real CPipe records from a scripted microphone. The
 * host holds each finished recording's continuation in pending until PlayReply runs it, so the
 * tests can check that the play reply waits for the file. The fixture fixes the tick, the drive
 * root and the clock in SetUp, and restores the tick and root in TearDown. A separate test checks
 * how RecordingFileName joins a share and a generated name.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ServerCommands.h"
#include "audio/CPipe.h"
#include "audio/RecordingPath.h"
#include "audio/ScriptedCaptureDevice.h"
#include "net/CommandText.h"
#include "platform/PathMap.h"
#include "platform/Tick.h"
#include "support/DriveRoot.h"
#include "support/LogCapture.h"
#include "support/RecordingChannel.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using audio::CPipe;
using test::ReadFileBytes;
using test::ReadWav;

constexpr int kData = 4107;

TEST(RecordingFileNameTest, ShareJoinedTheWayItsOwnPathsAre) {
    std::tm t{};
    // std::tm counts years from 1900 and months from zero, so the name shows a month one higher
    // than tm_mon.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    const std::string name = "[Lg_It_Id_7]D[04-03-2026]T[09-05-03].wav";
    struct Case {
        std::string share;
        std::string file;
    };
    // A UNC share and a drive-letter share are joined with a backslash, a POSIX share with a
    // slash, and an empty share leaves only a leading backslash before the name.
    const std::vector<Case> cases = {
        {"\\\\srv\\rec", "\\\\srv\\rec\\" + name},
        {"D:\\Rec", "D:\\Rec\\" + name},
        {"/srv/rec", "/srv/rec/" + name},
        {"", "\\" + name},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecordingFileName(c.share, 7, t), c.file) << c.share;
    }
}

// The main window's recorder on a scripted microphone: the recording orders go to a real pipe;
// a finished recording's continuation is kept until the test lets it run, as the capture
// thread would run it later.
class PipeHost : public ServerCommandHost {
public:
    explicit PipeHost(audio::CaptureDevice* device) {
        // The pipe takes ownership of the device, while the fixture keeps its raw pointer to feed
        // samples.
        m_Pipe = std::make_unique<CPipe>(std::unique_ptr<audio::CaptureDevice>(device),
                                         [] { return nullptr; });
    }
    void StartTimer(int, int) override {}
    void WakeSoundWorker() override {}
    bool SchedulerWindowExists() const override { return false; }
    std::string PanelName() const override { return "Stage"; }
    void SetLoadedFile(const std::string&) override {}
    void StartRecord() override { m_Pipe->StartRecord(); }
    void StopRecord() override { m_Pipe->StopRecord(); }
    void StopRecordThen(std::function<void()> then) override {
        // The continuation is queued rather than run when the pipe finishes stopping, as the
        // capture thread would run it later.
        m_Pipe->StopRecord([this, then = std::move(then)] { pending.push_back(then); });
    }
    void SetRecordingFile(const std::string& path) override {
        // A share path with no native form becomes an empty recording file, which is how refused
        // shares end up writing nothing.
        m_Pipe->SetRecordingFile(audio::NativeRecordingPath(path).value_or(std::string()));
    }

    std::vector<std::function<void()>> pending;

private:
    std::unique_ptr<CPipe> m_Pipe;
};

class PushToTalkCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::DriveTick(1000);
        // The drive root is saved here and restored in TearDown, so other tests keep the original
        // root.
        m_SavedRoot = platform::PathMap::DriveRoot();
        platform::PathMap::SetDriveRoot((m_Dir / "drives").string());
        // A fixed clock keeps the composed recording name the same on every run.
        commands.SetClock([]() -> std::time_t { return 1772614800; });
    }
    void TearDown() override {
        platform::PathMap::SetDriveRoot(m_SavedRoot);
        platform::ReleaseTick();
    }
    void Receive(const std::string& text) {
        commands.OnReceived(channel, kData, net::ComposeCommand(166, text));
    }
    // The play reply, once the stop has let it go.
    std::string PlayReply() {
        EXPECT_EQ(host.pending.size(), 1u);
        // An empty channel at this point shows that the reply waited for the finished file.
        EXPECT_TRUE(channel.sent.empty()) << "replied before the file was finished";
        for (auto& then : host.pending) {
            then();
        }
        host.pending.clear();
        return channel.sent.empty() ? std::string() : channel.sent.back();
    }
    std::string Recorded() const {
        // Searches the whole temporary tree, so a file written anywhere is found, and returns
        // empty when none was written.
        for (const auto& e : std::filesystem::recursive_directory_iterator(m_Dir.path())) {
            if (e.path().extension() == ".wav") {
                return e.path().string();
            }
        }
        return {};
    }

    test::TempDir m_Dir;
    std::string m_SavedRoot;
    // Declared before host and commands because members are built in declaration order and each
    // takes the one before it.
    test::ScriptedCaptureDevice* device = new test::ScriptedCaptureDevice;
    PipeHost host{device};
    panel::PanelModel model;
    ServerCommands commands{host, model, 4100};
    test::RecordingChannel channel;
};

TEST_F(PushToTalkCommandsTest, PosixShareRecordsThereAndTheReplyNamesTheFinishedFile) {
#ifdef _WIN32
    GTEST_SKIP() << "a share named in the POSIX form";
#endif
    const std::string share = (m_Dir / "share").string();
    std::filesystem::create_directories(share);
    Receive("[StartRec][[Share:" + share + "]][Lg_It_Id_7]");
    device->Feed(test::Voiced() + test::Silent());
    Receive("[PlayRec]");
    const std::string file = commands.RecordingFile();
    // rfind with position 0 returns 0 only when file starts with the prefix.
    EXPECT_EQ(file.rfind(share + "/[Lg_It_Id_7]D[", 0), 0u) << file;
    EXPECT_EQ(PlayReply(), net::ComposeCommand(165, "[[Play:" + file + "]]"));
    const test::WavCheck wav = ReadWav(ReadFileBytes(file));
    EXPECT_EQ(wav.dataLength, 4000u);
}

TEST_F(PushToTalkCommandsTest, WindowsShareGoesThroughThePathMap) {
    VELMORA_NEEDS_DRIVE_ROOT();
    // A UNC share maps below the drive root under UNC, so this folder must exist for the recording
    // to be written.
    std::filesystem::create_directories(m_Dir / "drives" / "UNC" / "srv" / "rec");
    Receive("[StartRec][[Share:\\\\srv\\rec]][Lg_It_Id_3]");
    device->Feed(test::Voiced());
    Receive("[And_Play]");
    const std::string file = commands.RecordingFile();
    EXPECT_EQ(file.rfind("\\\\srv\\rec\\[Lg_It_Id_3]D[", 0), 0u) << file;
    EXPECT_EQ(PlayReply(), net::ComposeCommand(165, "[[Play:" + file + "]]"));
    // The reply names the Windows form, while the file on disk sits at its mapped native path.
    EXPECT_EQ(Recorded(), platform::PathMap::ToNative(file));
}

// Neither a share that climbs out of itself nor a missing share folder gets a file, and each
// says so; the server is still answered with the path it composed.
TEST_F(PushToTalkCommandsTest, RefusedOrMissingShareWritesNoFileButStillAnswers) {
    // These are a share climbing out through "..", a folder that does not exist, and a UNC share
    // with ".." parts.
    const std::vector<std::string> shares = {(m_Dir / "share").string() + "/../elsewhere",
                                             (m_Dir / "missing").string(), "\\\\srv\\..\\..\\tmp"};
    for (const auto& share : shares) {
        test::LogCapture log;
        // Cleared each round because PlayReply returns the last message sent.
        channel.sent.clear();
        Receive("[StartRec][[Share:" + share + "]][Lg_It_Id_1]");
        device->Feed(test::Voiced());
        Receive("[PlayRec]");
        EXPECT_EQ(PlayReply(),
                  net::ComposeCommand(165, "[[Play:" + commands.RecordingFile() + "]]"));
        EXPECT_EQ(Recorded(), "") << share;
        // Each refused share logs exactly one line.
        EXPECT_EQ(log.Taken().size(), 1u) << share;
        // A missing share folder is never created by the recorder.
        EXPECT_FALSE(std::filesystem::exists(m_Dir / "missing")) << share;
    }
}

}  // namespace
}  // namespace velmora
