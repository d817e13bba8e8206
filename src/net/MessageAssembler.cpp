#include "net/MessageAssembler.h"

#include <algorithm>
#include <cstring>

#include "net/MessageFrame.h"

namespace velmora::net {
namespace {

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
    framing_ = framing;
    begin_ = 0;
    end_ = 0;
    window_ = {};
    streamPos_ = 0;
    arrivals_.clear();
    lastArrival_ = 0;
    skipPayload_ = 0;
    skipTrailer_ = false;
    broken_ = false;
    awaitedPending_ = 0;
    return dropped;
}

bool MessageAssembler::Feed(std::string_view bytes, std::uint64_t tick, const Sink& sink) {
    if (broken_) {
        return false;
    }
    if (bytes.empty()) {
        return true;
    }
    NoteArrival(tick);
    if (Pending() > 0) {
        Reserve(bytes.size());
        bytes.copy(buffer_.data() + end_, bytes.size());
        end_ += bytes.size();
        return DrainStored(sink);
    }
    // Nothing pending: frame the caller's bytes where they are and keep only the rest.
    window_ = bytes;
    DrainWindow(sink);
    begin_ = 0;
    end_ = 0;
    Reserve(window_.size());
    window_.copy(buffer_.data(), window_.size());
    end_ = window_.size();
    window_ = {};
    return !broken_;
}

char* MessageAssembler::PrepareReceive(std::size_t capacity) {
    Reserve(capacity);
    return buffer_.data() + end_;
}

bool MessageAssembler::CommitReceive(std::size_t received, std::uint64_t tick, const Sink& sink) {
    if (broken_) {
        return false;
    }
    if (received == 0) {
        return true;
    }
    NoteArrival(tick);
    end_ += received;
    return DrainStored(sink);
}

bool MessageAssembler::FlushIfQuiet(std::uint64_t now, std::uint64_t quietMs, const Sink& sink) {
    if (!WaitsForQuiet() || now < lastArrival_ + quietMs) {
        return false;
    }
    // Whatever waits now is handed over whole, as a receiver that does not reassemble would
    // have taken it; an unfinished trailer of a skipped message and a partial "Cmd:" are no
    // message at all.
    skipTrailer_ = false;
    awaitedPending_ = 0;
    window_ = Stored();
    bool emitted = false;
    if (framing_ == Framing::BareTags || window_.starts_with(kCommandMark)) {
        Emit(std::min(window_.size(), kMaxMessage), sink);
        emitted = true;
    }
    Consume(window_.size());
    window_ = {};
    begin_ = 0;
    end_ = 0;
    arrivals_.clear();
    return emitted;
}

std::uint64_t MessageAssembler::QuietDeadline(std::uint64_t quietMs) const {
    return WaitsForQuiet() ? lastArrival_ + quietMs : 0;
}

void MessageAssembler::NoteArrival(std::uint64_t tick) {
    lastArrival_ = tick;
    arrivals_.push_back({streamPos_ + Pending(), tick});
}

bool MessageAssembler::DrainStored(const Sink& sink) {
    if (Pending() < awaitedPending_) {
        return true;
    }
    awaitedPending_ = 0;
    window_ = Stored();
    DrainWindow(sink);
    begin_ = end_ - window_.size();
    // A short rest goes back to the front at once: the next receive lands in bytes that are
    // still in the cache.
    if (Pending() <= kCheapMove && begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, Pending());
        end_ -= begin_;
        begin_ = 0;
    }
    window_ = {};
    return !broken_;
}

void MessageAssembler::DrainWindow(const Sink& sink) {
    while (!broken_ && DrainOne(sink)) {
    }
    while (arrivals_.size() > 1 && arrivals_[1].position <= streamPos_) {
        arrivals_.pop_front();
    }
}

void MessageAssembler::Reserve(std::size_t size) {
    if (buffer_.size() - end_ >= size) {
        return;
    }
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (buffer_.size() - end_ < size) {
        buffer_.resize(std::max(end_ + size, kStorage));
    }
}

