/*
 * Turns panel JSON into a PanelDefinition. ParsePanelJson first checks the JSON syntax. ReadPanel
 * then walks the tree through rule tables and small readers into draft structs, which carry facts
 * the model has no place for: whether itemId was given, the item an item follows, and its path.
 * After reading, the name is checked, repeated item ids are rejected, items without ids are
 * numbered, and follow links are collected. Items and pages are then moved into the model. Every
 * failure goes through one Context, so only the first is reported, prefixed with the file name.
 */
#include "sim/PanelJson.h"

#include "sim/JsonFields.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>

namespace velmora::sim {
namespace {

using namespace json;

using panel::PageLabel;
using panel::PanelExtraEntry;
using panel::PanelModel;
using panel::PanelPage;
using panel::WidgetItem;
using panel::WidgetStyle;

const std::vector<FieldRule<controls::WidgetStyle>>& StyleRules() {
    // The table is built once and shared by every faceStyle and thumbStyle read.
    static const std::vector<FieldRule<controls::WidgetStyle>> rules = {
        {"reserved", "reserved",
         [](const QJsonValue& v, controls::WidgetStyle& s, Context& c, const std::string& p) {
             // "reserved" must be exactly four whole numbers, and each one is checked with its own
             // indexed path.
             if (!v.isArray() || v.toArray().size() != 4) {
                 return WrongType(c, p, v, "an array of 4 whole numbers");
             }
             const QJsonArray a = v.toArray();
             for (qsizetype i = 0; i < 4; ++i) {
                 if (!ReadInt32(a[i], s.reserved[static_cast<std::size_t>(i)], c, Index(p, i))) {
                     return false;
                 }
             }
             return true;
         }},
        Argb("color1", &controls::WidgetStyle::color1),
        Argb("color2", &controls::WidgetStyle::color2),
        Argb("color3", &controls::WidgetStyle::color3),
        Argb("border", &controls::WidgetStyle::border),
        Int("cornerRadius", &controls::WidgetStyle::cornerRadius),
        Float("cornerFraction", &controls::WidgetStyle::cornerFraction),
        Int("borderWidth", &controls::WidgetStyle::borderWidth),
        Float("borderFraction", &controls::WidgetStyle::borderFraction),
        Float("sizeFraction", &controls::WidgetStyle::sizeFraction),
        Float("textSizeFraction", &controls::WidgetStyle::textSizeFraction),
    };
    return rules;
}

// Reads a nested style object with StyleRules, continuing the item's path so that an error points
// inside faceStyle or thumbStyle.
template <typename M>
FieldRule<WidgetItem> Style(const char* name, M WidgetItem::*member) {
    return {name, name,
            [member](const QJsonValue& v, WidgetItem& r, Context& c, const std::string& p) {
                return ReadRecord(v, r.*member, StyleRules(), c, p);
            }};
}

// An item field that the panel description sent to the panel has no place for: a value given
// in the file would never reach the panel, so it is an error rather than silently dropped.
FieldRule<WidgetItem> NotCarried(const char* name, const char* what) {
    // The key alone fails, whatever its value is, and the message names the reason given in
    // `what`.
    return {name, name, [what](const QJsonValue&, WidgetItem&, Context& c, const std::string& p) {
                return c.Fail(p, std::string("the panel description sent to the panel does not "
                                             "carry this field: ") +
                                     what);
            }};
}

const std::vector<FieldRule<WidgetItem>>& ItemRules() {
    using W = WidgetItem;
    // The alias pairs group/flagB, toggleBack/flagC, actionText/extraText1 and
    // soundText/extraText2 each share one field, so an item may give only one name from each pair.
    static const std::vector<FieldRule<W>> rules = {
        Text("name", &W::name),
        Text("label", &W::label),
        Float("top", &W::top),
        Float("bottom", &W::bottom),
        Float("left", &W::left),
        Float("right", &W::right),
        Float("subRangeStart", &W::subRangeStart),
        Float("subRangeEnd", &W::subRangeEnd),
        Int("rotation", &W::rotation),
        Byte("flagG", &W::flagG),
        Style("faceStyle", &W::faceStyle),
        Style("thumbStyle", &W::thumbStyle),
        Byte("imagesOn", &W::imagesOn),
        Text("imageFile1", &W::imageFile1),
        Text("imageFile2", &W::imageFile2),
        Text("imageFile3", &W::imageFile3),
        Byte("bold", &W::bold),
        Byte("flagB", &W::flagB),
        Byte("group", &W::flagB, "flagB"),
        Byte("flagC", &W::flagC),
        Byte("toggleBack", &W::flagC, "flagC"),
        NotCarried("flagD", "the panel never receives it"),
        Text("caption", &W::caption),
        Text("pictureSet", &W::pictureSet),
        Text("extraText1", &W::extraText1),
        Text("actionText", &W::extraText1, "extraText1"),
        Text("extraText2", &W::extraText2),
        Text("soundText", &W::extraText2, "extraText2"),
        NotCarried("style",
                   "the panel paints level bars flat and every other item kind by its kind"),
        Byte("flagA", &W::flagA),
        Float("valueParam", &W::valueParam),
        ColorRef("textColor", &W::textColor),
        Int("textFormat", &W::textFormat),
        Byte("widgetByte", &W::widgetByte),
        Int("itemId", &W::itemId),
        Text("assignedText", &W::assignedText),
        Text("speakText", &W::speakText),
        Int("itemKind", &W::itemKind),
        Byte("flagE", &W::flagE),
    };
    return rules;
}

// LOGFONTA, 60 bytes: five int32, eight bytes, and a 32-byte face name.
bool ReadFont(const QJsonValue& v, std::array<std::uint8_t, 60>& font, Context& ctx,
              const std::string& path) {
    // The array form is copied byte for byte; the object form below is encoded field by field.
    if (v.isArray()) {
        return ReadByteArray(v, font, ctx, path);
    }
    if (!v.isObject()) {
        return WrongType(ctx, path, v, "a font object or an array of 60 byte values");
    }
    // Omitted font fields stay zero.
    struct Raw {
        std::int32_t longs[5] = {};
        std::uint8_t bytes[8] = {};
        std::string faceName;
    } raw;
    static const char* const kLongs[] = {"height", "width", "escapement", "orientation", "weight"};
    static const char* const kBytes[] = {"italic",  "underline",     "strikeOut",
                                         "charSet", "outPrecision",  "clipPrecision",
                                         "quality", "pitchAndFamily"};
    // The readers capture their index, so each one fills its own slot in longs or bytes.
    std::vector<FieldRule<Raw>> rules;
    for (int i = 0; i < 5; ++i) {
        rules.push_back({kLongs[i], kLongs[i],
                         [i](const QJsonValue& x, Raw& r, Context& c, const std::string& p) {
                             return ReadInt32(x, r.longs[i], c, p);
                         }});
    }
    for (int i = 0; i < 8; ++i) {
        rules.push_back({kBytes[i], kBytes[i],
                         [i](const QJsonValue& x, Raw& r, Context& c, const std::string& p) {
                             return ReadByte(x, r.bytes[i], c, p);
                         }});
    }
    rules.push_back(Text("faceName", &Raw::faceName));
    if (!ReadRecord(v, raw, rules, ctx, path)) {
        return false;
    }
    // The face name is limited to 31 bytes so that it never reaches the last byte. The zero fill
    // then leaves byte 59 as a terminator.
    if (raw.faceName.size() > 31) {
        return ctx.Fail(Child(path, "faceName"), "longer than 31 bytes");
    }
    // The fill happens only after a successful read, so a failed object read leaves `font`
    // unchanged.
    font.fill(0);
    for (int i = 0; i < 5; ++i) {
        // Values are stored little-endian: a height of -12 becomes 0xFFFFFFF4, stored as F4 FF FF
        // FF in bytes 0 to 3.
        const auto u = static_cast<std::uint32_t>(raw.longs[i]);
        for (int b = 0; b < 4; ++b) {
            font[static_cast<std::size_t>(i * 4 + b)] = static_cast<std::uint8_t>(u >> (8 * b));
        }
    }
    // The five int32 values occupy bytes 0 to 19, the eight bytes go to 20 to 27, and the face
    // name starts at 28.
    std::memcpy(font.data() + 20, raw.bytes, 8);
    std::memcpy(font.data() + 28, raw.faceName.data(), raw.faceName.size());
    return true;
}

bool ReadLabel(const QJsonValue& v, PageLabel& label, Context& ctx, const std::string& path) {
    // "rect" is a convenience for a frame: four floats top, bottom, left, right in the 16 bytes.
    const std::vector<FieldRule<PageLabel>> rules = {
        Text("text", &PageLabel::text),
        {"data", "data",
         [](const QJsonValue& x, PageLabel& l, Context& c, const std::string& p) {
             return ReadByteArray(x, l.data, c, p);
         }},
        {"rect", "data",
         [](const QJsonValue& x, PageLabel& l, Context& c, const std::string& p) {
             if (!x.isArray() || x.toArray().size() != 4) {
                 return WrongType(c, p, x, "an array of 4 numbers (top, bottom, left, right)");
             }
             const QJsonArray a = x.toArray();
             for (qsizetype i = 0; i < 4; ++i) {
                 float f = 0;
                 if (!ReadFloat(a[i], f, c, Index(p, i))) {
                     return false;
                 }
                 // Float i is stored little-endian in bytes 4i to 4i+3, so "bottom" fills bytes 4
                 // to 7. "data" and "rect" share one field, so only one of them may be given.
                 std::uint32_t bits = 0;
                 std::memcpy(&bits, &f, 4);
                 for (int b = 0; b < 4; ++b) {
                     l.data[static_cast<std::size_t>(i * 4 + b)] =
                         static_cast<std::uint8_t>(bits >> (8 * b));
                 }
             }
             return true;
         }},
    };
    return ReadRecord(v, label, rules, ctx, path);
}

// hasId, follows and path are used after all pages are read, for id numbering, follow links and
// error messages.
struct ItemDraft {
    WidgetItem item;
    bool hasId = false;
    std::string follows;
    std::string path;
};

struct PageDraft {
    PanelPage page;
    std::vector<ItemDraft> items;
};

bool ReadItem(const QJsonValue& v, ItemDraft& draft, Context& ctx, const std::string& path) {
    // "follows" is passed as an extra key so that ReadRecord skips it; it is read separately
    // below.
    if (!ReadRecord(v, draft.item, ItemRules(), ctx, path, {QStringLiteral("follows")})) {
        return false;
    }
    // The value is known to be an object here because ReadRecord succeeded.
    const QJsonObject object = v.toObject();
    // Whether the key is present decides whether an id is assigned, whatever value it holds.
    draft.hasId = object.contains(QStringLiteral("itemId"));
    draft.path = path;
    if (object.contains(QStringLiteral("follows"))) {
        return ReadText(object.value(QStringLiteral("follows")), draft.follows, ctx,
                        Child(path, QStringLiteral("follows")));
    }
    return true;
}

bool ReadPage(const QJsonValue& v, PageDraft& draft, Context& ctx, const std::string& path) {
    const std::vector<FieldRule<PageDraft>> rules = {
        {"items", "items",
         [](const QJsonValue& x, PageDraft& d, Context& c, const std::string& p) {
             // Items go into the draft list rather than page.items, because ids and follow links
             // are settled first.
             return ReadList(x, d.items, c, p, ReadItem);
         }},
        {"name", "name",
         [](const QJsonValue& x, PageDraft& d, Context& c, const std::string& p) {
             return ReadText(x, d.page.name, c, p);
         }},
        {"backgroundImage", "backgroundImage",
         [](const QJsonValue& x, PageDraft& d, Context& c, const std::string& p) {
             return ReadText(x, d.page.backgroundImage, c, p);
         }},
        {"font", "font",
         [](const QJsonValue& x, PageDraft& d, Context& c, const std::string& p) {
             return ReadFont(x, d.page.font, c, p);
         }},
        {"backColor", "backColor",
         [](const QJsonValue& x, PageDraft& d, Context& c, const std::string& p) {
             return ReadColorRef(x, d.page.backColor, c, p);
         }},
        {"isStartPage", "isStartPage",
         [](const QJsonValue& x, PageDraft& d, Context& c, const std::string& p) {
             return ReadByte(x, d.page.isStartPage, c, p);
         }},
        {"reserved", "reserved",
         [](const QJsonValue& x, PageDraft& d, Context& c, const std::string& p) {
             return ReadInt32(x, d.page.reserved, c, p);
         }},
        {"pageId", "pageId",
         [](const QJsonValue& x, PageDraft& d, Context& c, const std::string& p) {
             return ReadInt32(x, d.page.pageId, c, p);
         }},
        {"labels", "labels",
         [](const QJsonValue& x, PageDraft& d, Context& c, const std::string& p) {
             return ReadList(x, d.page.labels, c, p, ReadLabel);
         }},
    };
    return ReadRecord(v, draft, rules, ctx, path);
}

bool ReadExtra(const QJsonValue& v, PanelExtraEntry& entry, Context& ctx, const std::string& path) {
    // An extra is either a bare array of 4 strings or an object whose only key is "texts".
    QJsonValue texts = v;
    if (v.isObject()) {
        const QJsonObject object = v.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.key() != QStringLiteral("texts")) {
                return ctx.Fail(path, "unknown field \"" + it.key().toStdString() + "\"");
            }
        }
        texts = object.value(QStringLiteral("texts"));
    }
    // An object without "texts" gives an undefined value and fails here.
    if (!texts.isArray() || texts.toArray().size() != 4) {
        return WrongType(ctx, path, texts, "an array of 4 strings");
    }
    const QJsonArray array = texts.toArray();
    for (qsizetype i = 0; i < 4; ++i) {
        if (!ReadText(array[i], entry.texts[static_cast<std::size_t>(i)], ctx, Index(path, i))) {
            return false;
        }
    }
    return true;
}

