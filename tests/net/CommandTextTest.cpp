/*
 * Checks the outgoing side of the protocol: ComposeCommand and ComposeBinaryCommand must build the
 * exact wire bytes, and SendCommand and SendBinaryCommand hand those bytes to a channel. Here the
 * channel is a RecordingChannel, whose state and sendSucceeds fields let each case choose what the
 * channel reports.
 */
#include <gtest/gtest.h>

#include "net/CommandNumbers.h"
#include "net/CommandText.h"
#include "support/RecordingChannel.h"

namespace velmora::net {
namespace {

using test::RecordingChannel;
using namespace std::string_literals;

TEST(ComposeCommand, FramesNumberAndTextExactly) {
    struct Case {
        int number;
        std::string text;
        std::string expected;
    };
    // The number is always padded to three digits, so 7 becomes 007. Percent signs in the text
    // come out unchanged.
    const Case cases[] = {
        {128, "Get panels name", "Cmd:128:Get panels name *E-EB"},
        {0, "[PlexaIp: 1 [10.0.0.2] ,Far:A,PanIdx:0,Name:P]",
         "Cmd:000:[PlexaIp: 1 [10.0.0.2] ,Far:A,PanIdx:0,Name:P] *E-EB"},
        {7, "", "Cmd:007: *E-EB"},
        {167, "st(100% sure %s %d)et", "Cmd:167:st(100% sure %s %d)et *E-EB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComposeCommand(c.number, c.text), c.expected) << c.text;
    }
    // No terminating NUL, no line end: the "Get panels name" request is 29 bytes on the wire.
    EXPECT_EQ(ComposeCommand(cmd::kGetPanelNames, "Get panels name").size(), 29u);
}

TEST(ComposeBinaryCommand, PutsPayloadNulAndTrailerAfterHeader) {
    const std::string payload = "\x01\x00\x02"s;
    const std::string message = ComposeBinaryCommand(129, "[Dtat:(P_N:St)]", payload);
    // The nine-digit Size field counts only the payload, 3 here. The header ends at *E, and the
    // NUL-EB trailer follows the payload, so the message is 4 bytes longer than header plus
    // payload.
    const std::string header = "Cmd:129:[Dtat:(P_N:St)] [Size:000000003] *E";
    EXPECT_EQ(message, header + payload + "\0-EB"s);
    EXPECT_EQ(message.size(), header.size() + payload.size() + 4);

    EXPECT_EQ(ComposeBinaryCommand(159, "", {}), "Cmd:159: [Size:000000000] *E\0-EB"s);
}

TEST(SendCommand, SendsOnlyWhatFitsOnAConnectedChannel) {
    RecordingChannel channel;
    EXPECT_TRUE(SendCommand(channel, 131, "[Panel A]"));
    ASSERT_EQ(channel.sent.size(), 1u);
    EXPECT_EQ(channel.sent[0], "Cmd:131:[Panel A] *E-EB");

    // The longest text that still fits: 33999 bytes composed.
    const std::string fits(kMaxTextCommand - 14, 'x');
    // The framing adds 14 bytes: "Cmd:" is 4, then three digits, a colon and the six-byte "
    // *E-EB". One more text byte crosses kMaxTextCommand, and nothing is recorded.
    EXPECT_TRUE(SendCommand(channel, 1, fits));
    EXPECT_EQ(channel.sent.back().size(), kMaxTextCommand);
    EXPECT_FALSE(SendCommand(channel, 1, fits + "x"));
    EXPECT_EQ(channel.sent.size(), 2u);

    // Only a Connected channel is sent to. Connecting and Closed both fail without recording
    // anything.
    channel.state = LinkState::Connecting;
    EXPECT_FALSE(SendCommand(channel, 128, "Get panels name"));
    channel.state = LinkState::Closed;
    EXPECT_FALSE(SendCommand(channel, 128, "Get panels name"));
    EXPECT_EQ(channel.sent.size(), 2u);

    // A failed send is reported, not hidden.
    channel.state = LinkState::Connected;
    channel.sendSucceeds = false;
    EXPECT_FALSE(SendCommand(channel, 128, "Get panels name"));
}

TEST(SendBinaryCommand, TransmitsWhateverTheState) {
    RecordingChannel channel;
    // Unlike SendCommand, the binary send goes ahead on a Closed channel, and NULs in the payload
    // stay in the message.
    channel.state = LinkState::Closed;
    const char payload[4] = {'a', '\0', 'b', '\0'};
    EXPECT_TRUE(SendBinaryCommand(channel, 148, "", payload, sizeof payload));
    ASSERT_EQ(channel.sent.size(), 1u);
    EXPECT_EQ(channel.sent[0], "Cmd:148: [Size:000000004] *Ea\0b\0\0-EB"s);
}

}  // namespace
}  // namespace velmora::net
