/*
 * Checks how the speech relay turns the recogniser's text file into command 167 messages, using a
 * test clock that the test advances itself and a channel that records what was sent. Say writes
 * the file, moves the clock and polls once, so each expectation reads the relay's answer to one
 * file state.
 */
#include <gtest/gtest.h>

#include "app/SpeechRelay.h"
#include "platform/Tick.h"
#include "support/RecordingChannel.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

class SpeechRelayTest : public ::testing::Test {
protected:
    // The tick is driven from a fixed start, so only AdvanceTick moves time and the 500 ms and 5 s
    // limits are met exactly.
    void SetUp() override { platform::DriveTick(1000000); }
    void TearDown() override { platform::ReleaseTick(); }

    // Writes the recogniser's file, lets 600 ms pass and polls once.
    std::optional<std::string> Say(SpeechRelay& relay, const std::string& text, bool filter,
                                   std::uint64_t afterMs = 600) {
        test::WriteFileBytes(file, text);
        platform::AdvanceTick(afterMs);
        return relay.Poll(channel, filter, "stage");
    }

    test::TempDir dir;
    std::filesystem::path file = dir / "SpeechToText.txt";
    test::RecordingChannel channel;
};

TEST_F(SpeechRelayTest, FilterOffSendsEachNewTextOnce) {
    SpeechRelay relay(file.string());
    EXPECT_EQ(Say(relay, "lights up", false), "lights up");
    // The text is unchanged since it was last sent, so nothing goes out even though 600 ms passed.
    EXPECT_EQ(Say(relay, "lights up", false), std::nullopt);
    EXPECT_EQ(Say(relay, "100% go", false), "100% go");
    EXPECT_EQ(channel.sent, (std::vector<std::string>{"Cmd:167:st(lights up)et *E-EB",
                                                      "Cmd:167:st(100% go)et *E-EB"}));
    // Read at most every 500 ms.
    EXPECT_EQ(Say(relay, "too soon", false, 400), std::nullopt);
}

TEST_F(SpeechRelayTest, FilterOnNeedsTheNameToOpenAFiveSecondWindow) {
    SpeechRelay relay(file.string());
    // A text that is only the name opens the window but is not itself sent.
    EXPECT_EQ(Say(relay, "stage", true), std::nullopt);  // opens the window
    EXPECT_EQ(Say(relay, "stage go", true, 2000), "stage go");
    EXPECT_EQ(Say(relay, "house lights", true), std::nullopt);  // no name: never sent
    // More than 5 s after the window opened, a matching text opens a new one instead.
    EXPECT_EQ(Say(relay, "stage hold", true, 3000), std::nullopt);
    EXPECT_EQ(Say(relay, "stage release", true, 1000), "stage release");
    EXPECT_EQ(channel.sent, (std::vector<std::string>{"Cmd:167:st(stage go)et *E-EB",
                                                      "Cmd:167:st(stage release)et *E-EB"}));
}

TEST_F(SpeechRelayTest, FileSizesOutsideOneTo499AreIgnored) {
    EXPECT_EQ(SpeechRelay::ReadSpeechFile((dir / "missing.txt").string()), std::nullopt);
    test::WriteFileBytes(file, "");
    EXPECT_EQ(SpeechRelay::ReadSpeechFile(file.string()), std::nullopt);
    test::WriteFileBytes(file, std::string(500, 'a'));
    EXPECT_EQ(SpeechRelay::ReadSpeechFile(file.string()), std::nullopt);
    test::WriteFileBytes(file, std::string(499, 'a'));
    EXPECT_EQ(SpeechRelay::ReadSpeechFile(file.string())->size(), 499u);
    // Reading stops at the first NUL, so the bytes after it are not part of the text.
    test::WriteFileBytes(file, std::string("go\0junk", 7));
    EXPECT_EQ(SpeechRelay::ReadSpeechFile(file.string()), "go");
}

}  // namespace
}  // namespace velmora