bool MessageAssembler::DrainOne(const Sink& sink) {
    if (framing_ == Framing::BareTags) {
        // No framing to go by: only the size limit hands something over before the quiet time.
        if (window_.size() < kMaxMessage) {
            return false;
        }
        Emit(kMaxMessage, sink);
        Consume(kMaxMessage);
        return true;
    }
    if (skipPayload_ > 0 || skipTrailer_) {
        return SkipOversize();
    }
    if (window_.empty()) {
        return false;
    }
    if (!window_.starts_with(kCommandMark)) {
        // Bytes that belong to no message; a "Cmd:" may be arriving at the end.
        const std::size_t next = window_.find(kCommandMark);
        Consume(next != std::string_view::npos ? next : window_.size() - PartialMarkAtEnd(window_));
        return next != std::string_view::npos;
    }
    return DrainCommand(sink);
}

bool MessageAssembler::DrainCommand(const Sink& sink) {
    const MessageFrame frame = FrameMessage(window_);
    if (frame.complete) {
        Emit(std::min(frame.end, kMaxMessage), sink);
        Consume(frame.end);
        return true;
    }
    if (frame.kind == MessageFrame::Kind::Binary) {
        if (frame.payloadSize > kMaxPayload) {
            broken_ = true;
            return false;
        }
        const std::uint64_t length = frame.payloadStart + frame.payloadSize;
        if (length <= kMaxMessage || window_.size() < kMaxMessage) {
            // The payload is still arriving, and its end is known: nothing changes before the
            // message is whole or has reached the size limit.
            awaitedPending_ =
                static_cast<std::size_t>(std::min<std::uint64_t>(length, kMaxMessage));
            return false;
        }
        // Too long for one message: the head goes to the dispatcher, the rest is skipped
        // without ever being searched for a "Cmd:".
        Emit(kMaxMessage, sink);
        Consume(kMaxMessage);
        skipPayload_ = length - kMaxMessage;
        skipTrailer_ = true;
        return true;
    }
    // No end yet. A server that leaves the trailer off is recognised by its next message.
    const std::size_t next = window_.find(kCommandMark, kCommandMark.size());
    if (next != std::string_view::npos) {
        Emit(std::min(next, kMaxMessage), sink);
        Consume(next);
        return true;
    }
    if (window_.size() >= kMaxMessage) {
        Emit(kMaxMessage, sink);
        Consume(kMaxMessage);
        return true;
    }
    return false;
}

bool MessageAssembler::SkipOversize() {
    if (skipPayload_ > 0) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(skipPayload_, window_.size()));
        Consume(n);
        skipPayload_ -= n;
        if (skipPayload_ > 0) {
            return false;
        }
    }
    const std::string_view next = window_.substr(0, kBinaryTrailer.size());
    if (next == kBinaryTrailer) {
        Consume(next.size());
    } else if (kBinaryTrailer.starts_with(next)) {
        return false;  // the trailer may still be arriving
    }
    skipTrailer_ = false;
    return true;
}

void MessageAssembler::Emit(std::size_t length, const Sink& sink) {
    std::uint64_t tick = lastArrival_;
    for (auto it = arrivals_.rbegin(); it != arrivals_.rend(); ++it) {
        if (it->position <= streamPos_) {
            tick = it->tick;
            break;
        }
    }
    sink(window_.substr(0, length), tick);
}

void MessageAssembler::Consume(std::size_t length) {
    window_.remove_prefix(length);
    streamPos_ += length;
}

bool MessageAssembler::WaitsForQuiet() const {
    const std::string_view pending = Stored();
    if (pending.empty()) {
        return false;
    }
    if (framing_ == Framing::BareTags) {
        return BareTagsReady();
    }
    if (skipTrailer_ || !pending.starts_with(kCommandMark)) {
        return true;
    }
    if (pending.size() < awaitedPending_) {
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
