// What the simulator reads from files and script lines: panel and schedule definitions in JSON,
// script commands and the command line.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstring>
#include <set>

#include "net/ByteStream.h"
#include "net/ReceivedMessage.h"
#include "net/TagText.h"
#include "panel/ItemStateStream.h"
#include "sim/PanelJson.h"
#include "sim/ScheduleJson.h"
#include "sim/ScriptCommands.h"
#include "sim/SimOptions.h"
#include "support/TempDir.h"

namespace velmora::sim {
namespace {

// Every panel test goes through this helper, so error messages always carry the file name
// "p.json", which ErrorsNameTheFileAndThePlace looks for. On failure the result is empty and error
// holds the message.
std::optional<PanelDefinition> Parse(const std::string& json, std::string& error) {
    return ParsePanelJson(QByteArray::fromStdString(json), QStringLiteral("p.json"), error);
}

// A single panel sets top-level, page, label and item fields. The second item gives only a name,
// so everything else it holds must come from defaults.
TEST(SimPanelJson, FieldsByNameAliasesAndColours) {
    const std::string json = R"({
  "name": "Show", "headerA": 7, "headerB": [1,2,3,4,5,6,7,8],
  "extras": [["a","b","c","d"], {"texts": ["e","f","g","h"]}],
  "pages": [{
    "name": "P1", "pageId": 4, "isStartPage": true, "reserved": 4, "backColor": "#102030",
    "font": {"height": -18, "weight": 700, "italic": 1, "faceName": "Arial"},
    "labels": [{"text": "[PageId:7]", "rect": [0.5, 1.0, 0.25, 0.75]},
               {"text": "raw", "data": [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]}],
    "items": [{
      "name": "Go", "label": "Go!", "itemKind": 1, "itemId": 30, "top": 0.1, "bottom": 0.2,
      "left": 0.3, "right": 0.4, "rotation": 90, "group": 3, "toggleBack": true,
      "actionText": "[PageOpen:2]", "soundText": "C:\\s.wav", "textColor": "#FF8000",
      "textFormat": 36, "widgetByte": 6, "valueParam": 0.25, "flagA": 1, "flagE": 2,
      "imagesOn": 1, "imageFile1": "a.png", "caption": "Go",
      "faceStyle": {"color1": "#80FF0000", "color2": "#00FF00", "border": 4278190080,
                    "cornerRadius": 3, "borderFraction": 0.5}
    }, {"name": "Plain"}]
  }]})";
    std::string error;
    const auto panel = Parse(json, error);
    // Streaming error into the assertion shows the parser's message whenever parsing fails.
    ASSERT_TRUE(panel) << error;
    EXPECT_EQ(panel->name, "Show");
    EXPECT_EQ(panel->model.panelName, "Show");
    EXPECT_EQ(panel->model.headerA, 7);
    EXPECT_EQ(panel->model.headerB[7], 8);
    ASSERT_EQ(panel->model.extras.size(), 2u);
    EXPECT_EQ(panel->model.extras[1].texts[3], "h");

    const panel::PanelPage& page = panel->model.pages.at(0);
    EXPECT_EQ(page.pageId, 4);
    // The JSON true is stored as the number 1.
    EXPECT_EQ(page.isStartPage, 1);
    EXPECT_EQ(page.reserved, 4);
    // "#102030" has red 0x10, green 0x20 and blue 0x30, so reversed into BGR order it reads
    // 0x00302010.
    EXPECT_EQ(page.backColor, 0x00302010u);  // COLORREF is 0x00BBGGRR
    // The font is a byte array. The height sits in its first four bytes in native order, which is
    // why memcmp checks it against an int32_t rather than against a field.
    const std::int32_t height = -18;
    EXPECT_EQ(std::memcmp(page.font.data(), &height, 4), 0);
    // Only the low byte of the weight is checked at byte 16: 700 & 0xFF is 188.
    EXPECT_EQ(page.font[16], 700 & 0xFF);
    EXPECT_EQ(page.font[20], 1);  // italic
    // Building a std::string from the pointer reads up to the first NUL, so this also requires the
    // face name to end with a NUL inside the array.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(page.font.data() + 28)), "Arial");
    // A "rect" is stored as four floats packed into the first 16 data bytes. memcpy reads them
    // back without breaking aliasing rules.
    float rect[4];
    std::memcpy(rect, page.labels.at(0).data.data(), 16);
    EXPECT_EQ(rect[0], 0.5f);
    EXPECT_EQ(rect[3], 0.75f);
    // The second label gives "data" as 16 raw bytes, so the last byte, at index 15, holds 16.
    EXPECT_EQ(page.labels.at(1).data[15], 16);

