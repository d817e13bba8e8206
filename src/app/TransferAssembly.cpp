#include "app/TransferAssembly.h"

#include "net/TagText.h"
#include "net/WireTexts.h"
#include "platform/Log.h"
#include "platform/PathMap.h"

namespace velmora {
namespace {

// Every packet carries a sized payload. One whose header or bytes were cut short (the last
// block before a disconnect, for one) must break the transfer: were it the last packet, it
// would otherwise complete a description with bytes missing.
bool HoldsWholePayload(std::string_view head, std::string_view block,
                       const net::SizedPayload& payload) {
    const std::size_t sizeAt = head.find("Size:");
    if (sizeAt == std::string_view::npos || payload.declared < 0 ||
        block.find("*E", sizeAt) == std::string_view::npos) {
        return false;
    }
    return payload.bytes.size() == static_cast<std::size_t>(payload.announced);
}

}  // namespace

bool TransferAssembly::Step(std::string_view head, std::string_view block) {
    const net::wire::PacketHead tags = net::wire::ParsePacketHead(head);
    const std::int32_t packs = tags.packs;
    const std::int32_t pack = tags.pack;
    if (pack == 1) {
        if (m_LastPack != 0 && m_LastPack < m_Packs) {
            Drop("a new transfer began before it was complete");
        }
        Clear();
    } else if (m_LastPack == 0 || std::int64_t{pack} != std::int64_t{m_LastPack} + 1) {
        // Out of order, repeated, without a number, or no transfer open: what was taken so far
        // can no longer become the file the server sent.
        Drop("packet " + std::to_string(pack) + " arrived after packet " +
             std::to_string(m_LastPack));
        return false;
    }
    m_LastPack = pack;
    m_Packs = packs;
    const net::SizedPayload payload = net::FindSizedPayload(block);
    if (!HoldsWholePayload(head, block, payload)) {
        Drop("packet " + std::to_string(pack) + " arrived cut short");
        return false;
    }
    if (m_Bytes.size() + payload.bytes.size() > kMaxBytes) {
        Drop("it grew past " + std::to_string(kMaxBytes) + " bytes");
        return false;
    }
    m_Total += payload.announced;
    m_Bytes.append(payload.bytes);
    return pack == packs && static_cast<std::int64_t>(m_Bytes.size()) == m_Total;
}

void TransferAssembly::Drop(std::string_view why) {
    platform::LogWarning("app", m_What + " dropped (" + std::to_string(m_Bytes.size()) +
                                    " bytes taken): " + std::string(why));
    Clear();
}

void TransferAssembly::Clear() {
    m_Bytes.clear();
    m_Bytes.shrink_to_fit();
    m_Total = 0;
    m_LastPack = 0;
    m_Packs = 0;
}

std::string PlainImageFileName(std::string_view serverName) {
    const std::string name = platform::PathMap::FileNameOf(serverName);
    if (name.empty() || name == "." || name == ".." || name.find(':') != std::string::npos) {
        return {};
    }
    return name;
}

}  // namespace velmora
