#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Reassembles a description or a file that the server sends as numbered packets ("[packs:K]",
// "[pack:p]", one sized payload each). Packet 1 starts over; the transfer is complete when the
// packet numbered K has arrived and the bytes taken add up to the announced sizes. Packets that
// keep coming after completion append until the next packet 1, as the server expects, but never
// beyond kMaxBytes: past that the transfer is dropped until a packet 1 starts a new one.
class TransferAssembly {
public:
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

    // Takes one packet (its head and its whole block); true when the transfer is complete.
    bool Step(std::string_view head, std::string_view block);

    const std::string& Bytes() const { return bytes_; }
    std::int64_t Total() const { return total_; }
    void Clear();

private:
    std::string bytes_;
    std::int64_t total_ = 0;
    bool dropped_ = false;
};

// The plain file name a server-given name may be stored under in the panel image folder, or
// empty when it has none (separators, drives and dot names are never let through).
std::string PlainImageFileName(std::string_view serverName);

}  // namespace velmora