    const panel::WidgetItem& go = page.items.at(0);
    EXPECT_EQ(go.itemId, 30);
    EXPECT_EQ(go.itemKind, 1);
    EXPECT_EQ(go.rotation, 90);
    // The JSON fields group, toggleBack, actionText and soundText are read back through these
    // accessors, not through plain members.
    EXPECT_EQ(panel::Group(go), 3);
    EXPECT_TRUE(panel::ToggleBack(go));
    EXPECT_EQ(panel::ActionText(go), "[PageOpen:2]");
    EXPECT_EQ(panel::SoundText(go), "C:\\s.wav");
    // "#FF8000" is red 0xFF, green 0x80, blue 0x00, which in BGR order is 0x000080FF.
    EXPECT_EQ(go.textColor, 0x000080FFu);
    EXPECT_EQ(go.widgetByte, 6);
    EXPECT_EQ(go.valueParam, 0.25f);
    // An eight-digit colour puts alpha first and keeps it, so "#80FF0000" stays 0x80FF0000.
    EXPECT_EQ(go.faceStyle.color1, 0x80FF0000u);
    EXPECT_EQ(go.faceStyle.color2, 0xFF00FF00u);  // "#RRGGBB" is opaque
    // A colour may also be a plain number: 4278190080 is 0xFF000000.
    EXPECT_EQ(go.faceStyle.border, 0xFF000000u);
    EXPECT_EQ(go.faceStyle.cornerRadius, 3);
    EXPECT_EQ(go.faceStyle.color3, panel::WidgetStyle{}.color3);  // left out: default

    // Left out: the defaults of a new item; the missing id is the next free one.
    panel::WidgetItem plain;
    // Go holds id 30, so the next free id given to Plain is 31. Every other field must equal a
    // default-constructed WidgetItem.
    plain.name = "Plain";
    plain.itemId = 31;
    EXPECT_EQ(page.items.at(1), plain);
}