// `name` is the name offered in the panel list, and hasPanelName records whether panelName was
// given explicitly.
struct PanelDraft {
    PanelModel model;
    std::string name;
    bool hasPanelName = false;
    std::vector<PageDraft> pages;
};

bool ReadPanel(const QJsonValue& v, PanelDraft& draft, Context& ctx) {
    const std::vector<FieldRule<PanelDraft>> rules = {
        {"name", "name",
         [](const QJsonValue& x, PanelDraft& d, Context& c, const std::string& p) {
             return ReadText(x, d.name, c, p);
         }},
        {"panelName", "panelName",
         [](const QJsonValue& x, PanelDraft& d, Context& c, const std::string& p) {
             // This is set before the read, but if the read fails the whole parse fails anyway.
             d.hasPanelName = true;
             return ReadText(x, d.model.panelName, c, p);
         }},
        {"headerA", "headerA",
         [](const QJsonValue& x, PanelDraft& d, Context& c, const std::string& p) {
             return ReadInt32(x, d.model.headerA, c, p);
         }},
        {"headerB", "headerB",
         [](const QJsonValue& x, PanelDraft& d, Context& c, const std::string& p) {
             return ReadByteArray(x, d.model.headerB, c, p);
         }},
        {"headerC", "headerC",
         [](const QJsonValue& x, PanelDraft& d, Context& c, const std::string& p) {
             return ReadInt32(x, d.model.headerC, c, p);
         }},
        {"headerD", "headerD",
         [](const QJsonValue& x, PanelDraft& d, Context& c, const std::string& p) {
             return ReadByte(x, d.model.headerD, c, p);
         }},
        {"pages", "pages",
         [](const QJsonValue& x, PanelDraft& d, Context& c, const std::string& p) {
             return ReadList(x, d.pages, c, p, ReadPage);
         }},
        {"extras", "extras",
         [](const QJsonValue& x, PanelDraft& d, Context& c, const std::string& p) {
             return ReadList(x, d.model.extras, c, p, ReadExtra);
         }},
    };
    // Top-level errors about this object are reported against "top level", because the path is
    // empty.
    return ReadRecord(v, draft, rules, ctx, "");
}

