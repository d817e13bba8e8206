#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmora::net {

// How the message at the start of a byte stream is framed, as far as the bytes present tell.
// The one framing rule of the protocol, shared by the panel's receiver and the simulator:
// - nothing is decided until the first "*E" after "Cmd:" has arrived;
// - the message is binary when "[Size:" + nine digits + "] " stand directly before that "*E":
//   it ends after the announced payload, and the next four bytes are its trailer only when they
//   are a NUL and "-EB" (otherwise the next message starts there);
// - any other message is text and ends after its first " *E-EB".
struct MessageFrame {
    enum class Kind {
        Unknown,  // no "*E" after "Cmd:" yet
        Text,
        Binary,
    };
    Kind kind = Kind::Unknown;
    // Binary: where the payload starts (just after the "*E") and its announced size.
    std::size_t payloadStart = 0;
    std::uint64_t payloadSize = 0;
    // The end is in the bytes: `end` is one past the message's last byte, trailer included.
    bool complete = false;
    std::size_t end = 0;
    bool trailer = false;  // Binary and complete: the NUL + "-EB" trailer was there
};

inline constexpr std::string_view kCommandMark = "Cmd:";
inline constexpr std::string_view kTextTrailer = " *E-EB";
inline constexpr std::string_view kBinaryTrailer = std::string_view("\0-EB", 4);

// `bytes` starts with "Cmd:". A binary message whose payload has arrived but whose next bytes
// are still a strict prefix of the trailer is not complete yet: only more bytes tell.
MessageFrame FrameMessage(std::string_view bytes);

}  // namespace velmora::net
