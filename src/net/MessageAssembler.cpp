#include "net/MessageAssembler.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "net/MessageFrame.h"
#include "platform/Log.h"

namespace velmora::net {
namespace {

void LogCut(std::uint64_t length) {
    platform::LogWarning("net", "a message of " + std::to_string(length) +
                                    " bytes is longer than " +
                                    std::to_string(MessageAssembler::kMaxMessage) +
                                    "; only its first bytes are dispatched");
}

constexpr std::string_view kPortTag = "[Port:";
constexpr std::string_view kShareFolderTag = "[[ShareFolder:";

// How many bytes at the end of `bytes` may be the start of a "Cmd:" still arriving.
std::size_t PartialMarkAtEnd(std::string_view bytes) {
    for (std::size_t n = std::min(bytes.size(), kCommandMark.size() - 1); n > 0; --n) {
        if (bytes.ends_with(kCommandMark.substr(0, n))) {
            return n;
        }
    }
    return 0;
}

}  // namespace

std::size_t MessageAssembler::Reset(Framing framing) {
    const std::size_t dropped = Pending();
    m_Framing = framing;
    m_Begin = 0;
    m_End = 0;
    m_Window = {};
    m_StreamPos = 0;
    m_Arrivals.clear();
    m_LastArrival = 0;
    m_SkipPayload = 0;
    m_SkipTrailer = false;
    m_Broken = false;
    m_AwaitedPending = 0;
    return dropped;
}

bool MessageAssembler::Feed(std::string_view bytes, std::uint64_t tick, const Sink& sink) {
    if (m_Broken) {
        return false;
    }
    if (bytes.empty()) {
        return true;
    }
    NoteArrival(tick);
    if (Pending() > 0) {
        Reserve(bytes.size());
        bytes.copy(m_Buffer.data() + m_End, bytes.size());
        m_End += bytes.size();
        return DrainStored(sink);
    }
    // Nothing pending: frame the caller's bytes where they are and keep only the rest.
    m_Window = bytes;
    DrainWindow(sink);
    m_Begin = 0;
    m_End = 0;
    Reserve(m_Window.size());
    m_Window.copy(m_Buffer.data(), m_Window.size());
    m_End = m_Window.size();
    m_Window = {};
    return !m_Broken;
}

char* MessageAssembler::PrepareReceive(std::size_t capacity) {
    Reserve(capacity);
    return m_Buffer.data() + m_End;
}

bool MessageAssembler::CommitReceive(std::size_t received, std::uint64_t tick, const Sink& sink) {
    if (m_Broken) {
        return false;
    }
    if (received == 0) {
        return true;
    }
    NoteArrival(tick);
    m_End += received;
    return DrainStored(sink);
}

bool MessageAssembler::FlushIfQuiet(std::uint64_t now, std::uint64_t quietMs, const Sink& sink) {
    if (!WaitsForQuiet() || now < m_LastArrival + quietMs) {
        return false;
    }
    // Whatever waits now is handed over whole, as a receiver that does not reassemble would
    // have taken it; an unfinished trailer of a skipped message and a partial "Cmd:" are no
    // message at all.
    m_SkipTrailer = false;
    m_AwaitedPending = 0;
    m_Window = Stored();
    bool emitted = false;
    if (m_Framing == Framing::BareTags || m_Window.starts_with(kCommandMark)) {
        Emit(std::min(m_Window.size(), kMaxMessage), sink);
        emitted = true;
    }
    Consume(m_Window.size());
    m_Window = {};
    m_Begin = 0;
    m_End = 0;
    m_Arrivals.clear();
    return emitted;
}

std::uint64_t MessageAssembler::QuietDeadline(std::uint64_t quietMs) const {
    return WaitsForQuiet() ? m_LastArrival + quietMs : 0;
}

void MessageAssembler::NoteArrival(std::uint64_t tick) {
    m_LastArrival = tick;
    m_Arrivals.push_back({m_StreamPos + Pending(), tick});
}

bool MessageAssembler::DrainStored(const Sink& sink) {
    if (Pending() < m_AwaitedPending) {
        return true;
    }
    m_AwaitedPending = 0;
    m_Window = Stored();
    DrainWindow(sink);
    m_Begin = m_End - m_Window.size();
    // A short rest goes back to the front at once: the next receive lands in bytes that are
    // still in the cache.
    if (Pending() <= kCheapMove && m_Begin > 0) {
        std::memmove(m_Buffer.data(), m_Buffer.data() + m_Begin, Pending());
        m_End -= m_Begin;
        m_Begin = 0;
    }
    m_Window = {};
    return !m_Broken;
}

void MessageAssembler::DrainWindow(const Sink& sink) {
    while (!m_Broken && DrainOne(sink)) {
    }
    while (m_Arrivals.size() > 1 && m_Arrivals[1].position <= m_StreamPos) {
        m_Arrivals.pop_front();
    }
}

void MessageAssembler::Reserve(std::size_t size) {
    if (m_Buffer.size() - m_End >= size) {
        return;
    }
    if (m_Begin > 0) {
        std::memmove(m_Buffer.data(), m_Buffer.data() + m_Begin, m_End - m_Begin);
        m_End -= m_Begin;
        m_Begin = 0;
    }
    if (m_Buffer.size() - m_End < size) {
        m_Buffer.resize(std::max(m_End + size, kStorage));
    }
}

bool MessageAssembler::DrainOne(const Sink& sink) {
    if (m_Framing == Framing::BareTags) {
        // No framing to go by: only the size limit hands something over before the quiet time.
        if (m_Window.size() < kMaxMessage) {
            return false;
        }
        Emit(kMaxMessage, sink);
        Consume(kMaxMessage);
        return true;
    }
    if (m_SkipPayload > 0 || m_SkipTrailer) {
        return SkipOversize();
    }
    if (m_Window.empty()) {
        return false;
    }
    if (!m_Window.starts_with(kCommandMark)) {
        // Bytes that belong to no message; a "Cmd:" may be arriving at the end.
        const std::size_t next = m_Window.find(kCommandMark);
        const std::size_t junk =
            next != std::string_view::npos ? next : m_Window.size() - PartialMarkAtEnd(m_Window);
        if (junk > 0) {
            platform::LogWarning(
                "net", std::to_string(junk) + " received bytes outside any message dropped");
        }
        Consume(junk);
        return next != std::string_view::npos;
    }
    return DrainCommand(sink);
}

bool MessageAssembler::DrainCommand(const Sink& sink) {
    const MessageFrame frame = FrameMessage(m_Window);
    if (frame.complete) {
        if (frame.end > kMaxMessage) {
            LogCut(frame.end);
        }
        Emit(std::min(frame.end, kMaxMessage), sink);
        Consume(frame.end);
        return true;
    }
    if (frame.kind == MessageFrame::Kind::Binary) {
        if (frame.payloadSize > kMaxPayload) {
            m_Broken = true;
            return false;
        }
        const std::uint64_t length = frame.payloadStart + frame.payloadSize;
        if (length <= kMaxMessage || m_Window.size() < kMaxMessage) {
            // The payload is still arriving, and its end is known: nothing changes before the
            // message is whole or has reached the size limit.
            m_AwaitedPending =
                static_cast<std::size_t>(std::min<std::uint64_t>(length, kMaxMessage));
            return false;
        }
        // Too long for one message: the head goes to the dispatcher, the rest is skipped
        // without ever being searched for a "Cmd:".
        LogCut(length);
        Emit(kMaxMessage, sink);
        Consume(kMaxMessage);
        m_SkipPayload = length - kMaxMessage;
        m_SkipTrailer = true;
        return true;
    }
    // No end yet. A server that leaves the trailer off is recognised by its next message.
    const std::size_t next = m_Window.find(kCommandMark, kCommandMark.size());
    if (next != std::string_view::npos) {
        if (next > kMaxMessage) {
            LogCut(next);
        }
        Emit(std::min(next, kMaxMessage), sink);
        Consume(next);
        return true;
    }
    if (m_Window.size() >= kMaxMessage) {
        platform::LogWarning("net", "a message without an end passed " +
                                        std::to_string(kMaxMessage) +
                                        " bytes; only its first bytes are dispatched");
        Emit(kMaxMessage, sink);
        Consume(kMaxMessage);
        return true;
    }
    return false;
}

bool MessageAssembler::SkipOversize() {
    if (m_SkipPayload > 0) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(m_SkipPayload, m_Window.size()));
        Consume(n);
        m_SkipPayload -= n;
        if (m_SkipPayload > 0) {
            return false;
        }
    }
    const std::string_view next = m_Window.substr(0, kBinaryTrailer.size());
    if (next == kBinaryTrailer) {
        Consume(next.size());
    } else if (kBinaryTrailer.starts_with(next)) {
        return false;  // the trailer may still be arriving
    }
    m_SkipTrailer = false;
    return true;
}

