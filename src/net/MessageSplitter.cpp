#include "net/MessageSplitter.h"

#include "net/MessageFrame.h"
#include "net/TagText.h"

namespace velmora::net {
namespace {

// "Cmd:NNN:"
constexpr std::size_t kPrefix = kCommandMark.size() + 4;
// "[Size:" + nine digits + "] " before the "*E" of a binary command.
constexpr std::size_t kSizeField = 17;

bool IsKeepAlive(char c) {
    return c == 'e' || c == 'k';
}

}  // namespace

bool MessageSplitter::Next(IncomingMessage& out) {
    while (!broken_ && !buffer_.empty()) {
        if (buffer_.starts_with(kCommandMark)) {
            return TakeCommand(out);
        }
        if (IsKeepAlive(buffer_[0])) {
            out = IncomingMessage{};
            out.kind = IncomingMessage::Kind::KeepAlive;
            out.text.assign(1, buffer_[0]);
            buffer_.erase(0, 1);
            return true;
        }
        // A "Cmd:" may still be arriving at the end.
        const std::size_t next = buffer_.find(kCommandMark);
        if (next == std::string::npos) {
            if (kCommandMark.starts_with(buffer_)) {
                return false;
            }
            std::size_t keep = 0;
            for (std::size_t n = kCommandMark.size() - 1; n > 0; --n) {
                if (buffer_.size() > n && buffer_.ends_with(kCommandMark.substr(0, n))) {
                    keep = n;
                    break;
                }
            }
            TakeGarbage(out, buffer_.size() - keep);
            return true;
        }
        TakeGarbage(out, next);
        return true;
    }
    return false;
}

bool MessageSplitter::TakeCommand(IncomingMessage& out) {
    if (buffer_.size() < kPrefix) {
        return false;
    }
    const MessageFrame frame = FrameMessage(buffer_);
    if (frame.kind == MessageFrame::Kind::Binary && frame.payloadSize > kMaxPayload) {
        broken_ = true;
        return false;
    }
    if (!frame.complete) {
        if (frame.kind != MessageFrame::Kind::Binary && buffer_.size() > kMaxText) {
            TakeGarbage(out, buffer_.size());
            return true;
        }
        return false;
    }
    IncomingMessage message;
    message.number = AtoiField(std::string_view(buffer_).substr(kCommandMark.size()), 3);
    if (frame.kind == MessageFrame::Kind::Binary) {
        // The text stands between "Cmd:NNN:" and the size field, less the blank before it.
        const std::size_t star = frame.payloadStart - 2;
        const std::size_t field = star - kSizeField;
        std::string_view text;
        if (field > kPrefix) {
            text = std::string_view(buffer_).substr(kPrefix, field - kPrefix);
        }
        if (text.ends_with(' ')) {
            text.remove_suffix(1);
        }
        message.binary = true;
        message.text = std::string(text);
        message.payload = buffer_.substr(frame.payloadStart, frame.payloadSize);
        message.trailerOk = frame.trailer;
    } else {
        const std::size_t textEnd = frame.end - kTextTrailer.size();
        message.text =
            textEnd > kPrefix ? buffer_.substr(kPrefix, textEnd - kPrefix) : std::string();
    }
    buffer_.erase(0, frame.end);
    out = std::move(message);
    return true;
}

void MessageSplitter::TakeGarbage(IncomingMessage& out, std::size_t length) {
    out = IncomingMessage{};
    out.kind = IncomingMessage::Kind::Garbage;
    out.text = buffer_.substr(0, length);
    buffer_.erase(0, length);
}

}  // namespace velmora::net
