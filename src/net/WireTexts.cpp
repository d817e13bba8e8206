/*
 * Builds and parses the bracketed texts of the panel–server protocol, composing with string
 * concatenation and reading with the TagText functions. Each parser looks for the same tag
 * spellings that its composer writes, for example ParsePacketHead for PanelPacketHead and
 * FilePacketHead, and ParseDiscoveryReply for DiscoveryReply. Numbers go out through
 * std::to_string or std::to_chars. Readers take the first match of each tag wherever it sits, so
 * tags are found independently of one another.
 */
#include "net/WireTexts.h"

#include <charconv>
#include <cstdio>

#include "net/TagText.h"

namespace velmora::net::wire {
namespace {

// std::to_string gives plain decimal digits, with a leading '-' for negatives and no grouping.
std::string Decimal(std::int64_t value) {
    return std::to_string(value);
}

// A plain case-sensitive substring test; the tag may sit anywhere in the text.
bool Holds(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

}  // namespace

std::string AnnouncementText(const Announcement& a) {
    return "[PlexaIp:" + a.addresses + " ,Far:" + a.farName + ",PanIdx:" + Decimal(a.stationIndex) +
           ",Name:" + a.panelName + "]";
}

std::string PanelRequestText(std::string_view panelName) {
    return "[" + std::string(panelName) + "]";
}

std::string PanelRequestText(std::string_view panelName, std::string_view loadedFile) {
    return PanelRequestText(panelName) + "[Loaded:" + std::string(loadedFile) + "]";
}

std::string RequestedPanelName(std::string_view text) {
    // Reads from the first '[' to the next ']': for "[Stage][Loaded:x.pnl]" this gives "Stage", so
    // the Loaded part is ignored.
    return GetTagText(text, "[", "]");
}

std::string ControlValueHead(std::string_view farName) {
    return "[Dtat:(P_N:" + std::string(farName) + ")]";
}

std::string PresetEntry(std::string_view faderName, double value) {
    // "%f", but never with the decimal comma of the user's locale: the server reads a point.
    char digits[400];
    // Fixed notation with six decimals, as "%f" prints, so 0.5 gives "(sp:Vol,0.500000)". The
    // 400-byte buffer holds the longest fixed-form double, about 309 integer digits plus sign,
    // point and decimals.
    const auto written =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
    return "(sp:" + std::string(faderName) + "," + std::string(digits, written.ptr) + ")";
}

std::string PresetText(std::int32_t plexaId, std::int32_t buttonId, std::string_view preset) {
    return "[PlexaId:" + Decimal(plexaId) + "][BtnId:" + Decimal(buttonId) +
           "][BtnPreset:" + std::string(preset) + "]";
}

std::string PlayRecordingReply(std::string_view path) {
    return "[[Play:" + std::string(path) + "]]";
}

std::string SpeechText(std::string_view text) {
    return "st(" + std::string(text) + ")et";
}

std::string KeyboardText(std::string_view itemName, std::string_view text) {
    return "[[Spider_Out:" + std::string(itemName) + ",KBT:" + std::string(text) + "]]";
}

std::string PageTag(std::int32_t pageId) {
    return "[PageId:" + Decimal(pageId) + "]";
}

std::string PageTag(std::int32_t pageId, bool isPopup) {
    // The popup flag is written as a digit after the plain page tag, so a search for
    // PageTag(pageId) alone still finds this text.
    return PageTag(pageId) + (isPopup ? "[IsPop:1]" : "[IsPop:0]");
}

std::string PageOpenTag(std::int32_t pageId) {
    return "[PageOpen:" + Decimal(pageId) + "]";
}

std::string PageCloseTag(std::int32_t pageId) {
    return "[PageClose:" + Decimal(pageId) + "]";
}

std::string DiscoveryReply(const DiscoveryAnswer& answer) {
    return "[Port:" + Decimal(answer.port) + "][[ShareFolder:" + answer.shareFolder + "]]";
}

DiscoveryAnswer ParseDiscoveryReply(std::string_view text) {
    // The two tags are read independently: a missing "[Port:" gives kTagAbsentInt as the port, and
    // a missing share folder gives an empty string.
    return {GetTagInt(text, "[Port:", "]"), GetTagText(text, "[[ShareFolder:", "]]")};
}

std::string PanelListText(const std::vector<std::string>& names) {
    std::string text;
    int number = 1;
    for (const std::string& name : names) {
        char digits[8];
        // The number wraps at 100 and always has two digits: the 1st entry gets "01", the 100th
        // "00" and the 105th "05". {"A","B"} gives "[|A 01|][|B 02|]".
        std::snprintf(digits, sizeof digits, "%02d", number % 100);
        text += "[|" + name + " " + digits + "|]";
        ++number;
    }
    return text;
}

std::vector<std::string> ParsePanelList(std::string_view text) {
    std::vector<std::string> entries;
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = text.find("[|", at);
        if (open == std::string_view::npos) {
            break;
        }
        // The close is sought after the opener, so a '[' or ']' inside a name does not end the
        // entry; only "|]" does. A missing "|]" ends the scan, and that last entry is dropped.
        const std::size_t close = text.find("|]", open + 2);
        if (close == std::string_view::npos) {
            break;
        }
        entries.emplace_back(text.substr(open + 2, close - open - 2));
        // Scanning resumes after the close, so no entry is read twice, and "[||]" yields one empty
        // entry.
        at = close + 2;
    }
    return entries;
}

std::string PanelFileText(std::string_view path) {
    return "[Filie:" + std::string(path) + "]";
}

std::string PanelFilePath(std::string_view text) {
    return GetTagText(text, "[Filie:", "]");
}

std::string PanelPacketHead(const PacketHead& h) {
    return "[packs:" + Decimal(h.packs) + "][pack:" + Decimal(h.pack) +
           "][size_A:" + Decimal(h.totalSize) + "][idx:" + Decimal(h.pageIndex) + "]";
}

std::string FilePacketHead(const PacketHead& h) {
    return "[packs:" + Decimal(h.packs) + "][pack:" + Decimal(h.pack) +
           "][size_A:" + Decimal(h.totalSize) + "][ln:" + Decimal(h.length) + "][fn:" + h.fileName +
           "]";
}

PacketHead ParsePacketHead(std::string_view text) {
    PacketHead head;
    // Each tag is read on its own. A missing number gives kTagAbsentInt, and a missing file name
    // gives an empty string.
    head.packs = GetTagInt(text, "[packs:", "]");
    // The trailing ':' keeps "[pack:" from matching inside "[packs:", where an 's' stands in place
    // of the colon.
    head.pack = GetTagInt(text, "[pack:", "]");
    // totalSize and length are int64 fields, but they are read through GetTagInt, so their values
    // saturate at the int32 range.
    head.totalSize = GetTagInt(text, "[size_A:", "]");
    head.pageIndex = GetTagInt(text, "[idx:", "]");
    head.length = GetTagInt(text, "[ln:", "]");
    head.fileName = GetTagText(text, "[fn:", "]");
    return head;
}

std::string SoundText(std::string_view url) {
    return "[[Url:" + std::string(url) + "]]";
}

std::string SoundUrl(std::string_view text) {
    return GetTagText(text, "[[Url:", "]]");
}

std::string StartRecordingText(std::string_view share, std::int32_t itemId) {
    return "[StartRec][[Share:" + std::string(share) + "]][Lg_It_Id_" + Decimal(itemId) + "]";
}

std::string PlayRecordingText(bool andPlay) {
    return andPlay ? "[And_Play]" : "[PlayRec]";
}

RecordingOrder ParseRecordingOrder(std::string_view text) {
    RecordingOrder order;
    order.start = Holds(text, "[StartRec]");
    order.stop = Holds(text, kStopRecording);
    order.andPlay = Holds(text, "[And_Play]");
    // An "[And_Play]" order also counts as a play, so play is true for either tag.
    order.play = order.andPlay || Holds(text, "[PlayRec]");
    // The share and item id are read only with a start order. Without one they stay empty and 0,
    // even when their tags are present.
    if (order.start) {
        order.share = GetTagText(text, "[[Share:", "]]");
        order.itemId = GetTagInt(text, "[Lg_It_Id_", "]");
    }
    return order;
}

}  // namespace velmora::net::wire
