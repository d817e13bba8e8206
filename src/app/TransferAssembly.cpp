#include "app/TransferAssembly.h"

#include "app/PathMap.h"
#include "net/TagText.h"

namespace velmora {

bool TransferAssembly::Step(std::string_view head, std::string_view block) {
    const std::int32_t packs = net::GetTagInt(head, "[packs:", "]");
    const std::int32_t pack = net::GetTagInt(head, "[pack:", "]");
    if (pack == 1) {
        Clear();
    }
    if (head.find("Size:") != std::string_view::npos && !dropped_) {
        const net::SizedPayload payload = net::FindSizedPayload(block);
        if (payload.declared < 0) {
            // A size that cannot be breaks the transfer; a packet 1 starts a new one.
            Clear();
            dropped_ = true;
            return false;
        }
        if (payload.present) {
            if (bytes_.size() + payload.bytes.size() > kMaxBytes) {
                Clear();
                dropped_ = true;
                return false;
            }
            total_ += payload.announced;
            bytes_.append(payload.bytes);
        }
    }
    // A packet without numbers is no part of a transfer, even though two absent numbers are
    // equal.
    return !dropped_ && pack >= 1 && pack == packs &&
           static_cast<std::int64_t>(bytes_.size()) == total_;
}

void TransferAssembly::Clear() {
    bytes_.clear();
    bytes_.shrink_to_fit();
    total_ = 0;
    dropped_ = false;
}

std::string PlainImageFileName(std::string_view serverName) {
    const std::string name = PathMap::FileNameOf(serverName);
    if (name.empty() || name == "." || name == ".." || name.find(':') != std::string::npos) {
        return {};
    }
    return name;
}

}  // namespace velmora