// Every case must fail to parse, and its message must name the file, the JSON path and the cause.
TEST(SimPanelJson, ErrorsNameTheFileAndThePlace) {
    struct Case {
        const char* what;
        std::string json;
        // This list holds substrings, so the exact wording around them may change.
        std::vector<std::string> expected;  // all must occur in the message
    };
    // The prefix opens the items list of the first page. Each case supplies the item or items and
    // closes the three open brackets with "]}]}".
    const std::string item = R"({"name": "N", "pages": [{"items": [)";
    // In the bad-JSON case the stray "{,}" sits on the fourth line of the text. That is why
    // "p.json:4:" is expected and not a byte offset.
    const Case cases[] = {
        {"bad JSON gives its line",
         "{\n  \"name\": \"N\",\n  \"pages\": [\n    {,}\n  ]\n}",
         {"p.json:4:", "bad JSON"}},
        {"unknown item field",
         item + R"({"colour": 1}]}]})",
         {"p.json", "pages[0].items[0]", "unknown field \"colour\""}},
        {"wrong type",
         item + R"({"top": "high"}]}]})",
         {"pages[0].items[0].top", "expected a number, found a string"}},
        {"fraction for a whole number",
         item + R"({"itemKind": 1.5}]}]})",
         {"itemKind", "whole number"}},
        {"byte out of range", item + R"({"group": 300}]}]})", {"group", "0 to 255"}},
        {"bad colour", item + R"({"textColor": "#12345"}]}]})", {"textColor", "#RRGGBB"}},
        {"alpha in a COLORREF", item + R"({"textColor": "#FF123456"}]}]})", {"textColor"}},
        {"alias and field",
         item + R"({"group": 1, "flagB": 2}]}]})",
         {"\"flagB\" and \"group\" set the same field"}},
        {"repeated id",
         item + R"({"itemId": 5}, {"itemId": 5}]}]})",
         {"pages[0].items[1]", "itemId 5", "pages[0].items[0]"}},
        {"unknown page field",
         R"({"name": "N", "pages": [{"title": "x"}]})",
         {"pages[0]", "unknown field \"title\""}},
        {"no name", R"({"pages": []})", {"name", "needs a name"}},
        {"name the list cannot carry", R"({"name": "A|B"})", {"\"A|B\""}},
        {"follower without a name", item + R"({"follows": "F"}]}]})", {"needs a name"}},
        {"not an object", "[1, 2]", {"top level", "expected an object"}},
        // The panel description has no place for these: a value would silently never arrive.
        {"painting style",
         item + R"({"style": 1}]}]})",
         {"pages[0].items[0].style", "does not carry"}},
        {"flagD", item + R"({"flagD": 0}]}]})", {"pages[0].items[0].flagD", "does not carry"}},
    };
    // A fresh error string for each case stops one case's message from satisfying the next case's
    // checks.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.json, error)) << c.what;
        for (const std::string& part : c.expected) {
            EXPECT_NE(error.find(part), std::string::npos) << c.what << ": " << error;
        }
    }
}

TEST(SimPanelJson, LineAndColumnOfAnOffset) {
    const QByteArray text("ab\ncd\n\nx");
    EXPECT_EQ(LineAndColumn(text, 0), std::make_pair(1, 1));
    EXPECT_EQ(LineAndColumn(text, 4), std::make_pair(2, 2));
    EXPECT_EQ(LineAndColumn(text, 7), std::make_pair(4, 1));
}

// The example panel the README starts: every widget kind, page actions that lead somewhere, and
// links that name items that are there.
TEST(SimPanelJson, TheDemoPanelIsComplete) {
    std::string error;
    // The example is loaded from the source tree through VELMORA_SOURCE_DIR, so the test checks
    // the file that is shipped, not a copy.
    const auto demo =
        LoadPanelJson(QStringLiteral(VELMORA_SOURCE_DIR "/examples/demo-panel.json"), error);
    ASSERT_TRUE(demo) << error;
    // The sets are filled across all pages, so the checks below hold for the panel as a whole.
    std::set<int> kinds;
    std::set<int> pageIds;
    std::set<std::string> names;
    std::set<int> ids;
    std::size_t items = 0;
    for (const panel::PanelPage& page : demo->model.pages) {
        pageIds.insert(page.pageId);
        for (const panel::WidgetItem& item : page.items) {
            kinds.insert(item.itemKind);
            names.insert(item.name);
            ids.insert(item.itemId);
            ++items;
        }
    }
    // Kinds 0 to 18 and 44 must each appear at least once.
    for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 44}) {
        EXPECT_TRUE(kinds.count(kind)) << "kind " << kind;
    }
    // The id set matches the item count only when no itemId repeats on any page.
    EXPECT_EQ(ids.size(), items);
    for (const panel::PanelPage& page : demo->model.pages) {
        for (const panel::WidgetItem& item : page.items) {
            for (const char* tag : {"[PageOpen:", "[PageClose:"}) {
                // GetTagInt returns kTagAbsentInt when the action has no such tag. Only actions
                // that do name a page are checked against the page ids.
                const int target = net::GetTagInt(panel::ActionText(item), tag, "]");
                if (target != net::kTagAbsentInt) {
                    EXPECT_TRUE(pageIds.count(target)) << item.name << " " << tag << target;
                }
            }
        }
    }
    // Requiring at least one link keeps the loop below from passing with nothing to check.
    EXPECT_FALSE(demo->follows.empty());
    for (const FollowLink& link : demo->follows) {
        EXPECT_TRUE(names.count(link.source)) << link.follower << " follows " << link.source;
    }
}

