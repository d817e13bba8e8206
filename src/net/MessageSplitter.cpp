/*
 * Cuts the panel's byte stream into commands, keep-alives and garbage. Next looks at the front of
 * the buffer. A "Cmd:" goes to TakeCommand, which frames it with FrameMessage and removes it only
 * once it is complete. A lone 'e' or 'k' is a keep-alive, and anything else up to the next "Cmd:"
 * is handed out as garbage.
 */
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
    while (!m_Broken && !m_Buffer.empty()) {
        if (m_Buffer.starts_with(kCommandMark)) {
            return TakeCommand(out);
        }
        if (IsKeepAlive(m_Buffer[0])) {
            out = IncomingMessage{};
            out.kind = IncomingMessage::Kind::KeepAlive;
            out.text.assign(1, m_Buffer[0]);
            m_Buffer.erase(0, 1);
            return true;
        }
        // A "Cmd:" may still be arriving at the end.
        const std::size_t next = m_Buffer.find(kCommandMark);
        if (next == std::string::npos) {
            // Only the start of a mark so far, such as "Cm": more bytes are awaited instead of
            // calling it garbage.
            if (kCommandMark.starts_with(m_Buffer)) {
                return false;
            }
            std::size_t keep = 0;
            // A trailing partial mark is kept only when other bytes precede it, so the call always
            // hands something out: "xyCm" gives garbage "xy" and keeps "Cm".
            for (std::size_t n = kCommandMark.size() - 1; n > 0; --n) {
                if (m_Buffer.size() > n && m_Buffer.ends_with(kCommandMark.substr(0, n))) {
                    keep = n;
                    break;
                }
            }
            TakeGarbage(out, m_Buffer.size() - keep);
            return true;
        }
        TakeGarbage(out, next);
        return true;
    }
    return false;
}

bool MessageSplitter::TakeCommand(IncomingMessage& out) {
    // Below eight bytes there is not even a whole "Cmd:NNN:" to frame.
    if (m_Buffer.size() < kPrefix) {
        return false;
    }
    const MessageFrame frame = FrameMessage(m_Buffer);
    if (frame.kind == MessageFrame::Kind::Binary && frame.payloadSize > kMaxPayload) {
        m_Broken = true;
        return false;
    }
    if (!frame.complete) {
        // A text or not yet framed command that runs past kMaxText without an end is flushed whole
        // as garbage; an incomplete binary one keeps waiting, its size already checked against
        // kMaxPayload.
        if (frame.kind != MessageFrame::Kind::Binary && m_Buffer.size() > kMaxText) {
            TakeGarbage(out, m_Buffer.size());
            return true;
        }
        return false;
    }
    IncomingMessage message;
    message.number = AtoiField(std::string_view(m_Buffer).substr(kCommandMark.size()), 3);
    if (frame.kind == MessageFrame::Kind::Binary) {
        // The text stands between "Cmd:NNN:" and the size field, less the blank before it.
        const std::size_t star = frame.payloadStart - 2;
        // The size field starts 17 bytes before the "*E"; text exists only when the field starts
        // after the eight-byte prefix.
        const std::size_t field = star - kSizeField;
        std::string_view text;
        if (field > kPrefix) {
            text = std::string_view(m_Buffer).substr(kPrefix, field - kPrefix);
        }
        if (text.ends_with(' ')) {
            text.remove_suffix(1);
        }
        message.binary = true;
        message.text = std::string(text);
        message.payload = m_Buffer.substr(frame.payloadStart, frame.payloadSize);
        message.trailerOk = frame.trailer;
    } else {
        const std::size_t textEnd = frame.end - kTextTrailer.size();
        message.text =
            textEnd > kPrefix ? m_Buffer.substr(kPrefix, textEnd - kPrefix) : std::string();
    }
    m_Buffer.erase(0, frame.end);
    out = std::move(message);
    return true;
}

void MessageSplitter::TakeGarbage(IncomingMessage& out, std::size_t length) {
    out = IncomingMessage{};
    out.kind = IncomingMessage::Kind::Garbage;
    out.text = m_Buffer.substr(0, length);
    m_Buffer.erase(0, length);
}

}  // namespace velmora::net
