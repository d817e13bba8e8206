/*
 * Feeds ServerCommands raw blocks as they would arrive from the network and checks what it sends
 * back, what it asks of its host and panel view, and what it leaves in the model and on disk.
 * FakeHost and FakeView only record calls, RecordingChannel keeps every reply, and the fixture
 * maps Windows drive letters into a temporary folder. Multi-packet transfers carry
 * [packs:n][pack:i] headers. The tests send them in order, out of order, or cut off part way, to
 * check that a panel description or an image file takes effect only when it is whole. The last
 * test uses a host that queues window-thread work, to check that panel changes keep their arrival
 * order.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "app/ServerCommands.h"
#include "net/CommandText.h"
#include "panel/PanelView.h"
#include "panel/PanelWriter.h"
#include "platform/PathMap.h"
#include "schedule/ScheduleModel.h"
#include "support/DriveRoot.h"
#include "support/LogCapture.h"
#include "support/RecordingChannel.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using namespace std::string_literals;

// Blocks that arrive on the port given to the constructor are read as discovery answers; those on
// any other port are read as commands. 4107 stands for any data port.
constexpr int kDiscovery = 4100;
constexpr int kData = 4107;

// Records every host request. The timers map keeps only the latest period per id, so at() checks
// the last start and count() checks whether there was a start at all.
class FakeHost : public ServerCommandHost {
public:
    std::map<int, int> timers;  // id -> period of the last start
    int soundWakes = 0;
    // Decides whether a 158 tagged WM_END_DRAG_ITEM is taken, as the schedule tests show.
    bool schedulerWindow = false;
    std::string panelName = "Stage";
    std::string loadedFile;
    std::vector<std::string> recorder;

    void StartTimer(int id, int periodMs) override { timers[id] = periodMs; }
    void WakeSoundWorker() override { ++soundWakes; }
    bool SchedulerWindowExists() const override { return schedulerWindow; }
    std::string PanelName() const override { return panelName; }
    void SetLoadedFile(const std::string& file) override { loadedFile = file; }
    void StartRecord() override { recorder.push_back("start"); }
    void StopRecord() override { recorder.push_back("stop"); }
    void SetRecordingFile(const std::string& path) override { recorder.push_back("file " + path); }
};

// Turns each view call into a short word, so tests can compare whole call sequences.
class FakeView : public panel::PanelView {
public:
    std::vector<std::string> calls;
    std::vector<panel::ItemState> applied;

    void DestroyWidgets() override { calls.push_back("destroy"); }
    void ClearPageCaption() override { calls.push_back("caption"); }
    void ShowPage(const panel::PanelPage& page, bool isPopup, bool reload) override {
        calls.push_back("show " + page.name + (isPopup ? " popup" : "") +
                        (reload ? " reload" : ""));
    }
    void ApplyItemStates(const std::vector<panel::ItemState>& states) override {
        calls.push_back("states");
        applied = states;
    }
    void Invalidate() override { calls.push_back("invalidate"); }
    void RefreshLayout() override { calls.push_back("layout"); }
};

// Page 1, with pageId 2, is the start page, so applying this panel shows "page1". imageFile1
// carries a folder while imageFile2 is a bare name, which lets the panel-file test check that only
// the former is re-rooted.
panel::PanelModel TwoPagePanel() {
    panel::PanelModel model;
    model.panelName = "Stage";
    for (int i = 0; i < 2; ++i) {
        panel::PanelPage page;
        page.name = "page" + std::to_string(i);
        page.pageId = i + 1;
        page.isStartPage = i == 1;
        panel::WidgetItem item;
        item.name = "Fader" + std::to_string(i);
        item.itemId = 10 + i;
        item.imageFile1 = "D:\\Design\\img\\knob.png";
        item.imageFile2 = "plain.png";
        page.items.push_back(item);
        model.pages.push_back(page);
    }
    return model;
}

// The packets of a description or a file, as the server numbers them.
std::vector<std::string> Packets(int command, const std::string& bytes, std::size_t packets,
                                 const std::string& extra) {
    std::vector<std::string> out;
    // Ceiling division. For example, 32 bytes in 3 packets gives a step of 11, and the slices are
    // 11, 11 and 10, because substr clamps the last one.
    const std::size_t step = (bytes.size() + packets - 1) / packets;
    for (std::size_t p = 0; p < packets; ++p) {
        // Every packet repeats the total size in size_A; `extra` follows, such as [idx:0] or a
        // file name.
        const std::string text = "[packs:" + std::to_string(packets) +
                                 "][pack:" + std::to_string(p + 1) +
                                 "][size_A:" + std::to_string(bytes.size()) + "]" + extra;
        out.push_back(net::ComposeBinaryCommand(command, text, bytes.substr(p * step, step)));
    }
    return out;
}

// A station of its own, for cases that need many fresh ones.
struct Station {
    // Same wiring as the fixture, but each Station has its own host, view, model and channel. The
    // cut loops can then start every offset from nothing.
    Station() {
        commands.SetPanelView(&view);
        commands.SetPanelFileDelayMs(0);
    }
    void Receive(const std::string& block) { commands.OnReceived(channel, kData, block); }
    long Shown() const {
        // Each complete description that is applied adds exactly one "show page1 reload", so this
        // counts applications.
        return std::count(view.calls.begin(), view.calls.end(), "show page1 reload");
    }

    FakeHost host;
    FakeView view;
    panel::PanelModel model;
    ServerCommands commands{host, model, kDiscovery};
    test::RecordingChannel channel;
};

// The connection drops after `cut` bytes of the messages' concatenation: the messages wholly
// before the cut arrive, then what a receiver that does not reassemble would hand over of the
// one the cut falls into. Returns the index of that message.
std::size_t ReceiveUpTo(Station& station, const std::vector<std::string>& messages,
                        std::size_t cut) {
    // With messages of 10, 10 and 10 bytes and a cut at 15, message 0 arrives whole, the first 5
    // bytes of message 1 follow, and 1 is returned. With a cut at 20, no partial piece is sent and
    // 2 is returned, so callers treat an unsent message as the lost one.
    std::size_t at = 0;
    std::size_t k = 0;
    for (; k < messages.size() && at + messages[k].size() <= cut; ++k) {
        station.Receive(messages[k]);
        at += messages[k].size();
    }
    // cut > at keeps an empty piece from being delivered when the cut falls exactly on a message
    // boundary.
    if (k < messages.size() && cut > at) {
        station.Receive(messages[k].substr(0, cut - at));
    }
    return k;
}

// The names in a folder, sorted.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no defined order, so the names are sorted before comparison.
    std::sort(names.begin(), names.end());
    return names;
}

class ServerCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::PathMap::SetDriveRoot(drives.path().string());
        // The Panel Image folder exists before every test, so the file tests start from an
        // existing, empty folder.
        std::filesystem::create_directories(drives / "C" / "Orvantis" / "Panel Image");
        commands.SetPanelView(&view);
        commands.SetPanelFileDelayMs(0);
    }

    void Receive(const std::string& block, int port = kData) {
        commands.OnReceived(channel, port, block);
    }

    void SendDescription(const std::string& bytes, std::size_t packets) {
        // Same slicing as Packets, with a fixed [idx:0] tag.
        const std::size_t step = (bytes.size() + packets - 1) / packets;
        for (std::size_t p = 0; p < packets; ++p) {
            const std::string text = "[packs:" + std::to_string(packets) +
                                     "][pack:" + std::to_string(p + 1) +
                                     "][size_A:" + std::to_string(bytes.size()) + "][idx:0]";
            Receive(net::ComposeBinaryCommand(160, text, bytes.substr(p * step, step)));
        }
    }

    test::TempDir drives;
    FakeHost host;
    FakeView view;
    panel::PanelModel model;
    ServerCommands commands{host, model, kDiscovery};
    test::RecordingChannel channel;
};

TEST_F(ServerCommandsTest, DiscoveryAnswerNamesTheDataPort) {
    // A discovery answer names the data port in [Port:n] and an optional share folder in double
    // brackets. Taking it starts timer 4 with period 0.
    Receive("[Port:2001][[ShareFolder:D:\\Rec]]", kDiscovery);
    EXPECT_EQ(commands.PendingPort(), 2001);
    EXPECT_EQ(commands.ShareFolder(), "D:\\Rec");
    EXPECT_EQ(host.timers.at(4), 0);

    // On the discovery port no command is looked for.
    Receive("Cmd:131:", kDiscovery);
    EXPECT_TRUE(channel.sent.empty());

    // Each bad answer goes to a fresh instance, so an earlier valid value cannot hide a refusal.
    // The test refuses a port over 65535, zero, a negative port, the discovery port itself, a
    // non-number, and a share folder that is only a drive root. Both fields stay empty in every
    // case.
    for (const char* bad : {"[Port:70000]", "[Port:0]", "[Port:-3]", "[Port:4100]", "[Port:x]",
                            "[[ShareFolder:E:\\]]"}) {
        ServerCommands fresh(host, model, kDiscovery);
        fresh.OnReceived(channel, kDiscovery, bad);
        EXPECT_EQ(fresh.PendingPort(), 0) << bad;
        EXPECT_EQ(fresh.ShareFolder(), "") << bad;
    }
}

TEST_F(ServerCommandsTest, PanelListIsRequestedOnDataPortsOnly) {
    // Connecting on the discovery port sends nothing. A data port gets exactly one panel-list
    // request, which ends with the " *E-EB" terminator.
    commands.OnConnected(channel, kDiscovery);
    EXPECT_TRUE(channel.sent.empty());
    commands.OnConnected(channel, kData);
    ASSERT_EQ(channel.sent.size(), 1u);
    EXPECT_EQ(channel.sent[0], "Cmd:128:Get panels name *E-EB");
}

TEST_F(ServerCommandsTest, OnlyTheFirstValidCommandOfABlockIsCarriedOut) {
    // None of these blocks yields a reply or a view call.
    for (const char* ignored : {"Cmd:000:[x]", "Cmd:abc:[x]", "Cmd:7:[x]", "no command", ""}) {
        Receive(ignored);
    }
    EXPECT_TRUE(channel.sent.empty());
    EXPECT_TRUE(view.calls.empty());

    // Two complete 131 commands in one block bring one reply, the host's panel name in brackets.
    Receive("Cmd:131: *E-EBCmd:131: *E-EB");
    ASSERT_EQ(channel.sent.size(), 1u);
    EXPECT_EQ(channel.sent[0], "Cmd:127:[Stage] *E-EB");
}

TEST_F(ServerCommandsTest, PanelListKeepsEveryNameOfALongList) {
    std::string list = "Cmd:128:";
    // Sixty entries push the block well past 500 bytes. The stored list is the whole block
    // verbatim, prefix and terminator included.
    for (int i = 0; i < 60; ++i) {
        list += "[|Panel number " + std::to_string(i) + " 0" + std::to_string(i % 10) + "|]";
    }
    list += " *E-EB";
    ASSERT_GT(list.size(), 500u);
    Receive(list);
    EXPECT_EQ(commands.PanelNames(), list);
}

TEST_F(ServerCommandsTest, TakingThePanelListEmptiesItForTheNextReply) {
    Receive("Cmd:128:[|Stage 01|] *E-EB");
    // Taking the list returns it and clears it, and a later 128 fills it again.
    EXPECT_EQ(commands.TakePanelNames(), "Cmd:128:[|Stage 01|] *E-EB");
    EXPECT_EQ(commands.TakePanelNames(), "");
    Receive("Cmd:128:[|Lobby 02|] *E-EB");
    EXPECT_EQ(commands.TakePanelNames(), "Cmd:128:[|Lobby 02|] *E-EB");
}

TEST_F(ServerCommandsTest, DescriptionInThreePacketsIsAppliedOnceAfterTheLast) {
    const std::string bytes = panel::WritePanel(TwoPagePanel());
    // Window appearance is refused until a panel has arrived.
    Receive(net::ComposeBinaryCommand(151, "", std::string(24, '\1')));
    EXPECT_EQ(host.timers.count(5), 0u);

    SendDescription(bytes, 3);
    // Nothing is shown for the first two packets. After the third, the old widgets go, the caption
    // is cleared, the start page is shown with reload, and the view is invalidated, once.
    EXPECT_EQ(view.calls,
              (std::vector<std::string>{"destroy", "caption", "show page1 reload", "invalidate"}));
    EXPECT_FALSE(commands.AwaitingPanel());
    ASSERT_EQ(model.pages.size(), 2u);
    EXPECT_EQ(model.pages[1].items[0].name, "Fader1");

    net::ByteStream appearance;
    // The fields in order: show command, alpha, and the rectangle's left, top, right and bottom.
    for (std::int32_t v : {3, 200, 10, 20, 810, 620}) {
        appearance.AppendInt32(v);
    }
    Receive(net::ComposeBinaryCommand(151, "", std::string(appearance.bytes())));
    EXPECT_EQ(host.timers.at(5), 100);
    const AppearanceRequest r = commands.Appearance();
    EXPECT_EQ(r.showCmd, 3);
    EXPECT_EQ(r.alpha, 200);
    EXPECT_EQ(r.rect, (WindowRect{10, 20, 810, 620}));
}

TEST_F(ServerCommandsTest, FilePacketsLandInThePanelImageFolderOnly) {
    VELMORA_NEEDS_DRIVE_ROOT();
    const auto folder = drives / "C" / "Orvantis" / "Panel Image";
    // size_A and ln both match the 1000 payload bytes.
    const std::string png(1000, '\x89');
    Receive(net::ComposeBinaryCommand(161, "[packs:1][pack:1][size_A:1000][ln:1000][fn:logo.png]",
                                      png));
    EXPECT_EQ(test::ReadFileBytes(folder / "logo.png"), png);

    // The folder part of the name is dropped: the file lands in Panel Image as Panel.vlx and never
    // two levels up.
    Receive(net::ComposeBinaryCommand(161, "[packs:1][pack:1][fn:..\\..\\Panel.vlx]", "evil"));
    EXPECT_FALSE(std::filesystem::exists(drives / "C" / "Orvantis" / "Panel.vlx"));
    EXPECT_EQ(test::ReadFileBytes(folder / "Panel.vlx"), "evil");

    test::LogCapture log;
    // A name that is only ".." is refused with one log line, and the folder still holds just
    // logo.png and Panel.vlx.
    Receive(net::ComposeBinaryCommand(161, "[packs:1][pack:1][fn:..]", "x"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
    EXPECT_EQ(log.Taken(), (std::vector<std::string>{"app: image file name \"..\" refused"}));
}

TEST_F(ServerCommandsTest, DescriptionAndFilePacketsDoNotMix) {
    VELMORA_NEEDS_DRIVE_ROOT();
    const std::string bytes = panel::WritePanel(TwoPagePanel());
    const std::size_t half = bytes.size() / 2;
    // A file packet between the two halves of a description completes on its own and leaves the
    // description's assembly intact.
    Receive(net::ComposeBinaryCommand(160, "[packs:2][pack:1]", bytes.substr(0, half)));
    Receive(net::ComposeBinaryCommand(161, "[packs:1][pack:1][fn:a.png]", "PNG"));
    Receive(net::ComposeBinaryCommand(160, "[packs:2][pack:2]", bytes.substr(half)));
    EXPECT_EQ(model.pages.size(), 2u);
    EXPECT_EQ(test::ReadFileBytes(drives / "C" / "Orvantis" / "Panel Image" / "a.png"), "PNG");
}

TEST_F(ServerCommandsTest, ItemStatesMergeByNameAndTheLastWins) {
    panel::ItemState a;
    a.name = "Fader0";
    a.x = 10;
    panel::ItemState b = a;
    b.x = 75;
    b.text = "(RGB:255,000,000,255)";
    panel::ItemState c;
    c.name = "Other";
    c.x = 1;
    // The order a, c, b repeats Fader0 last. The merged list keeps Fader0 in its first position
    // with b's values, so x is 75.
    Receive(net::ComposeBinaryCommand(130, "", panel::WriteItemStates({a, c, b})));
    const auto states = commands.ItemStates();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].name, "Fader0");
    EXPECT_EQ(states[0].x, 75);
    EXPECT_EQ(states[0].text, b.text);
    EXPECT_EQ(view.applied.size(), 2u);

    // A count that the payload cannot hold ends with the payload.
    net::ByteStream lying;
    // The count claims 0x7FFFFFFF states with no bytes behind it, and the test expects two stored
    // states afterwards.
    lying.AppendInt32(0x7FFFFFFF);
    Receive(net::ComposeBinaryCommand(130, "", std::string(lying.bytes())));
    EXPECT_EQ(commands.ItemStates().size(), 2u);
}

TEST_F(ServerCommandsTest, SoundRequestWaitsForTheOneBeforeIt) {
    // The bracket inside the file name stays part of the path. The second request arrives while
    // the first is still untaken, so it is dropped and the worker is woken once.
    Receive("Cmd:165:[[Url:C:\\Sounds\\go [1].wav]] *E-EB");
    Receive("Cmd:165:[[Url:C:\\Sounds\\other.wav]] *E-EB");
    EXPECT_EQ(commands.SoundPath(), "C:\\Sounds\\go [1].wav");
    EXPECT_EQ(host.soundWakes, 1);
    EXPECT_EQ(commands.TakeSoundPath(), "C:\\Sounds\\go [1].wav");
    Receive("Cmd:165:[[Url:C:\\Sounds\\other.wav]] *E-EB");
    EXPECT_EQ(commands.SoundPath(), "C:\\Sounds\\other.wav");
}

TEST_F(ServerCommandsTest, RecordingOrders) {
    // A fixed clock makes the recording file name predictable. tm_mon counts from 0, so 2 gives
    // the 03 in the name.
    commands.SetClock([]() -> std::time_t {
        std::tm t{};
        t.tm_year = 2026 - 1900;
        t.tm_mon = 2;
        t.tm_mday = 4;
        t.tm_hour = 9;
        t.tm_min = 5;
        t.tm_sec = 3;
        // -1 lets mktime choose daylight saving, so the time formats back to 09-05-03.
        t.tm_isdst = -1;
        return std::mktime(&t);
    });
    // Play with nothing recorded yet sends an empty Play path.
    Receive("Cmd:166:[PlayRec] *E-EB");
    EXPECT_EQ(channel.sent.back(), "Cmd:165:[[Play:]] *E-EB");

    host.recorder.clear();
    // The expected host calls are a stop, then the file name, then a start. The name joins the
    // share folder, the bracketed tag, D[day-month-year] and T[hour-minute-second].
    Receive("Cmd:166:[StartRec][[Share:\\\\srv\\rec]][Lg_It_Id_7][StopRec] *E-EB");
    const std::string file = "\\\\srv\\rec\\[Lg_It_Id_7]D[04-03-2026]T[09-05-03].wav";
    EXPECT_EQ(host.recorder, (std::vector<std::string>{"stop", "file " + file, "start"}));
    EXPECT_EQ(commands.ShareFolder(), "\\\\srv\\rec");

    host.recorder.clear();
    // StopRec and And_Play each stop the recorder, and the last recording file is then offered for
    // play.
    Receive("Cmd:166:[StopRec][And_Play] *E-EB");
    EXPECT_EQ(host.recorder, (std::vector<std::string>{"stop", "stop"}));
    EXPECT_EQ(channel.sent.back(), "Cmd:165:[[Play:" + file + "]] *E-EB");
}

TEST_F(ServerCommandsTest, PanelFileReplacesThePanelAndReRootsImages) {
    VELMORA_NEEDS_DRIVE_ROOT();
    std::filesystem::create_directories(drives / "E" / "Shows");
    // Loading the file moves imageFile1 from D:\Design\img into the local Panel Image folder and
    // keeps the bare imageFile2 as it is.
    test::WriteFileBytes(drives / "E" / "Shows" / "show.pnl", panel::WritePanel(TwoPagePanel()));
    Receive("Cmd:127:[Filie:E:\\Shows\\show.pnl] *E-EB");
    EXPECT_EQ(host.loadedFile, "E:\\Shows\\show.pnl");
    ASSERT_EQ(model.pages.size(), 2u);
    EXPECT_EQ(model.pages[0].items[0].imageFile1, "C:\\Orvantis\\Panel Image\\knob.png");
    EXPECT_EQ(model.pages[0].items[0].imageFile2, "plain.png");
    EXPECT_EQ(view.calls.back(), "layout");
    // A file does not end the wait for a received description.
    EXPECT_TRUE(commands.AwaitingPanel());

    // Loading again replaces instead of appending.
    Receive("Cmd:127:[Filie:E:\\Shows\\show.pnl] *E-EB");
    EXPECT_EQ(model.pages.size(), 2u);

    view.calls.clear();
    // A missing file only refreshes the layout and leaves the model as it was.
    Receive("Cmd:127:[Filie:E:\\Shows\\missing.pnl] *E-EB");
    EXPECT_EQ(view.calls, (std::vector<std::string>{"layout"}));
    EXPECT_EQ(model.pages.size(), 2u);
}

TEST_F(ServerCommandsTest, SchedulesAndToolOrders) {
    schedule::ScheduleRow row;
    row.m_Name = "Doors";
    row.m_Items.emplace_back();
    row.m_Items.back().m_Caption = "Open doors";
    const std::string payload = schedule::WriteScheduleRows({row});

    host.schedulerWindow = false;
    // With no scheduler window, a 158 tagged WM_END_DRAG_ITEM is dropped and timer 6 does not
    // start.
    Receive(net::ComposeBinaryCommand(158, "WM_END_DRAG_ITEM", payload));
    EXPECT_TRUE(commands.Schedules().empty());
    EXPECT_EQ(host.timers.count(6), 0u);

    // An untagged 158 is taken and starts timer 6 at 100 ms.
    Receive(net::ComposeBinaryCommand(158, "", payload));
    ASSERT_EQ(commands.Schedules().size(), 1u);
    EXPECT_EQ(commands.Schedules()[0].m_Items[0].m_Caption, "Open doors");
    EXPECT_EQ(host.timers.at(6), 100);

    // A 164 starts timer 10 at 100 ms.
    Receive("Cmd:164: *E-EB");
    EXPECT_EQ(host.timers.at(10), 100);
}

// The window is handed the rows with whether they are the server's whole schedule, and can
// tell from the generation that a newer schedule has arrived than the one it shows.
TEST_F(ServerCommandsTest, SchedulesKeepTheirCompletenessAndCountGenerations) {
    schedule::ScheduleRow row;
    row.m_Name = "Doors";
    row.m_Items.resize(2);
    row.m_Items[1].m_Caption = "Close doors";
    const std::string whole = schedule::WriteScheduleRows({row});
    test::LogCapture log;

    EXPECT_EQ(commands.ScheduleGeneration(), 0u);
    Receive(net::ComposeBinaryCommand(158, "", whole));
    ScheduleState state = commands.Schedule();
    EXPECT_TRUE(state.complete);
    EXPECT_EQ(state.generation, 1u);
    EXPECT_EQ(state.rows, std::vector<schedule::ScheduleRow>{row});

    // Cut inside the second item: shown, but not whole.
    Receive(net::ComposeBinaryCommand(158, "", whole.substr(0, whole.size() - 6)));
    state = commands.Schedule();
    EXPECT_FALSE(state.complete);
    EXPECT_EQ(state.generation, 2u);
    ASSERT_EQ(state.rows.size(), 1u);
    EXPECT_EQ(state.rows[0].m_Items.size(), 2u);

    // The server's answer to an edit is taken while the window is there, and is whole again.
    host.schedulerWindow = true;
    Receive(net::ComposeBinaryCommand(158, "WM_END_DRAG_ITEM", whole));
    state = commands.Schedule();
    EXPECT_TRUE(state.complete);
    EXPECT_EQ(state.generation, 3u);
    EXPECT_EQ(commands.ScheduleGeneration(), 3u);

    // A 158 without a payload changes nothing.
    Receive("Cmd:158: *E-EB");
    EXPECT_EQ(commands.ScheduleGeneration(), 3u);
}

TEST_F(ServerCommandsTest, PacketsOutOfSequenceApplyNothing) {
    const std::string bytes = panel::WritePanel(TwoPagePanel());
    const std::vector<std::string> packets = Packets(160, bytes, 3, "[idx:0]");
    // The orders swap, repeat and skip packets, and they run back to back without a reset, so
    // nothing left from one may add to the next or to the correct run below.
    for (const std::vector<int>& order :
         {std::vector<int>{0, 2, 1}, std::vector<int>{0, 1, 1, 2}, std::vector<int>{1, 2}}) {
        for (int i : order) {
            Receive(packets[static_cast<std::size_t>(i)]);
        }
        EXPECT_TRUE(view.calls.empty());
        EXPECT_TRUE(model.pages.empty());
    }
    for (const std::string& packet : packets) {
        Receive(packet);
    }
    // Writing the model back gives the exact bytes sent, so the description arrived whole.
    EXPECT_EQ(panel::WritePanel(model), bytes);
}

TEST_F(ServerCommandsTest, ADescriptionCutByADisconnectIsNeverHalfApplied) {
    const std::string bytes = panel::WritePanel(TwoPagePanel());
    const std::vector<std::string> packets = Packets(160, bytes, 3, "[idx:0]");
    std::size_t total = 0;
    for (const std::string& packet : packets) {
        total += packet.size();
    }
    const std::size_t lastPayloadEnd = total - 4;  // NUL and "-EB" follow the last payload
    // Every byte offset is tried as the point where the connection drops.
    for (std::size_t cut = 0; cut < total; ++cut) {
        Station station;
        station.commands.OnConnected(station.channel, kData);
        const std::size_t k = ReceiveUpTo(station, packets, cut);
        // Either every byte of the description arrived, or nothing of it is shown.
        const bool whole = cut >= lastPayloadEnd;
        ASSERT_EQ(station.Shown(), whole ? 1 : 0) << cut;
        if (whole) {
            EXPECT_EQ(panel::WritePanel(station.model), bytes) << cut;
        } else {
            EXPECT_TRUE(station.model.pages.empty()) << cut;
        }

        // Reconnected, the server goes on after the packet that was cut: nothing joins.
        station.commands.OnConnected(station.channel, kData);
        for (std::size_t rest = k + 1; rest < packets.size(); ++rest) {
            station.Receive(packets[rest]);
        }
        EXPECT_EQ(station.Shown(), whole ? 1 : 0) << cut;
        // Sent again from its first packet, the description is applied whole.
        for (const std::string& packet : packets) {
            station.Receive(packet);
        }
        EXPECT_EQ(station.Shown(), whole ? 2 : 1) << cut;
        EXPECT_EQ(panel::WritePanel(station.model), bytes) << cut;
    }
}

TEST_F(ServerCommandsTest, AFileCutByADisconnectLeavesTheOldFileAndNoOther) {
    VELMORA_NEEDS_DRIVE_ROOT();
    const auto folder = drives / "C" / "Orvantis" / "Panel Image";
    const std::string picture = "0123456789abcdefghijklmnopqrstuv";
    // 32 bytes in 3 packets arrive as 11, 11 and 10.
    const std::vector<std::string> packets = Packets(161, picture, 3, "[ln:32][fn:logo.png]");
    std::size_t total = 0;
    for (const std::string& packet : packets) {
        total += packet.size();
    }
    for (std::size_t cut = 0; cut < total; ++cut) {
        // Rewritten each round, because a whole transfer in an earlier round replaced it.
        test::WriteFileBytes(folder / "logo.png", "old");
        Station station;
        station.commands.OnConnected(station.channel, kData);
        const std::size_t k = ReceiveUpTo(station, packets, cut);
        const bool whole = cut >= total - 4;
        // Only logo.png is present, so no temporary or partial file is left beside it.
        EXPECT_EQ(Names(folder), std::vector<std::string>{"logo.png"}) << cut;
        EXPECT_EQ(test::ReadFileBytes(folder / "logo.png"), whole ? picture : "old") << cut;

        station.commands.OnConnected(station.channel, kData);
        for (std::size_t rest = k + 1; rest < packets.size(); ++rest) {
            station.Receive(packets[rest]);
        }
        EXPECT_EQ(Names(folder), std::vector<std::string>{"logo.png"}) << cut;
        EXPECT_EQ(test::ReadFileBytes(folder / "logo.png"), whole ? picture : "old") << cut;
    }
    for (const std::string& packet : packets) {
        Receive(packet);
    }
    EXPECT_EQ(test::ReadFileBytes(folder / "logo.png"), picture);
}

TEST_F(ServerCommandsTest, AFileThatCannotBeWrittenLeavesTheOldOneAndNoOther) {
    VELMORA_NEEDS_DRIVE_ROOT();
    const auto folder = drives / "C" / "Orvantis" / "Panel Image";
    test::WriteFileBytes(folder / "logo.png", "old");

    // A folder in the way: the new file cannot take its name.
    test::LogCapture log;
    // A directory holds the target name, so the write fails with one log line and the other files
    // stay.
    std::filesystem::create_directories(folder / "taken.png");
    Receive(net::ComposeBinaryCommand(161, "[packs:1][pack:1][fn:taken.png]", "new"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.png"));
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"logo.png", "taken.png"}));
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"app: image file " + (folder / "taken.png").string() +
                                        " could not be written"}));

#ifndef _WIN32
    // The disk fills up halfway through the file: here, the file size limit of the process.
    rlimit saved{};
    // The file size limit is lowered to 4096 bytes before a 9000-byte file. SIGXFSZ is ignored so
    // the write fails with an error instead of ending the process. Both the limit and the handler
    // are restored before the expectations.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Receive(
        net::ComposeBinaryCommand(161, "[packs:1][pack:1][fn:logo.png]", std::string(9000, 'n')));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_EQ(test::ReadFileBytes(folder / "logo.png"), "old");
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"logo.png", "taken.png"}));
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"app: image file " + (folder / "logo.png").string() +
                                        " could not be written"}));
#endif
}

#ifndef _WIN32
// A panel file named by the server is read only when it is a regular file within the transfer
// cap; anything else is as a file that cannot be opened, with one line on stderr, and never
// blocks or ends the program.
TEST_F(ServerCommandsTest, PanelFilesThatAreNoPanelFilesAreRefused) {
    std::filesystem::create_directories(drives / "E" / "Shows");
    const auto shows = drives / "E" / "Shows";
    test::WriteFileBytes(shows / "show.pnl", panel::WritePanel(TwoPagePanel()));
    // A fifo with no writer would block a plain open for reading, and /dev/zero never ends. The
    // test expects both to be refused.
    ASSERT_EQ(::mkfifo((shows / "fifo.pnl").c_str(), 0600), 0);
    std::filesystem::create_directories(shows / "folder.pnl");
    // resize_file makes a large file without writing its bytes.
    const auto sparse = [&shows](const char* name, std::uintmax_t size) {
        test::WriteFileBytes(shows / name, "");
        std::filesystem::resize_file(shows / name, size);
        return (shows / name).string();
    };
    // One byte over the transfer cap.
    const std::string tooLarge = sparse("large.pnl", TransferAssembly::kMaxBytes + 1);
    const std::string cap = std::to_string(TransferAssembly::kMaxBytes);
    struct Case {
        std::string file;  // as the server names it
        std::string complaint;
    };
    // A missing file gets no stderr line but otherwise ends the same way as the refused files.
    const Case cases[] = {
        {"/dev/zero", "velmora.app: panel file /dev/zero is not a regular file\n"},
        {(shows / "fifo.pnl").string(),
         "velmora.app: panel file " + (shows / "fifo.pnl").string() + " is not a regular file\n"},
        {"E:\\Shows\\folder.pnl",
         "velmora.app: panel file " + (shows / "folder.pnl").string() + " is not a regular file\n"},
        {"E:\\Shows\\large.pnl",
         "velmora.app: panel file " + tooLarge + " is larger than " + cap + " bytes\n"},
        {"E:\\Shows\\missing.pnl", ""},
    };

    // A real panel is loaded first, so each case can show that the panel stays.
    Receive("Cmd:127:[Filie:E:\\Shows\\show.pnl] *E-EB");
    ASSERT_EQ(model.pages.size(), 2u);
    for (const Case& c : cases) {
        view.calls.clear();
        testing::internal::CaptureStderr();
        Receive("Cmd:127:[Filie:" + c.file + "] *E-EB");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.complaint) << c.file;
        // The server reads the name back; the layout is refreshed; the panel stays.
        EXPECT_EQ(host.loadedFile, c.file);
        EXPECT_EQ(view.calls, (std::vector<std::string>{"layout"})) << c.file;
        EXPECT_EQ(model.pages.size(), 2u) << c.file;
    }

    // A file of exactly the cap is read (zeros: a panel without pages).
    sparse("cap.pnl", TransferAssembly::kMaxBytes);
    view.calls.clear();
    Receive("Cmd:127:[Filie:E:\\Shows\\cap.pnl] *E-EB");
    // A file of zeros gives no caption and no shown page, only destroy, invalidate and layout.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"destroy", "invalidate", "layout"}));
    EXPECT_TRUE(model.pages.empty());
}
#endif  // POSIX file kinds

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A host whose window thread has not run yet: tasks wait until the test runs them.
class QueueingHost : public FakeHost {
public:
    std::vector<std::function<void()>> tasks;
    void RunOnWindowThread(std::function<void()> task) override {
        tasks.push_back(std::move(task));
    }
    void RunAll() {
        // std::exchange hands over the list and leaves it empty, so a task queued while these run
        // waits for the next RunAll.
        for (auto& task : std::exchange(tasks, {})) {
            task();
        }
    }
};

std::string StatesMessage(const std::string& name, float x) {
    panel::ItemState state;
    state.name = name;
    state.x = x;
    return net::ComposeBinaryCommand(130, "", panel::WriteItemStates({state}));
}

// Everything that changes the panel reaches the window thread in arrival order; a burst of states
// becomes one update, but never one that overtakes a description that came between.
TEST(ServerCommandsWindow, StatesAndDescriptionsKeepTheirOrder) {
    QueueingHost host;
    FakeView view;
    panel::PanelModel model;
    ServerCommands commands{host, model, kDiscovery};
    commands.SetPanelView(&view);
    test::RecordingChannel channel;

    commands.OnReceived(channel, kData, StatesMessage("Fader0", 1));
    // The second state arrives before the first task runs, so it joins that task.
    commands.OnReceived(channel, kData, StatesMessage("Fader0", 2));
    ASSERT_EQ(host.tasks.size(), 1u) << "one update for the burst";
    for (const std::string& packet : Packets(160, panel::WritePanel(TwoPagePanel()), 1, "")) {
        commands.OnReceived(channel, kData, packet);
    }
    // AwaitingPanel turns false at once, while the model fills only when the queued task runs.
    EXPECT_FALSE(commands.AwaitingPanel()) << "later commands see the panel arrived at once";
    EXPECT_TRUE(model.pages.empty()) << "the model is the window thread's";
    // A state after the description makes a new task instead of joining the first one, so there
    // are three tasks.
    commands.OnReceived(channel, kData, StatesMessage("Fader0", 3));
    ASSERT_EQ(host.tasks.size(), 3u);

    host.RunAll();
    const std::vector<std::string> expected = {
        "states", "destroy", "caption", "show page1 reload", "invalidate", "states"};
    EXPECT_EQ(view.calls, expected);
    ASSERT_EQ(view.applied.size(), 1u);
    // view.applied holds only the latest batch, the one with x at 3.
    EXPECT_EQ(view.applied[0].x, 3.0f);
    EXPECT_EQ(model.pages.size(), 2u);
}

}  // namespace
}  // namespace velmora
