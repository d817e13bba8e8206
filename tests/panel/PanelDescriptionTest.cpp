/*
 * Tests the panel description format end to end. WritePanel lays out the header fields, the panel
 * name, each page with its fixed fields, items and labels, and then the extras. ReadPanel reads
 * that layout from a ByteStream, appends to whatever the model already holds, and returns false
 * when the bytes run out. Builders produce a panel with every field away from its default, a
 * one-page panel with a chosen item count, and hand-written streams. The tests cover exact round
 * trips, field order, truncation at every offset, record counts of 100 or more, oversized lengths,
 * file loading, and the start-page and label helpers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "net/ByteStream.h"
#include "panel/PanelReader.h"
#include "panel/PanelWriter.h"
#include "support/TempDir.h"

namespace velmora::panel {
namespace {

// Even n leaves the label empty and uses itemKind 44, while odd n sets a label and uses 99. The
// other fields get negative, tiny, huge or all-ones values, so a field read at the wrong width or
// position would change the comparison.
WidgetItem UnusualItem(int n, std::size_t longLength) {
    WidgetItem item;
    item.name = "Item " + std::to_string(n);
    item.label = n % 2 == 0 ? "" : "Label " + std::to_string(n);
    item.top = -0.25f;
    item.bottom = 1.5f;
    item.left = -3.0e-9f;
    item.right = 123456.75f;
    item.subRangeStart = -1.0f;
    item.subRangeEnd = 2.0f;
    item.rotation = -270;
    item.flagG = 0xFF;
    item.faceStyle.reserved = {1, -2, INT_MAX, INT_MIN};
    item.faceStyle.color1 = 0x80112233;
    item.faceStyle.border = 0;
    item.faceStyle.cornerFraction = -0.5f;
    item.faceStyle.borderWidth = 7;
    item.thumbStyle.textSizeFraction = 0.0f;
    item.thumbStyle.cornerRadius = -4;
    item.thumbStyle.color3 = 0xFFFFFFFF;
    item.imagesOn = 1;
    item.imageFile1 = "C:\\Orvantis\\Panel Image\\on.png";
    item.imageFile2 = "";
    item.imageFile3 = "off.png";
    item.bold = 2;
    item.flagB = 3;
    item.flagC = 1;
    item.caption = std::string(longLength, 'c');
    item.pictureSet = "a.png|b.png";
    item.extraText1 = "[GoPage:2]";
    item.extraText2 = "ding.wav";
    item.flagA = 9;
    item.valueParam = -0.5f;
    item.textColor = 0x0000FF80;
    item.textFormat = 0;
    item.widgetByte = 0;
    item.itemId = 1000 + n;
    item.assignedText = "Zerozi";
    item.speakText = "[PlaySpeak]";
    item.itemKind = n % 2 == 0 ? 44 : 99;
    item.flagE = 0x80;
    return item;
}

// Every field with values away from its default; `longLength` sizes one caption.
PanelModel FullPanel(std::size_t longLength) {
    PanelModel model;
    model.headerA = -7;
    model.headerB = {1, 2, 3, 4, 5, 6, 7, 0xFF};
    model.headerC = INT_MAX;
    model.headerD = 0xAB;
    model.panelName = "Main stage";
    // Page 1 has an empty name and background, is the only start page, and carries no items or
    // labels, so empty lists are covered too.
    for (int p = 0; p < 3; ++p) {
        PanelPage page;
        page.name = p == 1 ? "" : "Page " + std::to_string(p);
        page.backgroundImage = p == 0 ? "back.jpg" : "";
        for (std::size_t i = 0; i < page.font.size(); ++i) {
            page.font[i] = static_cast<std::uint8_t>(i * 3 + p);
        }
        page.backColor = 0x00102030u + static_cast<std::uint32_t>(p);
        page.isStartPage = p == 1 ? 1 : 0;
        page.reserved = -1;
        page.pageId = 40 + p;
        if (p != 1) {  // page 1 has no items and no labels
            for (int i = 0; i < 3; ++i) {
                // Only the first item of each page gets the caption of longLength characters; the
                // others get one character.
                page.items.push_back(UnusualItem(p * 10 + i, i == 0 ? longLength : 1));
            }
            page.labels.push_back({"", {}});
            page.labels.push_back({"label text", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6}});
        }
        model.pages.push_back(page);
    }
    // The first extra mixes empty texts with a 300-character one; the second extra is all empty.
    model.extras.push_back({{"one", "", "three", std::string(300, 'x')}});
    model.extras.push_back({{"", "", "", ""}});
    return model;
}

// Reads a whole model from bytes and, when ok is given, stores ReadPanel's result in it.
PanelModel Read(const std::string& bytes, bool* ok = nullptr) {
    net::ByteStream stream(bytes);
    PanelModel model;
    const bool read = ReadPanel(stream, model);
    if (ok != nullptr) {
        *ok = read;
    }
    return model;
}

TEST(PanelDescription, RoundTripKeepsEveryFieldAndEveryByte) {
    // A 70000-character caption does not fit in a 16-bit length.
    const PanelModel model = FullPanel(70000);
    const std::string bytes = WritePanel(model);

    net::ByteStream stream(bytes);
    PanelModel read;
    EXPECT_TRUE(ReadPanel(stream, read));
    // AtEnd shows that the reader consumes exactly the bytes the writer produced.
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(read, model);
    // Writing what was read gives the same bytes again, so reading alters nothing that the writer
    // emits.
    EXPECT_EQ(WritePanel(read), bytes);
}

TEST(PanelDescription, ReadsTheFieldsInTheServersOrder) {
    net::ByteStream s;
    s.AppendInt32(5);                  // header
    s.Append(std::string(8, '\x01'));  // header bytes
    s.AppendInt32(6);
    s.AppendUInt8(7);
    s.AppendString("Panel");
    s.AppendInt32(1);  // pages
    s.AppendString("Page");
    s.AppendString("bg.png");
    s.Append(std::string(60, '\x02'));  // font
    s.AppendInt32(0x00ABCDEF);          // back colour
    s.AppendUInt8(1);                   // start page
    s.AppendInt32(-3);                  // reserved
    s.AppendInt32(12);                  // page id
    s.AppendInt32(1);                   // items
    for (float f : {0.1f, 0.2f, 0.3f, 0.4f}) {
        s.AppendFloat(f);  // top, bottom, left, right
    }
    // The face style and then the thumb style, 14 int32 slots each. The checks below confirm that
    // reserved fills slots 0 to 3, color1 is slot 4, border slot 7, cornerRadius slot 8 and
    // borderWidth slot 10.
    for (int style = 0; style < 2; ++style) {
        for (int i = 0; i < 14; ++i) {
            s.AppendInt32(style * 100 + i);
        }
    }
    s.AppendUInt8(21);  // flagA
    s.AppendInt32(22);  // itemId
    s.AppendInt32(23);  // itemKind
    s.AppendInt32(24);  // textFormat
    s.AppendUInt8(25);  // widgetByte
    s.AppendInt32(26);  // textColor
    // subRangeStart, subRangeEnd and valueParam, in that order.
    s.AppendFloat(0.27f);
    s.AppendFloat(0.28f);
    s.AppendFloat(0.29f);
    s.AppendInt32(30);  // rotation
    for (std::uint8_t b = 31; b <= 36; ++b) {
        s.AppendUInt8(b);  // imagesOn, flagG, bold, flagB, flagE, flagC
    }
    // Eleven length-prefixed strings, in the order that the checks below map back to fields.
    for (const char* text : {"img1", "img2", "img3", "name", "label", "extra1", "caption", "extra2",
                             "pictures", "speak", "assigned"}) {
        s.AppendString(text);
    }
    s.AppendInt32(1);  // labels
    s.AppendString("lab");
    // Sixteen bytes of label data follow the label text.
    s.Append(std::string(16, '\x03'));
    s.AppendInt32(1);  // extras
    // Each extra is four strings.
    for (const char* text : {"e1", "e2", "e3", "e4"}) {
        s.AppendString(text);
    }

    PanelModel model;
    ASSERT_TRUE(ReadPanel(s, model));
    EXPECT_TRUE(s.AtEnd());
    EXPECT_EQ(model.headerA, 5);
    EXPECT_EQ(model.headerC, 6);
    EXPECT_EQ(model.headerD, 7);
    EXPECT_EQ(model.panelName, "Panel");
    ASSERT_EQ(model.pages.size(), 1u);
    const PanelPage& page = model.pages[0];
    EXPECT_EQ(page.name, "Page");
    EXPECT_EQ(page.backgroundImage, "bg.png");
    EXPECT_EQ(page.font[59], 2);
    EXPECT_EQ(page.backColor, 0x00ABCDEFu);
    EXPECT_EQ(page.isStartPage, 1);
    EXPECT_EQ(page.reserved, -3);
    EXPECT_EQ(page.pageId, 12);
    ASSERT_EQ(page.items.size(), 1u);
    const WidgetItem& item = page.items[0];
    EXPECT_EQ(item.top, 0.1f);
    EXPECT_EQ(item.bottom, 0.2f);
    EXPECT_EQ(item.left, 0.3f);
    EXPECT_EQ(item.right, 0.4f);
    EXPECT_EQ(item.faceStyle.reserved[3], 3);
    EXPECT_EQ(item.faceStyle.color1, 4u);
    EXPECT_EQ(item.faceStyle.border, 7u);
    EXPECT_EQ(item.faceStyle.cornerRadius, 8);
    EXPECT_EQ(item.faceStyle.borderWidth, 10);
    EXPECT_EQ(item.thumbStyle.reserved[0], 100);
    EXPECT_EQ(item.thumbStyle.borderWidth, 110);
    EXPECT_EQ(item.flagA, 21);
    EXPECT_EQ(item.itemId, 22);
    EXPECT_EQ(item.itemKind, 23);
    EXPECT_EQ(item.textFormat, 24);
    EXPECT_EQ(item.widgetByte, 25);
    EXPECT_EQ(item.textColor, 26u);
    EXPECT_EQ(item.subRangeStart, 0.27f);
    EXPECT_EQ(item.subRangeEnd, 0.28f);
    EXPECT_EQ(item.valueParam, 0.29f);
    EXPECT_EQ(item.rotation, 30);
    EXPECT_EQ(item.imagesOn, 31);
    EXPECT_EQ(item.flagG, 32);
    EXPECT_EQ(item.bold, 33);
    EXPECT_EQ(item.flagB, 34);
    EXPECT_EQ(item.flagE, 35);
    EXPECT_EQ(item.flagC, 36);
    EXPECT_EQ(item.imageFile1, "img1");
    EXPECT_EQ(item.imageFile3, "img3");
    EXPECT_EQ(item.name, "name");
    EXPECT_EQ(item.label, "label");
    EXPECT_EQ(item.extraText1, "extra1");
    EXPECT_EQ(item.caption, "caption");
    EXPECT_EQ(item.extraText2, "extra2");
    EXPECT_EQ(item.pictureSet, "pictures");
    EXPECT_EQ(item.speakText, "speak");
    EXPECT_EQ(item.assignedText, "assigned");
    ASSERT_EQ(page.labels.size(), 1u);
    EXPECT_EQ(page.labels[0].text, "lab");
    EXPECT_EQ(page.labels[0].data[15], 3);
    ASSERT_EQ(model.extras.size(), 1u);
    EXPECT_EQ(model.extras[0].texts[3], "e4");
}

TEST(PanelDescription, ReadAppendsToWhatTheModelHolds) {
    const std::string bytes = WritePanel(FullPanel(10));
    PanelModel model = Read(bytes);
    net::ByteStream again(bytes);
    ReadPanel(again, model);
    // The second read adds its 3 pages and 2 extras after those already held, so the model is not
    // cleared first.
    EXPECT_EQ(model.pages.size(), 6u);
    EXPECT_EQ(model.extras.size(), 4u);
}

TEST(PanelDescription, CutAtEveryOffsetParsesWithoutFault) {
    const PanelModel full = FullPanel(40);
    const std::string bytes = WritePanel(full);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        bool ok = true;
        const PanelModel model = Read(bytes.substr(0, cut), &ok);
        // Every prefix, even the empty one, reports failure. Whatever was read never exceeds the
        // full panel's counts.
        ASSERT_FALSE(ok) << "cut at " << cut;
        ASSERT_LE(model.pages.size(), full.pages.size()) << "cut at " << cut;
        for (const PanelPage& page : model.pages) {
            ASSERT_LE(page.items.size(), 3u) << "cut at " << cut;
        }
        ASSERT_LE(model.extras.size(), full.extras.size()) << "cut at " << cut;
    }
}

// A page whose item count is `count`, followed by `items` written items and then a label count
// of 0, in a panel of that one page.
std::string PanelWithItemCount(std::int32_t count, int items) {
    net::ByteStream s;
    PanelModel header;
    // Header fields come from a default model, followed by a panel name, one page and that page's
    // fixed fields.
    s.AppendInt32(header.headerA);
    s.Append(header.headerB.data(), header.headerB.size());
    s.AppendInt32(header.headerC);
    s.AppendUInt8(header.headerD);
    s.AppendString("P");
    s.AppendInt32(1);
    s.AppendString("page");
    s.AppendString("");
    s.Append(std::string(60, '\0'));
    // Back colour, start flag, reserved and page id, all zero.
    s.AppendInt32(0);
    s.AppendUInt8(0);
    s.AppendInt32(0);
    s.AppendInt32(0);
    s.AppendInt32(count);
    PanelModel itemsOnly;
    itemsOnly.pages.resize(1);
    for (int i = 0; i < items; ++i) {
        WidgetItem item;
        item.name = "i" + std::to_string(i);
        itemsOnly.pages[0].items.push_back(item);
    }
    // The written page holds the items right after its item count; take those bytes.
    const std::string written = WritePanel(itemsOnly);
    // Header 4 + 8 + 4 + 1, then four 4-byte fields (panel name length, page count, page name
    // length, background length, with no characters in the strings). Add the 60-byte font, colour,
    // start flag, reserved, page id and the item count, and the first item starts at byte 110.
    const std::size_t itemsStart = 4 + 8 + 4 + 1 + 4 + 4 + 4 + 4 + 60 + 4 + 1 + 4 + 4 + 4;
    // The written panel ends with the label count and the extra count, four bytes each.
    const std::size_t itemsEnd = written.size() - 4 - 4;  // label count, extra count
    s.Append(std::string_view(written).substr(itemsStart, itemsEnd - itemsStart));
    s.AppendInt32(0);  // labels
    s.AppendInt32(0);  // extras
    return std::string(s.bytes());
}

TEST(PanelDescription, RecordCountsOfAHundredOrMoreReadNoRecords) {
    struct Case {
        const char* what;
        std::int32_t count;
        int written;
        std::size_t expected;
    };
    // 99 items are read, but a count of 100 gives an empty page even with all 100 items written.
    // Negative and huge counts also read no items.
    const Case cases[] = {
        {"99 items", 99, 99, 99},
        {"100 items", 100, 100, 0},
        {"negative count", -1, 0, 0},
        {"huge count in a few bytes", INT_MAX, 0, 0},
    };
    for (const Case& c : cases) {
        const PanelModel model = Read(PanelWithItemCount(c.count, c.written));
        ASSERT_EQ(model.pages.size(), 1u) << c.what;
        EXPECT_EQ(model.pages[0].items.size(), c.expected) << c.what;
    }

    // Pages and labels follow the same rule.
    PanelModel many;
    many.pages.resize(100);
    EXPECT_TRUE(Read(WritePanel(many)).pages.empty());
    many.pages.resize(99);
    EXPECT_EQ(Read(WritePanel(many)).pages.size(), 99u);
    PanelModel labelled;
    labelled.pages.resize(1);
    labelled.pages[0].labels.resize(100);
    EXPECT_TRUE(Read(WritePanel(labelled)).pages[0].labels.empty());
}

TEST(PanelDescription, BadInputIsReadSafely) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Writes 17 zero bytes for headerA, headerB, headerC and headerD (4, 8, 4 and 1 bytes), then
    // the chosen panel-name length, then rest.
    const auto header = [](std::int32_t nameLength, const std::string& rest) {
        net::ByteStream s;
        s.Append(std::string(17, '\0'));  // header fields
        s.AppendInt32(nameLength);
        s.Append(rest);
        return std::string(s.bytes());
    };
    const auto count = [](std::int32_t n) {
        net::ByteStream s;
        s.AppendInt32(n);
        return std::string(s.bytes());
    };
    // With an empty name and no pages, the next count read is the extra count, so several cases
    // point INT_MAX at the extras list.
    const Case cases[] = {
        {"empty", ""},
        {"name longer than the stream", header(1000, "short")},
        {"name length INT_MAX", header(INT_MAX, count(0) + count(INT_MAX))},
        {"negative page count", header(0, count(-5) + count(0))},
        {"extra count INT_MAX and stray bytes", header(0, count(0) + count(INT_MAX) + "ab")},
        {"extra count INT_MAX and one entry", header(0, count(0) + count(INT_MAX) + count(1) + "x" +
                                                            '\0' + count(0) + count(0) + count(0))},
    };
    for (const Case& c : cases) {
        PanelModel model;
        net::ByteStream stream(c.bytes);
        ReadPanel(stream, model);
        // However large the count, no more extras are read than the bytes hold (at most one here),
        // and the cursor never passes the end.
        EXPECT_LE(model.extras.size(), 1u) << c.what;
        EXPECT_LE(stream.position(), c.bytes.size()) << c.what;
    }

    // A string that runs past the end reads as empty and leaves the cursor after its length.
    PanelModel model;
    net::ByteStream stream(header(1000, "short"));
    EXPECT_FALSE(ReadPanel(stream, model));
    EXPECT_EQ(model.panelName, "");
    EXPECT_TRUE(model.pages.empty());

    // One whole extra fits after the INT_MAX count, and it is kept with its first text "x".
    const PanelModel oneExtra = Read(header(
        0, count(0) + count(INT_MAX) + count(1) + "x" + '\0' + count(0) + count(0) + count(0)));
    ASSERT_EQ(oneExtra.extras.size(), 1u);
    EXPECT_EQ(oneExtra.extras[0].texts[0], "x");
}

TEST(PanelDescription, PanelFileReadsAsTheStream) {
    test::TempDir dir;
    const PanelModel model = FullPanel(500);
    test::WriteFileBytes(dir / "show.pnl", WritePanel(model));

    PanelModel read;
    EXPECT_TRUE(ReadPanelFile((dir / "show.pnl").string(), read));
    EXPECT_EQ(read, model);

    // A cut file still loads as far as it goes.
    test::WriteFileBytes(dir / "cut.pnl", WritePanel(model).substr(0, 200));
    PanelModel cut;
    // ReadPanelFile returns true for the truncated file, although ReadPanel fails on truncated
    // bytes. What was read before the cut is kept.
    EXPECT_TRUE(ReadPanelFile((dir / "cut.pnl").string(), cut));
    EXPECT_EQ(cut.panelName, model.panelName);

    PanelModel untouched;
    untouched.panelName = "kept";
    // A missing file returns false and leaves the model as it was.
    EXPECT_FALSE(ReadPanelFile((dir / "missing.pnl").string(), untouched));
    EXPECT_EQ(untouched.panelName, "kept");
    EXPECT_FALSE(ReadPanelFile(dir.path().string(), untouched));  // a folder is no panel file
}

TEST(PanelModel, StartPageIsTheLastFlaggedPage) {
    struct Case {
        std::vector<std::uint8_t> flags;
        std::size_t expected;
    };
    // The last page with a non-zero flag wins: {1, 0, 1, 0} gives 2, and a flag of 7 counts as
    // set. With no pages, or no flag set, the index is 0.
    const Case cases[] = {
        {{}, 0}, {{0, 0, 0}, 0}, {{0, 1, 0}, 1}, {{1, 0, 1, 0}, 2}, {{0, 0, 7}, 2},
    };
    for (const Case& c : cases) {
        PanelModel model;
        for (std::uint8_t flag : c.flags) {
            // emplace_back returns the new page, so its flag is set in place.
            model.pages.emplace_back().isStartPage = flag;
        }
        EXPECT_EQ(model.StartPageIndex(), c.expected) << "with " << c.flags.size() << " pages";
    }
}

TEST(WidgetItem, StatesMatchByLabelOrName) {
    struct Case {
        const char* name;
        const char* label;
        const char* state;
        const char* shownLabel;
        bool matches;
    };
    // ItemLabel falls back to the name when the label is empty. A state matches the shown label or
    // the name, case-sensitively. An empty state misses an item named Fader with an empty label,
    // so the raw label is not what gets compared.
    const Case cases[] = {
        {"Fader", "", "Fader", "Fader", true},
        {"Fader", "Master", "Master", "Master", true},
        {"Fader", "Master", "Fader", "Master", true},
        {"Fader", "Master", "fader", "Master", false},
        {"Fader", "", "", "Fader", false},
        {"", "", "", "", true},
    };
    for (const Case& c : cases) {
        WidgetItem item;
        item.name = c.name;
        item.label = c.label;
        EXPECT_EQ(ItemLabel(item), c.shownLabel) << c.name << "/" << c.label;
        EXPECT_EQ(ItemName(item), c.name);
        EXPECT_EQ(StateMatchesItem(c.state, item), c.matches)
            << c.name << "/" << c.label << " vs " << c.state;
    }
}

}  // namespace
}  // namespace velmora::panel
