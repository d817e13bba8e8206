#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace velmora::net {

// Turns the byte stream of a connection back into the server's messages, whatever the network
// did to them: a message cut into several receives is joined, several messages in one receive
// are handed over one by one. See MessageFrame.h for the framing rule.
//
// Bytes without a recognisable end (a server that leaves the trailer off) are handed over as
// one message when the next "Cmd:" arrives or after a quiet time, as a receiver that does not
// reassemble would have seen them. A message never grows past kMaxMessage bytes: of a longer
// binary message the first kMaxMessage bytes are handed over and the rest of its payload and
// its trailer are skipped unread. Bytes before a "Cmd:" that belong to no message are dropped.
//
// On the discovery port the server answers with bare tags and no framing: what arrived is
// handed over after the quiet time, and never a "[Port:" without the "[[ShareFolder:" ... "]]"
// that follows it in the same answer.
//
// Not thread-safe: one receiving thread owns it.
class MessageAssembler {
public:
    enum class Framing { Commands, BareTags };

    static constexpr std::size_t kMaxMessage = 34000;
    // A payload announced beyond this breaks the stream: the connection is closed.
    static constexpr std::uint64_t kMaxPayload = std::uint64_t{64} << 20;
    // Room kept for receiving: several receives fit before the pending bytes are moved.
    static constexpr std::size_t kStorage = 8 * kMaxMessage;
    // Pending bytes up to this many are moved to the front of the storage after every receive.
    static constexpr std::size_t kCheapMove = 4096;

    // Called once per message with its bytes (valid only during the call) and the tick at which
    // its first byte arrived.
    using Sink = std::function<void(std::string_view message, std::uint64_t firstByteTick)>;

    explicit MessageAssembler(Framing framing = Framing::Commands) : m_Framing(framing) {}

    // Empties the assembler for a new connection; returns how many pending bytes were dropped.
    std::size_t Reset(Framing framing);
    std::size_t Reset() { return Reset(m_Framing); }

    // Takes the bytes of one receive, arrived at `tick`, and hands over every message they
    // finish. False when the stream announced a payload beyond kMaxPayload: nothing more is
    // taken and the connection must be closed.
    bool Feed(std::string_view bytes, std::uint64_t tick, const Sink& sink);

    // Hands over bytes that have no recognisable end when nothing arrived for `quietMs` since
    // the last bytes. Returns whether something was handed over.
    bool FlushIfQuiet(std::uint64_t now, std::uint64_t quietMs, const Sink& sink);

    // The tick at which FlushIfQuiet would hand something over; 0 when nothing waits for the
    // quiet time (no bytes pending, or a binary payload still arriving).
    std::uint64_t QuietDeadline(std::uint64_t quietMs) const;

    // Zero-copy receiving: room for `capacity` bytes after the pending ones, to receive into;
    // CommitReceive then takes the `received` bytes put there, as Feed would.
    char* PrepareReceive(std::size_t capacity);
    bool CommitReceive(std::size_t received, std::uint64_t tick, const Sink& sink);

    std::size_t Pending() const { return m_End - m_Begin; }
    bool Broken() const { return m_Broken; }
    Framing CurrentFraming() const { return m_Framing; }

private:
    void NoteArrival(std::uint64_t tick);
    bool DrainStored(const Sink& sink);
    void DrainWindow(const Sink& sink);
    void Reserve(std::size_t size);
    std::string_view Stored() const {
        return std::string_view(m_Buffer).substr(m_Begin, m_End - m_Begin);
    }
    bool DrainOne(const Sink& sink);
    bool DrainCommand(const Sink& sink);
    bool SkipOversize();
    void Emit(std::size_t length, const Sink& sink);
    void Consume(std::size_t length);
    bool WaitsForQuiet() const;
    bool BareTagsReady() const;

    Framing m_Framing;
    // The pending bytes are m_Buffer[m_Begin, m_End); the rest of m_Buffer is room to receive into.
    // It is compacted only when that room runs out, so a byte is rarely moved after it arrived.
    std::string m_Buffer;
    std::size_t m_Begin = 0;
    std::size_t m_End = 0;
    // The bytes being framed: the stored ones, or during Feed, while nothing was pending, the
    // caller's block itself, so whole messages are never copied.
    std::string_view m_Window;
    // Stream position of m_Window's first byte, and where each receive began and when it
    // arrived: a message is stamped with the arrival of its first byte.
    std::uint64_t m_StreamPos = 0;
    struct Arrival {
        std::uint64_t position;
        std::uint64_t tick;
    };
    std::deque<Arrival> m_Arrivals;
    std::uint64_t m_LastArrival = 0;
    // The rest of an oversize binary message: payload bytes still to skip, then its trailer.
    std::uint64_t m_SkipPayload = 0;
    bool m_SkipTrailer = false;
    bool m_Broken = false;
    // The pending binary message has announced its length: until this many bytes are pending it
    // cannot end, so receives in between are not framed again (0: nothing is awaited). Framing
    // costs about as much per call as a dispatcher's look at the message, and a payload cut
    // into 1448-byte segments would otherwise be framed once per segment.
    std::size_t m_AwaitedPending = 0;
};

}  // namespace velmora::net