// The panel list and the 127 request carry the name inside "[|...|]" and "[...]".
bool CheckPanelName(const std::string& name, Context& ctx) {
    // Errors are filed under the path "name", as that is the field they concern.
    if (name.empty()) {
        return ctx.Fail("name", "the panel needs a name");
    }
    if (name.find_first_of("[]|") != std::string::npos) {
        return ctx.Fail("name", "\"" + name + "\" contains \"[\", \"]\" or \"|\"");
    }
    return true;
}

}  // namespace

std::pair<int, int> LineAndColumn(const QByteArray& text, qsizetype offset) {
    int line = 1;
    int column = 1;
    const qsizetype end = std::min(offset, text.size());
    for (qsizetype i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

std::optional<PanelDefinition> ParsePanelJson(const QByteArray& json, const QString& fileName,
                                              std::string& error) {
    const std::string file = fileName.toStdString();
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Syntax errors are reported with a line and column and never reach the field readers.
    if (parseError.error != QJsonParseError::NoError) {
        const auto [line, column] = LineAndColumn(json, parseError.offset);
        error = file + ":" + std::to_string(line) + ":" + std::to_string(column) +
                ": bad JSON: " + parseError.errorString().toStdString();
        return std::nullopt;
    }
    Context ctx;
    PanelDraft draft;
    if (!document.isObject()) {
        ctx.Fail("", "expected an object with \"name\" and \"pages\"");
    } else if (ReadPanel(document.object(), draft, ctx)) {
        // The name is checked only after the whole panel has read without error.
        CheckPanelName(draft.name, ctx);
    }

    // Ids: the panel creates one widget per id, so a repeated id would hide an item. Items
    // without an id get the next free ones.
    std::map<std::int32_t, std::string> ids;
    for (const PageDraft& page : draft.pages) {
        for (const ItemDraft& item : page.items) {
            // Once any error exists, no more ids are checked, so the first error stays the one
            // reported.
            if (!item.hasId || !ctx.error.empty()) {
                continue;
            }
            auto [where, fresh] = ids.emplace(item.item.itemId, item.path);
            if (!fresh) {
                ctx.Fail(item.path, "itemId " + std::to_string(item.item.itemId) +
                                        " is already used by " + where->second);
            }
        }
    }
    // New ids start one above the largest given id, and never below 1. Given ids 3 and 10,
    // unnumbered items get 11, 12 and so on; with no ids given, they start at 1.
    std::int32_t nextId = ids.empty() ? 1 : std::max(1, ids.rbegin()->first + 1);

    PanelDefinition definition;
    definition.name = draft.name;
    definition.model = std::move(draft.model);
    // panelName falls back to the list name unless the file set it.
    if (!draft.hasPanelName) {
        definition.model.panelName = draft.name;
    }
    // This loop runs even after an error; the result is thrown away at the end.
    for (PageDraft& page : draft.pages) {
        for (ItemDraft& item : page.items) {
            if (!item.hasId) {
                item.item.itemId = nextId++;
            }
            if (!item.follows.empty()) {
                // The item is identified by its name, or by its label when the name is empty.
                const std::string& key = item.item.name.empty() ? item.item.label : item.item.name;
                if (key.empty()) {
                    ctx.Fail(item.path, "an item that follows another needs a name");
                }
                definition.follows.push_back({key, item.follows});
            }
            page.page.items.push_back(std::move(item.item));
        }
        definition.model.pages.push_back(std::move(page.page));
    }
    // Any error from reading, naming, ids or follow links discards the whole definition.
    if (!ctx.error.empty()) {
        error = file + ": " + ctx.error;
        return std::nullopt;
    }
    return definition;
}

std::optional<PanelDefinition> LoadPanelJson(const QString& fileName, std::string& error) {
    QFile file(fileName);
    // An open failure is reported in the same "file: message" form as a parse error.
    if (!file.open(QIODevice::ReadOnly)) {
        error = fileName.toStdString() + ": cannot read: " + file.errorString().toStdString();
        return std::nullopt;
    }
    return ParsePanelJson(file.readAll(), fileName, error);
}

// This text describes the rule tables above, so it must change whenever a field, alias or accepted
// form changes.
const char* PanelJsonHelp() {
    return R"TXT(Panel files (JSON, one panel per file):
  {"name": "Demo", "pages": [{"pageId": 1, "isStartPage": 1, "items": [{...}, ...]}, ...]}
  Top level: name (the name the panel list offers; also panelName unless given), panelName,
    headerA, headerB (8 bytes), headerC, headerD, pages, extras (arrays of 4 strings).
  Page fields: name, backgroundImage, font, backColor, isStartPage, reserved, pageId, items,
    labels ({"text": ..., "data": [16 bytes]} or {"text": ..., "rect": [top, bottom, left, right]}).
    font is {"height", "width", "escapement", "orientation", "weight", "italic", "underline",
    "strikeOut", "charSet", "outPrecision", "clipPrecision", "quality", "pitchAndFamily",
    "faceName"} (LOGFONTA) or an array of 60 bytes.
  Item fields: every WidgetItem field by its name (name, label, top, bottom, left, right,
    itemKind, itemId, caption, textColor, textFormat, faceStyle, thumbStyle, ...); also
    group = flagB, toggleBack = flagC, actionText = extraText1, soundText = extraText2, and
    "follows": "OtherItem" (the simulator echoes OtherItem's values to this item).
    Items without itemId get the next free ids; a repeated itemId is an error. style and
    flagD are errors: the panel description the panel receives has no place for them.
  Colours: textColor and backColor are COLORREFs: "#RRGGBB" or the number 0x00BBGGRR.
    Style colours (color1, color2, color3, border) are ARGB: "#RRGGBB" (opaque),
    "#AARRGGBB" or the number 0xAARRGGBB.
  Left-out fields keep their defaults; unknown names and wrong types are errors.
)TXT";
}

}  // namespace velmora::sim