// Two rectangles count as beside each other when they overlap once each is widened by kGap on
// every side. For example, a.right 0.30 and b.left 0.31 pass because 0.31 < 0.32, provided their
// vertical spans also come within the gap.
bool Beside(const panel::WidgetItem& a, const panel::WidgetItem& b) {
    constexpr float kGap = 0.02f;
    return a.left < b.right + kGap && b.left < a.right + kGap && a.top < b.bottom + kGap &&
           b.top < a.bottom + kGap;
}

// The demo shows each kind as the panel paints it, so its items use the fields the panel
// paints them with: a caption only where the kind draws one (a fader, toggle or knob gets a
// label beside it instead), thumb colours for lamps and buttons, and two thumb colours for a
// level bar (background and value).
TEST(SimPanelJson, TheDemoPanelUsesWhatEachKindPaints) {
    using panel::ItemKind;
    std::string error;
    const auto demo =
        LoadPanelJson(QStringLiteral(VELMORA_SOURCE_DIR "/examples/demo-panel.json"), error);
    ASSERT_TRUE(demo) << error;
    const std::set<ItemKind> noCaption = {
        ItemKind::Fader,       ItemKind::Panel,        ItemKind::Toggle,
        ItemKind::Knob,        ItemKind::TimeDisplay,  ItemKind::LevelBar,
        ItemKind::Picture,     ItemKind::RingGauge,    ItemKind::NeedleClock,
        ItemKind::PolarPad,    ItemKind::PictureStrip, ItemKind::FlatPictureStrip,
        ItemKind::PicturePanel};
    const std::set<ItemKind> needLabel = {ItemKind::Fader, ItemKind::Toggle, ItemKind::Knob};
    const std::set<ItemKind> thumbPainted = {ItemKind::Lamp, ItemKind::PresetButton,
                                             ItemKind::TextEntry, ItemKind::KeyboardButton};
    // A default-constructed style supplies the values that count as left out.
    const panel::WidgetStyle defaults;
    for (const panel::PanelPage& page : demo->model.pages) {
        for (const panel::WidgetItem& item : page.items) {
            // SCOPED_TRACE adds the item's name to any failure inside the loops.
            SCOPED_TRACE(item.name);
            const ItemKind kind = panel::KindOf(item);
            if (noCaption.count(kind) != 0) {
                EXPECT_EQ(item.caption, "") << "never drawn";
            }
            if (needLabel.count(kind) != 0) {
                // The scan runs over the whole page, including the item itself. That cannot match,
                // because a fader, toggle or knob is never a Label.
                const bool labelled =
                    std::any_of(page.items.begin(), page.items.end(), [&](const auto& other) {
                        return panel::KindOf(other) == ItemKind::Label && !other.caption.empty() &&
                               Beside(item, other);
                    });
                EXPECT_TRUE(labelled) << "no label beside it";
            }
            if (thumbPainted.count(kind) != 0) {
                // Both thumb colours must differ from the defaults. Setting only one would still
                // fail.
                EXPECT_NE(item.thumbStyle.color1, defaults.color1) << "thumb colours left out";
                EXPECT_NE(item.thumbStyle.color2, defaults.color2) << "thumb colours left out";
            }
            if (kind == ItemKind::LevelBar) {
                // Equal colours would pass the default check above yet leave the value invisible.
                EXPECT_NE(item.thumbStyle.color1, item.thumbStyle.color2)
                    << "the value would not show against the background";
            }
        }
    }
}

