/*
 * Cuts the bytes held in buffer_ into messages, one per call to Next, each taken from the front of
 * the buffer. A message is a command starting with "Cmd:", a single keep-alive character, or a run
 * of garbage bytes that lies before the next "Cmd:". A command either ends at " *E-EB" as text, or
 * carries a " [Size:NNNNNNNNN] " field before "*E", followed by that many payload bytes and a
 * 4-byte tail. Next returns false while more bytes are needed. Once broken_ is set by an oversized
 * payload size, Next yields nothing more.
 */
#include "sim/MessageSplitter.h"

#include "net/TagText.h"

namespace velmora::sim {
namespace {

constexpr std::string_view kCmd = "Cmd:";
constexpr std::string_view kTextEnd = " *E-EB";
constexpr std::string_view kSizeOpen = " [Size:";
// The length is given explicitly because the tail begins with a NUL byte, which would end a view
// built from a plain C string.
constexpr std::string_view kBinaryTail = std::string_view("\0-EB", 4);
// " [Size:" + nine digits + "] " directly before "*E".
constexpr std::size_t kSizeField = kSizeOpen.size() + 9 + 2;
// "Cmd:NNN:"
constexpr std::size_t kPrefix = kCmd.size() + 4;

bool IsKeepAlive(char c) {
    return c == 'e' || c == 'k';
}

bool AllDigits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace

bool MessageSplitter::Next(IncomingMessage& out) {
    while (!broken_ && !buffer_.empty()) {
        if (buffer_.starts_with(kCmd)) {
            return TakeCommand(out);
        }
        // A keep-alive is only recognised as the first byte of the buffer; anywhere else it is
        // part of garbage.
        if (IsKeepAlive(buffer_[0])) {
            out = IncomingMessage{};
            out.kind = IncomingMessage::Kind::KeepAlive;
            out.text.assign(1, buffer_[0]);
            buffer_.erase(0, 1);
            return true;
        }
        // A "Cmd:" may still be arriving at the end.
        const std::size_t next = buffer_.find(kCmd);
        if (next == std::string::npos) {
            // If the buffer so far is a prefix such as "Cm", it may still become a command, so the
            // function waits.
            if (std::string_view(kCmd).starts_with(buffer_)) {
                return false;
            }
            std::size_t keep = 0;
            // This keeps the longest partial "Cmd:" at the end. For "xyzCm", keep = 2, "xyz" goes
            // out as garbage and "Cm" stays. Because of `size() > n`, at least one byte is always
            // taken.
            for (std::size_t n = kCmd.size() - 1; n > 0; --n) {
                if (buffer_.size() > n && buffer_.ends_with(kCmd.substr(0, n))) {
                    keep = n;
                    break;
                }
            }
            TakeGarbage(out, buffer_.size() - keep);
            return true;
        }
        // Everything before the next "Cmd:" is garbage: for "junkCmd:..." the garbage text is
        // "junk".
        TakeGarbage(out, next);
        return true;
    }
    return false;
}

bool MessageSplitter::TakeCommand(IncomingMessage& out) {
    // Nothing is decided until the whole 8-byte prefix has arrived.
    if (buffer_.size() < kPrefix) {
        return false;
    }
    // The first "*E" after the prefix decides how the command is read, whether it is text or
    // binary.
    const std::size_t star = buffer_.find("*E", kPrefix);
    if (star == std::string::npos) {
        // With no end mark and more than kMaxText bytes, the whole buffer is emitted as garbage so
        // that it cannot keep growing.
        if (buffer_.size() > kMaxText) {
            TakeGarbage(out, buffer_.size());
            return true;
        }
        return false;
    }
    IncomingMessage message;
    message.number = net::AtoiField(std::string_view(buffer_).substr(kCmd.size()), 3);

    const std::string_view before = std::string_view(buffer_).substr(0, star);
    // This is a binary message only if the 18 bytes before "*E" are exactly " [Size:", nine digits
    // and "] ". An example is "Cmd:042:hi [Size:000000005] *E", followed by 5 payload bytes and
    // then the NUL-led tail.
    if (star >= kPrefix + kSizeField && before.substr(star - kSizeField).starts_with(kSizeOpen) &&
        AllDigits(before.substr(star - kSizeField + kSizeOpen.size(), 9)) &&
        before.substr(star - 2) == "] ") {
        const std::size_t size = static_cast<std::size_t>(
            net::AtoiField(before.substr(star - kSizeField + kSizeOpen.size()), 9));
        if (size > kMaxPayload) {
            // Once broken_ is set, Next stops for good, and the bytes are left in the buffer.
            broken_ = true;
            return false;
        }
        const std::size_t payloadStart = star + 2;
        // For size 5 with "*E" at 27, the payload is 29..33, the tail is 34..37 and end is 38.
        const std::size_t end = payloadStart + size + kBinaryTail.size();
        if (buffer_.size() < end) {
            return false;
        }
        message.binary = true;
        // The text lies between the prefix and the size field; the size field itself is not
        // included.
        message.text = buffer_.substr(kPrefix, star - kSizeField - kPrefix);
        message.payload = buffer_.substr(payloadStart, size);
        // The message is delivered and its 4 tail bytes are removed whether or not the tail
        // matched; trailerOk only records the result.
        message.trailerOk = std::string_view(buffer_).substr(payloadStart + size, 4) == kBinaryTail;
        buffer_.erase(0, end);
        out = std::move(message);
        return true;
    }

    const std::size_t end = buffer_.find(kTextEnd, kPrefix);
    if (end == std::string::npos) {
        if (buffer_.size() > kMaxText) {
            TakeGarbage(out, buffer_.size());
            return true;
        }
        return false;
    }
    // "Cmd:042: *E-EB" gives end == kPrefix, which yields empty text.
    message.text = end > kPrefix ? buffer_.substr(kPrefix, end - kPrefix) : std::string();
    buffer_.erase(0, end + kTextEnd.size());
    out = std::move(message);
    return true;
}

// Resets `out` so that no field from an earlier message survives, then moves `length` bytes from
// the buffer into its text.
void MessageSplitter::TakeGarbage(IncomingMessage& out, std::size_t length) {
    out = IncomingMessage{};
    out.kind = IncomingMessage::Kind::Garbage;
    out.text = buffer_.substr(0, length);
    buffer_.erase(0, length);
}

}  // namespace velmora::sim
