#include "app/SpeechRelay.h"

#include <fstream>

#include "net/CommandNumbers.h"
#include "net/CommandText.h"
#include "net/Tick.h"

namespace velmora {

SpeechRelay::SpeechRelay(std::string nativeFilePath)
    : path_(std::move(nativeFilePath)), speechTick_(TickMs()) {}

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
    const std::uint64_t now = TickMs();
    if (now - speechTick_ <= kPollMs) {
        return std::nullopt;
    }
    speechTick_ = now;
    const std::optional<std::string> text = ReadSpeechFile(path_);
    if (!text || *text == lastSpeech_) {
        return std::nullopt;
    }
    lastSpeech_ = *text;
    if (filterOn) {
        if (text->find(farName) == std::string::npos) {
            return std::nullopt;
        }
        if (now - filterTick_ >= kFilterWindowMs) {
            filterTick_ = now;  // the name opens the window; nothing is sent for it
            return std::nullopt;
        }
    }
    net::SendCommand(channel, net::cmd::kSpeechText, "st(" + *text + ")et");
    return text;
}

}  // namespace velmora