// Accepted start forms are a full date and time, a bare time with seconds, and override lists
// mixing strings with field objects.
TEST(SimScheduleJson, ReadsWritesAndReportsErrors) {
    const QByteArray json = R"({"rows": [{"name": "Stage", "items": [
        {"start": "2026-03-04 09:05", "caption": "Doors", "opaque8": [1,2,3,4,5,6,7,8]},
        {"start": "18:30:15", "repeat": 1, "weekdays": [0,1,0,1,0,1,0],
         "overrides": ["2026-03-09 19:00", {"year": 2026, "month": 3, "day": 11, "hour": 7,
                                             "milliseconds": 5}]}]}]})";
    std::string error;
    const auto rows = ParseScheduleJson(json, QStringLiteral("s.json"), error);
    ASSERT_TRUE(rows) << error;
    const schedule::ScheduleItem& once = rows->at(0).m_Items.at(0);
    // The JSON gives no weekday. The third field, 3, is derived from the date 2026-03-04.
    EXPECT_EQ(once.m_Start, (schedule::SystemTime{2026, 3, 3, 4, 9, 5, 0, 0}));  // a Wednesday
    EXPECT_EQ(once.m_Opaque8[7], 8);
    const schedule::ScheduleItem& weekly = rows->at(0).m_Items.at(1);
    // A time-only start such as "18:30:15" still fills the seconds.
    EXPECT_EQ(weekly.m_Start.second, 15);
    // An override written as an object keeps fields that the string form cannot carry, such as
    // milliseconds.
    EXPECT_EQ(weekly.m_Overrides.at(1).milliseconds, 5);

    // What the log shows reads back as the same rows.
    const QByteArray shown =
        QJsonDocument(QJsonObject{{"rows", ScheduleRowsToJson(*rows)}}).toJson();
    const auto again = ParseScheduleJson(shown, QStringLiteral("log"), error);
    ASSERT_TRUE(again) << error;
    // Full equality after the round trip means the JSON writer loses no field that the reader
    // fills.
    EXPECT_EQ(*again, *rows);

    // The name is a number here, so the error must point at rows[0].name.
    EXPECT_FALSE(
        ParseScheduleJson("{\"rows\": [\n{\"name\": 3}]}", QStringLiteral("s.json"), error));
    EXPECT_NE(error.find("rows[0].name"), std::string::npos) << error;
    EXPECT_FALSE(ParseScheduleJson(R"({"rows": [{"items": [{"start": "9 o'clock"}]}]})",
                                   QStringLiteral("s.json"), error));
    EXPECT_NE(error.find("rows[0].items[0].start"), std::string::npos) << error;
    // The stray '}' is on the second line of the text, so the message must start with "s.json:2:".
    EXPECT_FALSE(ParseScheduleJson("{\n\"rows\": [}", QStringLiteral("s.json"), error));
    EXPECT_NE(error.find("s.json:2:"), std::string::npos) << error;

    // The example the README sends.
    const auto example =
        LoadScheduleJson(QStringLiteral(VELMORA_SOURCE_DIR "/examples/schedules/demo.json"), error);
    ASSERT_TRUE(example) << error;
    EXPECT_EQ(example->size(), 2u);
}

// Records what the script runner would send instead of sending it. The return value of Push and
// PushPanel is taken from connections, so setting it to 0 models a simulator with no data client.
// Only "Demo" is known as a panel.
class FakeTarget : public ScriptTarget {
public:
    // Appends every message in order, so a test can check how many messages one script line
    // produced.
    int Push(const std::vector<std::string>& messages) override {
        pushed.insert(pushed.end(), messages.begin(), messages.end());
        return connections;
    }
    // Any name but "Demo" fails with a message and pushes nothing, which "panel Nope" depends on.
    std::optional<int> PushPanel(const std::string& name, std::string& error) override {
        if (name != "Demo") {
            error = "unknown panel name \"" + name + "\"";
            return std::nullopt;
        }
        pushed.push_back("panel " + name);
        return connections;
    }
    // "list" builds its 128 message from these names, which yields "[|Demo 01|]".
    std::vector<std::string> PanelNames() const override { return {"Demo"}; }
    int DropDataConnections() override { return connections; }
    void SetMuted(bool m) override { muted = m; }
    // Holding messages back while muted is left to the script runner, which ConnectionMuteAndQuit
    // tests.
    bool Muted() const override { return muted; }
    void Quit() override { quit = true; }

    std::vector<std::string> pushed;
    int connections = 1;
    bool muted = false;
    bool quit = false;
};

