/*
 * Watches a text file written by an outside speech recogniser and forwards each new text to the
 * server through the command channel. Poll is the only path. It limits reads with m_SpeechTick,
 * skips text equal to m_LastSpeech, then applies the optional name filter with m_FilterTick before
 * sending.
 */
#include "app/SpeechRelay.h"

#include <fstream>

#include "net/CommandNumbers.h"
#include "net/CommandText.h"
#include "net/WireTexts.h"
#include "platform/Tick.h"

namespace velmora {

SpeechRelay::SpeechRelay(std::string nativeFilePath)
    : m_Path(std::move(nativeFilePath)), m_SpeechTick(platform::TickMs()) {}

std::optional<std::string> SpeechRelay::ReadSpeechFile(const std::string& nativePath) {
    std::ifstream file(nativePath, std::ios::binary | std::ios::ate);
    if (!file) {
        return std::nullopt;
    }
    const std::streamoff size = file.tellg();
    if (size < 1 || size > 499) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    file.seekg(0);
    if (!file.read(text.data(), size)) {
        return std::nullopt;
    }
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

std::optional<std::string> SpeechRelay::Poll(net::CommandChannel& channel, bool filterOn,
                                             const std::string& farName) {
    const std::uint64_t now = platform::TickMs();
    if (now - m_SpeechTick <= kPollMs) {
        return std::nullopt;
    }
    m_SpeechTick = now;
    const std::optional<std::string> text = ReadSpeechFile(m_Path);
    if (!text || *text == m_LastSpeech) {
        return std::nullopt;
    }
    // The text is recorded before the filter, so a text the filter held back is never sent later,
    // even with the filter off.
    m_LastSpeech = *text;
    if (filterOn) {
        if (text->find(farName) == std::string::npos) {
            return std::nullopt;
        }
        // m_FilterTick starts at 0, so the first name-holding text opens a window. If the name
        // opens it at 10000 ms, new name-holding texts at 12000 and 14000 are both sent, because
        // the window is not reset on sending; one at 16000 opens a new window.
        if (now - m_FilterTick >= kFilterWindowMs) {
            m_FilterTick = now;  // the name opens the window; nothing is sent for it
            return std::nullopt;
        }
    }
    net::SendCommand(channel, net::cmd::kSpeechText, net::wire::SpeechText(*text));
    return text;
}

}  // namespace velmora
