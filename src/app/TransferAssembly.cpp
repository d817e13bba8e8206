#include "app/TransferAssembly.h"

#include "net/TagText.h"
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
    const std::int32_t packs = net::GetTagInt(head, "[packs:", "]");
    const std::int32_t pack = net::GetTagInt(head, "[pack:", "]");
    if (pack == 1) {
        Clear();
    } else if (m_LastPack == 0 || std::int64_t{pack} != std::int64_t{m_LastPack} + 1) {
        // Out of order, repeated, without a number, or no transfer open: what was taken so far
        // can no longer become the file the server sent.
        Clear();
        return false;
    }
    m_LastPack = pack;
    const net::SizedPayload payload = net::FindSizedPayload(block);
    if (!HoldsWholePayload(head, block, payload) ||
        m_Bytes.size() + payload.bytes.size() > kMaxBytes) {
        Clear();
        return false;
    }
    m_Total += payload.announced;
    m_Bytes.append(payload.bytes);
    return pack == packs && static_cast<std::int64_t>(m_Bytes.size()) == m_Total;
}

void TransferAssembly::Clear() {
    m_Bytes.clear();
    m_Bytes.shrink_to_fit();
    m_Total = 0;
    m_LastPack = 0;
}

std::string PlainImageFileName(std::string_view serverName) {
    const std::string name = PathMap::FileNameOf(serverName);
    if (name.empty() || name == "." || name == ".." || name.find(':') != std::string::npos) {
        return {};
    }
    return name;
}

}  // namespace velmora