// The raw string uses the delimiter X because the script line itself contains the sequence )".
TEST(SimScript, StatesTravelAsOneItemStateCommand) {
    FakeTarget target;
    // The quoted token keeps its space and loses its quotes. Each token splits at '=' into a name
    // and "X[,Y][:TEXT]".
    const ScriptResult result = RunScriptLine(
        R"X(states Lamp=1:(RGB:255,000,000,255) "[PageId:7]Pad=20.5,80:S_Text-hi there-E_Text)" Fader=-3)X",
        target);
    ASSERT_TRUE(result.ok) << result.message;
    ASSERT_EQ(target.pushed.size(), 1u);
    // All three states must travel in one message, numbered 130, not one message each.
    EXPECT_EQ(net::ReceivedCommandNumber(net::MessageHead(target.pushed[0])), 130);
    net::ByteStream payload;
    // The states are read from the sized binary payload, not from the text part of the message.
    net::ReadSizedPayload(payload, target.pushed[0]);
    const std::vector<panel::ItemState> states = panel::ReadItemStates(payload);
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0].name, "Lamp");
    EXPECT_EQ(states[0].x, 1.0f);
    EXPECT_EQ(states[0].text, "(RGB:255,000,000,255)");
    EXPECT_EQ(states[1].name, "[PageId:7]Pad");
    EXPECT_EQ(states[1].x, 20.5f);
    EXPECT_EQ(states[1].y, 80.0f);
    EXPECT_EQ(states[1].text, "S_Text-hi there-E_Text)");
    // A whole-number x also sets the integer value: -3 gives x -3.0 and value -3.
    EXPECT_EQ(states[2].x, -3.0f);
    EXPECT_EQ(states[2].value, -3);
}

// A binary payload as it ends a message: the bytes, a NUL and "-EB".
std::string Trailed(const std::string& payload) {
    // The length argument is needed because a plain literal would stop at the NUL and drop "-EB".
    return payload + std::string("\0-EB", 4);
}

// Each line must push exactly one message, byte for byte. Command numbers are padded to three
// digits (7 becomes "007"). A message with a binary payload carries "[Size:" plus nine digits
// before "*E", and its bytes follow.
TEST(SimScript, CommandsAndTheirMessages) {
    test::TempDir dir;
    // The length form keeps the leading NUL byte, which a plain literal would cut off.
    test::WriteFileBytes(dir / "blob", std::string("\0\1\2", 3));
    struct Case {
        std::string line;
        std::string message;  // the one message pushed
    };
    const Case cases[] = {
        {"send 164", "Cmd:164: *E-EB"},
        {"send 131 \"\"", "Cmd:131: *E-EB"},
        {"send 158 \"\" \"0a:0B ff\"", "Cmd:158: [Size:000000003] *E" + Trailed("\x0a\x0b\xff")},
        {"send 7 \"[A] [B]\" @" + (dir / "blob").string(),
         "Cmd:007:[A] [B] [Size:000000003] *E" + Trailed(std::string("\0\1\2", 3))},
        {"sound C:\\a.wav", "Cmd:165:[[Url:C:\\a.wav]] *E-EB"},
        {"record start \\\\pc\\rec 12",
         "Cmd:166:[StartRec][[Share:\\\\pc\\rec]][Lg_It_Id_12] *E-EB"},
        {"record stop", "Cmd:166:[StopRec] *E-EB"},
        {"record and-play", "Cmd:166:[And_Play] *E-EB"},
        {"list", "Cmd:128:[|Demo 01|] *E-EB"},
        {"identify", "Cmd:131: *E-EB"},
        {"paint", "Cmd:164: *E-EB"},
        {"panel Demo", "panel Demo"},
    };
    for (const Case& c : cases) {
        // A fresh target per case keeps each case's pushed list to its own single message.
        FakeTarget target;
        const ScriptResult result = RunScriptLine(c.line, target);
        EXPECT_TRUE(result.ok) << c.line << ": " << result.message;
        ASSERT_EQ(target.pushed.size(), 1u) << c.line;
        EXPECT_EQ(target.pushed[0], c.message) << c.line;
    }
}

