#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Reassembles a description or a file that the server sends as numbered packets ("[packs:K]",
// "[pack:p]", one sized payload each). Packet 1 starts over. Every later packet must carry the
// index that follows the one before it, and every packet its whole payload; otherwise the
// transfer is dropped until the next packet 1: a packet lost, repeated, overtaken or cut short
// would leave wrong bytes that could still add up to the announced sizes. The transfer is
// complete when the packet numbered K has arrived and the bytes taken add up to the announced
// sizes. Packets that keep coming after completion, in sequence, append until the next packet
// 1, as the server expects, but never beyond kMaxBytes: past that the transfer is dropped until
// a packet 1 starts a new one.
class TransferAssembly {
public:
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

    // `what` names the transfer in the log line of a dropped one.
    explicit TransferAssembly(std::string_view what = "transfer") : m_What(what) {}

    // Takes one packet (its head and its whole block); true when the transfer is complete.
    bool Step(std::string_view head, std::string_view block);

    const std::string& Bytes() const { return m_Bytes; }
    std::int64_t Total() const { return m_Total; }
    // Forgets the transfer: nothing joins it any more, the next packet 1 starts a new one.
    void Clear();

private:
    // Drops the transfer and says why, when it had taken anything.
    void Drop(std::string_view why);

    std::string m_What;
    std::string m_Bytes;
    std::int64_t m_Total = 0;
    // Index of the last packet taken; 0 while no transfer is open.
    std::int32_t m_LastPack = 0;
    // The packet count the last packet announced.
    std::int32_t m_Packs = 0;
};

// The plain file name a server-given name may be stored under in the panel image folder, or
// empty when it has none (separators, drives and dot names are never let through).
std::string PlainImageFileName(std::string_view serverName);

}  // namespace velmora