void MessageAssembler::Emit(std::size_t length, const Sink& sink) {
    std::uint64_t tick = m_LastArrival;
    for (auto it = m_Arrivals.rbegin(); it != m_Arrivals.rend(); ++it) {
        if (it->position <= m_StreamPos) {
            tick = it->tick;
            break;
        }
    }
    sink(m_Window.substr(0, length), tick);
}

void MessageAssembler::Consume(std::size_t length) {
    m_Window.remove_prefix(length);
    m_StreamPos += length;
}

bool MessageAssembler::WaitsForQuiet() const {
    const std::string_view pending = Stored();
    if (pending.empty()) {
        return false;
    }
    if (m_Framing == Framing::BareTags) {
        return BareTagsReady();
    }
    if (m_SkipTrailer || !pending.starts_with(kCommandMark)) {
        return true;
    }
    if (pending.size() < m_AwaitedPending) {
        return false;  // a binary payload still arriving, as framing it again would tell
    }
    const MessageFrame frame = FrameMessage(pending);
    // A binary payload still arriving has a known end: it is waited for, however slow.
    return !(frame.kind == MessageFrame::Kind::Binary &&
             pending.size() < frame.payloadStart + frame.payloadSize);
}

bool MessageAssembler::BareTagsReady() const {
    const std::string_view pending = Stored();
    const std::size_t port = pending.find(kPortTag);
    if (port == std::string_view::npos) {
        return true;
    }
    const std::size_t share = pending.find(kShareFolderTag, port);
    return share != std::string_view::npos &&
           pending.find("]]", share + kShareFolderTag.size()) != std::string_view::npos;
}

}  // namespace velmora::net
