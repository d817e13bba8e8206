#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The texts the panel and the server exchange inside the command framing, composed and read in
// one place: the panel, the simulator and the tests all speak through these functions, so a
// tag spelled differently on one side cannot creep in. The command numbers that carry each
// text are in CommandNumbers.h; the framing around them in CommandText.h.
namespace velmora::net::wire {

// ---- The panel's texts -------------------------------------------------------------------

// Command 0 on the discovery port: "[PlexaIp:%s ,Far:%s,PanIdx:%d,Name:%s]".
struct Announcement {
    std::string addresses;  // LocalAddressList()
    std::string farName;
    std::int32_t stationIndex = 0;
    std::string panelName;
};
std::string AnnouncementText(const Announcement& announcement);

// Command 128: the request for the panel list.
inline constexpr std::string_view kPanelNamesRequest = "Get panels name";

// Command 127: "[%s]" answers an identity request; "[%s][Loaded:%s]" also names the panel
// file in use.
std::string PanelRequestText(std::string_view panelName);
std::string PanelRequestText(std::string_view panelName, std::string_view loadedFile);
// The panel named in either form.
std::string RequestedPanelName(std::string_view text);

// Head of command 129 records: "[Dtat:(P_N:%s)]".
std::string ControlValueHead(std::string_view farName);

// Command 162: "[PlexaId:%d][BtnId:%d][BtnPreset:%s]", the preset being "(sp:%s,%f)" per fader.
std::string PresetEntry(std::string_view faderName, double value);
std::string PresetText(std::int32_t plexaId, std::int32_t buttonId, std::string_view preset);

// Command 165 answering a play order: "[[Play:%s]]".
std::string PlayRecordingReply(std::string_view path);

// Command 167: "st(%s)et".
std::string SpeechText(std::string_view text);

// Command 147, typed on the keyboard popup: "[[Spider_Out:%s,KBT:%s]]" with the keyboard item's
// name and the whole text typed.
std::string KeyboardText(std::string_view itemName, std::string_view text);

// ---- Page tags: in item and frame texts, in action texts, and in the values sent ----------

std::string PageTag(std::int32_t pageId);                // "[PageId:%d]"
std::string PageTag(std::int32_t pageId, bool isPopup);  // "[PageId:%d][IsPop:%d]"
std::string PageOpenTag(std::int32_t pageId);            // "[PageOpen:%d]"
std::string PageCloseTag(std::int32_t pageId);           // "[PageClose:%d]"

// ---- The server's texts -------------------------------------------------------------------

// Discovery answer, bare tags: "[Port:%d][[ShareFolder:%s]]".
struct DiscoveryAnswer {
    std::int32_t port = 0;  // kTagAbsentInt when the tag is missing
    std::string shareFolder;
};
std::string DiscoveryReply(const DiscoveryAnswer& answer);
DiscoveryAnswer ParseDiscoveryReply(std::string_view text);

// Command 128 answer: "[|%s|]" per panel, each name followed by " NN", its 1-based number in
// two digits.
std::string PanelListText(const std::vector<std::string>& names);
// The entries as the list holds them ("Stage A[x] 01"), in order. Only whole "[|...|]" entries
// count; an entry's text may itself hold "[" and "]".
std::vector<std::string> ParsePanelList(std::string_view text);

// Command 127 from the server: "[Filie:%s]".
std::string PanelFileText(std::string_view path);
std::string PanelFilePath(std::string_view text);

// The tags of command 160 and 161 packets: "[packs:%d][pack:%d][size_A:%d]" then "[idx:%d]"
// for a description, "[ln:%d][fn:%s]" for a file.
struct PacketHead {
    std::int32_t packs = 0;
    std::int32_t pack = 0;
    std::int64_t totalSize = 0;
    std::int32_t pageIndex = 0;  // descriptions
    std::int64_t length = 0;     // files: the bytes of this packet
    std::string fileName;        // files
};
std::string PanelPacketHead(const PacketHead& head);
std::string FilePacketHead(const PacketHead& head);
// Reads whichever tags are there; a missing number reads as kTagAbsentInt.
PacketHead ParsePacketHead(std::string_view text);

// Command 165: "[[Url:%s]]".
std::string SoundText(std::string_view url);
std::string SoundUrl(std::string_view text);

// Command 166 recording orders: "[StartRec][[Share:%s]][Lg_It_Id_%d]", "[StopRec]",
// "[PlayRec]", "[And_Play]". One message may carry a stop and a play order together.
struct RecordingOrder {
    bool start = false;
    bool stop = false;
    bool play = false;
    bool andPlay = false;
    std::string share;
    std::int32_t itemId = 0;
};
std::string StartRecordingText(std::string_view share, std::int32_t itemId);
inline constexpr std::string_view kStopRecording = "[StopRec]";
std::string PlayRecordingText(bool andPlay);
RecordingOrder ParseRecordingOrder(std::string_view text);

// Command 0 on a data connection: the server's sign of life.
inline constexpr std::string_view kAlive = "[Alive]";

}  // namespace velmora::net::wire
