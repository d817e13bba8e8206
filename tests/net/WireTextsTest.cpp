/*
 * Pins each wire text to its exact bytes and checks that the parsers read back what the composers
 * write. Composed texts are compared with literals, and parsers are fed composer output to confirm
 * both sides agree. The recording-order and panel-list parsers also get hand-written texts,
 * including ones with missing or unterminated tags.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/TagText.h"
#include "net/WireTexts.h"

namespace velmora::net::wire {
namespace {

// Every text as it travels. The server on the other end matches these byte for byte, so a
// change here is a protocol change.
TEST(WireTexts, ComposeTheSystemsTexts) {
    // The panel head emits idx and no ln or fn, while the file head emits ln and fn and no idx, so
    // each head sets only the fields its composer writes.
    PacketHead panelHead;
    panelHead.packs = 3;
    panelHead.pack = 2;
    panelHead.totalSize = 70000;
    panelHead.pageIndex = 0;
    PacketHead fileHead;
    fileHead.packs = 1;
    fileHead.pack = 1;
    fileHead.totalSize = 512;
    fileHead.length = 512;
    fileHead.fileName = "logo.png";

    // PanelListText appends a space and a two-digit position, counted from 1, to each name.
    // PresetEntry writes six decimals. PageTag adds an IsPop tag only when the flag is passed, as
    // 1 or 0.
    const struct {
        std::string composed;
        std::string expected;
    } cases[] = {
        {AnnouncementText({"(10.0.0.2)", "Stage", 3, "Demo"}),
         "[PlexaIp:(10.0.0.2) ,Far:Stage,PanIdx:3,Name:Demo]"},
        {std::string(kPanelNamesRequest), "Get panels name"},
        {PanelRequestText("Demo 01"), "[Demo 01]"},
        {PanelRequestText("Demo", "C:\\p.pnl"), "[Demo][Loaded:C:\\p.pnl]"},
        {ControlValueHead("Stage"), "[Dtat:(P_N:Stage)]"},
        {PresetEntry("Master", 42.5), "(sp:Master,42.500000)"},
        {PresetEntry("Neg", -0.25), "(sp:Neg,-0.250000)"},
        {PresetText(0, 17, "(sp:A,1.000000)"), "[PlexaId:0][BtnId:17][BtnPreset:(sp:A,1.000000)]"},
        {PlayRecordingReply("D:\\Rec\\a.wav"), "[[Play:D:\\Rec\\a.wav]]"},
        {SpeechText("hello"), "st(hello)et"},
        {KeyboardText("Notes", "line one\nline two"),
         "[[Spider_Out:Notes,KBT:line one\nline two]]"},
        {PageTag(7), "[PageId:7]"},
        {PageTag(-1), "[PageId:-1]"},
        {PageTag(7, true), "[PageId:7][IsPop:1]"},
        {PageTag(7, false), "[PageId:7][IsPop:0]"},
        {PageOpenTag(12), "[PageOpen:12]"},
        {PageCloseTag(12), "[PageClose:12]"},
        {DiscoveryReply({2001, "\\\\srv\\share"}), "[Port:2001][[ShareFolder:\\\\srv\\share]]"},
        {PanelListText({"Stage A", "Lobby"}), "[|Stage A 01|][|Lobby 02|]"},
        {PanelFileText("C:\\Panels\\x.pnl"), "[Filie:C:\\Panels\\x.pnl]"},
        {PanelPacketHead(panelHead), "[packs:3][pack:2][size_A:70000][idx:0]"},
        {FilePacketHead(fileHead), "[packs:1][pack:1][size_A:512][ln:512][fn:logo.png]"},
        {SoundText("C:\\s.wav"), "[[Url:C:\\s.wav]]"},
        {StartRecordingText("D:\\Rec", 5), "[StartRec][[Share:D:\\Rec]][Lg_It_Id_5]"},
        {std::string(kStopRecording), "[StopRec]"},
        {PlayRecordingText(false), "[PlayRec]"},
        {PlayRecordingText(true), "[And_Play]"},
        {std::string(kAlive), "[Alive]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.composed, c.expected);
    }
}

// The preset value is read by the server with a decimal point, whatever the station's locale,
// and a huge value is never cut off.
TEST(WireTexts, PresetValuesKeepEveryDigit) {
    // The expected length counts every integer digit of 1e300: 6 characters for "(sp:F,", 301
    // digits, 7 for ".000000" and 1 for ")". Only the leading digit is compared, since the double
    // nearest 1e300 does not expand to a 1 followed by zeros.
    const std::string entry = PresetEntry("F", 1e300);
    EXPECT_EQ(entry.substr(0, 7), "(sp:F,1");
    EXPECT_EQ(entry.substr(entry.size() - 8), ".000000)");
    EXPECT_EQ(entry.size(), 6u + 301u + 7u + 1u);
}

// What the panel reads back is what the other side composed; missing tags read as absent.
TEST(WireTexts, ParsesWhatTheOtherSideComposed) {
    const DiscoveryAnswer discovery = ParseDiscoveryReply(DiscoveryReply({2001, "D:\\Share"}));
    EXPECT_EQ(discovery.port, 2001);
    EXPECT_EQ(discovery.shareFolder, "D:\\Share");
    // Without a Port tag the port reads as kTagAbsentInt, not as 0.
    EXPECT_EQ(ParseDiscoveryReply("[[ShareFolder:x]]").port, kTagAbsentInt);

    // The Loaded tag that follows the name does not leak into the name read back.
    EXPECT_EQ(RequestedPanelName(PanelRequestText("Demo 01", "C:\\p.pnl")), "Demo 01");
    EXPECT_EQ(PanelFilePath(PanelFileText("C:\\x.pnl")), "C:\\x.pnl");
    // Brackets and a space inside the path come back unchanged.
    EXPECT_EQ(SoundUrl(SoundText("\\\\srv\\a [b].wav")), "\\\\srv\\a [b].wav");

    PacketHead file;
    file.packs = 4;
    file.pack = 2;
    file.totalSize = 100000;
    file.length = 33000;
    file.fileName = "poster.jpg";
    const PacketHead read = ParsePacketHead(FilePacketHead(file));
    EXPECT_EQ(read.packs, 4);
    EXPECT_EQ(read.pack, 2);
    EXPECT_EQ(read.totalSize, 100000);
    EXPECT_EQ(read.length, 33000);
    EXPECT_EQ(read.fileName, "poster.jpg");
    // A tag that is not there reads as kTagAbsentInt rather than 0.
    EXPECT_EQ(ParsePacketHead("[packs:1]").pack, kTagAbsentInt);
}

TEST(WireTexts, RecordingOrders) {
    // Each flag is read on its own, so "[StopRec][PlayRec]" sets both stop and play, and
    // "[And_Play]" sets andPlay and play together. Share and itemId come only from a start order
    // and stay "" and 0 otherwise.
    const struct {
        std::string text;
        bool start, stop, play, andPlay;
        std::string share;
        int itemId;
    } cases[] = {
        {StartRecordingText("D:\\Rec", 9), true, false, false, false, "D:\\Rec", 9},
        {std::string(kStopRecording), false, true, false, false, "", 0},
        {PlayRecordingText(false), false, false, true, false, "", 0},
        {PlayRecordingText(true), false, false, true, true, "", 0},
        {"[StopRec][PlayRec]", false, true, true, false, "", 0},
        {"[Nothing]", false, false, false, false, "", 0},
    };
    for (const auto& c : cases) {
        const RecordingOrder order = ParseRecordingOrder(c.text);
        EXPECT_EQ(order.start, c.start) << c.text;
        EXPECT_EQ(order.stop, c.stop) << c.text;
        EXPECT_EQ(order.play, c.play) << c.text;
        EXPECT_EQ(order.andPlay, c.andPlay) << c.text;
        EXPECT_EQ(order.share, c.share) << c.text;
        EXPECT_EQ(order.itemId, c.itemId) << c.text;
    }
}

TEST(WireTexts, PanelListEntries) {
    // Entries are the text between "[|" and "|]", kept whole with any inner brackets and number
    // suffix. Text outside entries is skipped, and an entry with no closing "|]" is dropped.
    const struct {
        std::string text;
        std::vector<std::string> entries;
    } cases[] = {
        {PanelListText({"Stage A", "Lobby"}), {"Stage A 01", "Lobby 02"}},
        {"[|Stage A[x]07|][|Lobby03|]", {"Stage A[x]07", "Lobby03"}},
        {"", {}},
        {"[|open", {}},
        {"noise[|A 01|]tail[|B", {"A 01"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParsePanelList(c.text), c.entries) << c.text;
    }
}

}  // namespace
}  // namespace velmora::net::wire
