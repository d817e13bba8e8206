/*
 * Builds the messages the simulator sends as the server: discovery replies, panel lists,
 * panel-file orders, item states, window appearance, schedules, sound and recording orders. Most
 * functions wrap a net::wire text in ComposeCommand or ComposeBinaryCommand. Panel descriptions
 * and files that may exceed kMaxMessage go through Packetize instead. Packetize first settles how
 * many packets are needed, then cuts the bytes into them in order. No function keeps any state
 * between calls.
 */
#include "sim/ServerMessages.h"

#include <cstdio>

#include "net/ByteStream.h"
#include "net/CommandNumbers.h"
#include "net/CommandText.h"
#include "net/ReceivedMessage.h"
#include "net/WireTexts.h"

namespace velmora::sim {
namespace {

namespace cmd = net::cmd;

// Splits `bytes` into as few packets as fit in kMaxMessage each. `headerText(p, K, chunk)`
// gives the tag text of packet p of K carrying `chunk` bytes; its length must not grow when p
// or chunk shrink, so sizing every packet for p = K and the largest chunk is safe.
template <typename HeaderText>
std::vector<std::string> Packetize(int number, std::string_view bytes, HeaderText headerText) {
    const std::size_t total = bytes.size();
    std::size_t packs = 1;
    std::size_t capacity = 0;
    // Packetize searches for a stable packet count. It measures the header for pack p = K and the
    // largest chunk, which gives the room left for payload, which gives the number of packets
    // needed. If that is more than was assumed, the count grows and the header, whose numbers may
    // now be longer, is measured again. Example: total 100000, header 40 → capacity 33960, needed
    // 3 > 1, so packs = 3. With packs = 3 and the header still 40, needed 3 ≤ 3, so the loop
    // stops.
    for (;;) {
        const std::size_t header =
            net::ComposeBinaryCommand(number, headerText(packs, packs, kMaxMessage), {}).size();
        // A header that fills the whole message leaves no room for payload, and the empty result
        // tells the caller the bytes cannot be sent.
        if (header >= kMaxMessage) {
            return {};
        }
        capacity = kMaxMessage - header;
        // Empty input still gives one packet, so the panel receives a head with a zero total.
        const std::size_t needed = total == 0 ? 1 : (total + capacity - 1) / capacity;
        if (needed <= packs) {
            break;
        }
        packs = needed;
    }
    std::vector<std::string> packets;
    packets.reserve(packs);
    std::size_t offset = 0;
    for (std::size_t p = 1; p <= packs; ++p) {
        // Every packet except the last carries a full capacity, and the last takes what remains. A
        // chunk is zero only when the total is zero.
        const std::size_t chunk = std::min(capacity, total - offset);
        packets.push_back(net::ComposeBinaryCommand(number, headerText(p, packs, chunk),
                                                    bytes.substr(offset, chunk)));
        offset += chunk;
    }
    return packets;
}

}  // namespace

std::string DiscoveryReply(int dataPort, std::string_view shareFolder) {
    return net::wire::DiscoveryReply({dataPort, std::string(shareFolder)});
}

std::string PanelListText(const std::vector<std::string>& names) {
    return net::wire::PanelListText(names);
}

std::string PanelListMessage(const std::vector<std::string>& names) {
    return net::ComposeCommand(cmd::kPanelNames, PanelListText(names));
}

// The list shows each panel as "name NN", so a request may come back with that suffix. number %
// 100 keeps the suffix at two digits. Example: for name "Mix" and number 3, both "Mix" and "Mix
// 03" match, and number 103 also gives " 03".
bool PanelNameMatches(std::string_view requested, std::string_view name, int number) {
    if (requested == name) {
        return true;
    }
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, " %02d", number % 100);
    // The length test comes first, so the remaining substring is exactly the three suffix
    // characters.
    return requested.size() == name.size() + 3 && requested.substr(0, name.size()) == name &&
           requested.substr(name.size()) == suffix;
}

