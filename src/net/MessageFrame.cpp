/*
 * Decides how the message at the front of a byte stream is framed. FrameMessage finds the first
 * "*E" after the command mark and asks BinarySize whether a size field stands right before it. It
 * then frames the message as binary, ending after the announced payload and an optional trailer,
 * or as text, ending after the first text trailer.
 */
#include "net/MessageFrame.h"

namespace velmora::net {
namespace {

constexpr std::string_view kSizeOpen = "[Size:";
constexpr std::size_t kSizeDigits = 9;
// "[Size:" + nine digits + "] " directly before the "*E".
constexpr std::size_t kSizeField = kSizeOpen.size() + kSizeDigits + 2;

// The announced size when `head` (the bytes before the first "*E") ends in the size field.
bool BinarySize(std::string_view head, std::uint64_t& size) {
    // The head must hold "Cmd:" and the whole 17-byte field, so the field never overlaps the
    // command mark.
    if (head.size() < kCommandMark.size() + kSizeField) {
        return false;
    }
    const std::string_view field = head.substr(head.size() - kSizeField);
    if (!field.starts_with(kSizeOpen) || !field.ends_with("] ")) {
        return false;
    }
    std::uint64_t value = 0;
    // Exactly nine digits are read and any non-digit rejects the field; the largest, 999999999,
    // fits easily in 64 bits.
    for (const char c : field.substr(kSizeOpen.size(), kSizeDigits)) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    size = value;
    return true;
}

}  // namespace

MessageFrame FrameMessage(std::string_view bytes) {
    MessageFrame frame;
    const std::size_t star = bytes.find("*E", kCommandMark.size());
    if (star == std::string_view::npos) {
        return frame;
    }
    std::uint64_t size = 0;
    if (BinarySize(bytes.substr(0, star), size)) {
        frame.kind = MessageFrame::Kind::Binary;
        frame.payloadStart = star + 2;
        frame.payloadSize = size;
        const std::size_t available = bytes.size() - frame.payloadStart;
        // The payload is not all here: kind and size are already known, but complete stays false.
        if (available < size) {
            return frame;
        }
        const std::size_t payloadEnd = frame.payloadStart + static_cast<std::size_t>(size);
        // Near the end of the bytes this can be shorter than four; a shorter run that matches the
        // trailer's start leaves the frame incomplete.
        const std::string_view after = bytes.substr(payloadEnd, kBinaryTrailer.size());
        if (after == kBinaryTrailer) {
            frame.complete = true;
            frame.trailer = true;
            frame.end = payloadEnd + kBinaryTrailer.size();
        } else if (!kBinaryTrailer.starts_with(after)) {
            // Not a trailer: the next message starts right after the payload.
            frame.complete = true;
            frame.end = payloadEnd;
        }
        return frame;
    }
    frame.kind = MessageFrame::Kind::Text;
    const std::size_t trailer = bytes.find(kTextTrailer, kCommandMark.size());
    if (trailer != std::string_view::npos) {
        frame.complete = true;
        frame.end = trailer + kTextTrailer.size();
    }
    return frame;
}

}  // namespace velmora::net