// Each line is malformed in a different way: missing arguments, bad numbers, a bad hex payload,
// files that do not exist, an unknown panel or verb, or an unclosed quote. A failure must explain
// itself and push nothing.
TEST(SimScript, MistakesAreReportedAndSendNothing) {
    const char* lines[] = {
        "states",
        "states Fader",
        "states Fader=loud",
        "states =3",
        "states F=1,high",
        "send",
        "send 1000 x",
        "send 12 x zz",
        "send 12 x abc",
        "send 12 x @/no/such",
        "appearance 1 2 3",
        "appearance 1 2 3 4 5 x",
        "file /no/such",
        "record",
        "record start",
        "record pause",
        "mute maybe",
        "panel Nope",
        "schedule /no/such.json",
        "frobnicate",
        "states \"A=1",
    };
    for (const char* line : lines) {
        FakeTarget target;
        const ScriptResult result = RunScriptLine(line, target);
        EXPECT_FALSE(result.ok) << line;
        EXPECT_FALSE(result.message.empty()) << line;
        EXPECT_TRUE(target.pushed.empty()) << line;
    }
}

TEST(SimScript, ConnectionMuteAndQuit) {
    FakeTarget none;
    // With no data connection, pushing reaches no client.
    none.connections = 0;
    // The command still fails, even though the fake records the message, because the reported
    // connection count is zero.
    const ScriptResult unsent = RunScriptLine("sound x.wav", none);
    EXPECT_FALSE(unsent.ok);
    EXPECT_NE(unsent.message.find("no data connection"), std::string::npos);

    FakeTarget target;
    EXPECT_TRUE(RunScriptLine("mute on", target).ok);
    EXPECT_TRUE(target.muted);
    // While muted, a command succeeds but says it was muted and sends nothing.
    const ScriptResult muted = RunScriptLine("states A=1", target);
    EXPECT_TRUE(muted.ok);
    EXPECT_NE(muted.message.find("muted"), std::string::npos);
    EXPECT_TRUE(target.pushed.empty());
    EXPECT_TRUE(RunScriptLine("mute off", target).ok);
    EXPECT_FALSE(target.muted);

    // Blank lines and lines starting with '#' succeed and do nothing.
    EXPECT_TRUE(RunScriptLine("", target).ok);
    EXPECT_TRUE(RunScriptLine("# a comment", target).ok);
    EXPECT_TRUE(RunScriptLine("quit", target).ok);
    EXPECT_TRUE(target.quit);
}

TEST(SimOptionsTest, CommandLines) {
    std::string error;
    // "--port" sets discoveryPort and "--control" sets controlPort. Repeated "--panel" values
    // accumulate in order, and "--panel-file" splits NAME=PATH at the '='.
    const auto options = ParseSimOptions(
        {"--port", "0", "--data-port", "4001", "--panel", "a.json", "--panel", "b.json",
         "--panel-file", "Big=C:\\P\\big.vlp", "--share-folder", "D:\\Rec", "--control", "0"},
        error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->discoveryPort, 0);
    EXPECT_EQ(options->dataPort, 4001);
    EXPECT_EQ(options->controlPort, 0);
    EXPECT_EQ(options->panelJsonFiles, (std::vector<std::string>{"a.json", "b.json"}));
    ASSERT_EQ(options->panelFiles.size(), 1u);
    EXPECT_EQ(options->panelFiles[0].second, "C:\\P\\big.vlp");
    EXPECT_EQ(options->shareFolder, "D:\\Rec");

    // Each error message must name the argument that broke, here always the first one: a port out
    // of range, a missing value, a non-number, a panel file without '=', an unknown option, a
    // stray word, or a negative gap.
    const std::vector<std::vector<std::string>> bad = {
        {"--port", "70000"}, {"--port"}, {"--data-port", "x"},   {"--panel-file", "noequals"},
        {"--colour", "red"}, {"stray"},  {"--packet-gap", "-1"},
    };
    for (const auto& args : bad) {
        EXPECT_FALSE(ParseSimOptions(args, error)) << args[0];
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
    }
    // The help text must show the states syntax that RunScriptLine accepts.
    EXPECT_NE(SimHelpText().find("states NAME=X"), std::string::npos);
}

}  // namespace
}  // namespace velmora::sim