std::string RequestedPanelName(std::string_view text) {
    return net::wire::RequestedPanelName(text);
}

std::string PanelFileMessage(std::string_view path) {
    return net::ComposeCommand(cmd::kPanelFile, net::wire::PanelFileText(path));
}

std::vector<std::string> PanelPackets(std::string_view description, int pageIndex) {
    net::wire::PacketHead head;
    head.totalSize = static_cast<std::int64_t>(description.size());
    head.pageIndex = pageIndex;
    return Packetize(cmd::kPanelPacket, description,
                     [&](std::size_t p, std::size_t packs, std::size_t /*chunk*/) {
                         head.packs = static_cast<std::int32_t>(packs);
                         head.pack = static_cast<std::int32_t>(p);
                         return net::wire::PanelPacketHead(head);
                     });
}

std::vector<std::string> FilePackets(std::string_view bytes, std::string_view fileName) {
    // The panel finds the name with a "]"-terminated tag search in the first 500 bytes.
    if (fileName.empty() || fileName.find(']') != std::string_view::npos ||
        fileName.find('\0') != std::string_view::npos || fileName.size() > 300) {
        // A rejected name yields no packets, the same empty result as an oversized header.
        // LoadPanels reports an empty result as a name that cannot be sent.
        return {};
    }
    net::wire::PacketHead head;
    head.totalSize = static_cast<std::int64_t>(bytes.size());
    head.fileName = std::string(fileName);
    return Packetize(cmd::kFilePacket, bytes,
                     [&](std::size_t p, std::size_t packs, std::size_t chunk) {
                         head.packs = static_cast<std::int32_t>(packs);
                         head.pack = static_cast<std::int32_t>(p);
                         // Unlike the 160 head, the 161 head carries each packet's own length,
                         // which is why Packetize sizes headers with the largest chunk.
                         head.length = static_cast<std::int64_t>(chunk);
                         return net::wire::FilePacketHead(head);
                     });
}

std::string ItemStatesMessage(std::string_view payload) {
    return net::ComposeBinaryCommand(cmd::kItemStates, "", payload);
}

std::string AppearancePayload(const Appearance& a) {
    net::ByteStream stream;
    // The six values are written in this fixed order, 24 bytes in all, and the spare byte makes
    // 25.
    for (std::int32_t v : {a.showCmd, a.alpha, a.left, a.top, a.right, a.bottom}) {
        stream.AppendInt32(v);
    }
    // One spare byte: a reader that wants a byte left after every read still gets the whole
    // rectangle, and one that reads exactly 24 bytes ignores it.
    stream.AppendUInt8(0);
    return std::string(stream.bytes());
}

std::string AppearanceMessage(const Appearance& appearance) {
    return net::ComposeBinaryCommand(cmd::kWindowAppearance, "", AppearancePayload(appearance));
}

std::string SchedulesMessage(std::string_view payload) {
    return net::ComposeBinaryCommand(cmd::kSchedules, "", payload);
}

std::string SoundMessage(std::string_view url) {
    return net::ComposeCommand(cmd::kPlaySound, net::wire::SoundText(url));
}

std::string StartRecordingMessage(std::string_view shareFolder, int itemId) {
    return net::ComposeCommand(cmd::kRecording, net::wire::StartRecordingText(shareFolder, itemId));
}

std::string StopRecordingMessage() {
    return net::ComposeCommand(cmd::kRecording, net::wire::kStopRecording);
}

std::string PlayRecordingMessage(bool andPlay) {
    return net::ComposeCommand(cmd::kRecording, net::wire::PlayRecordingText(andPlay));
}

// A payload that is present but empty still makes a binary command; only a missing payload gives a
// text command.
std::string AnyMessage(int number, std::string_view text, std::optional<std::string_view> payload) {
    return payload ? net::ComposeBinaryCommand(number, text, *payload)
                   : net::ComposeCommand(number, text);
}

}  // namespace velmora::sim
