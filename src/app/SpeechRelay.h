#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

namespace net {
class CommandChannel;
}

// Relays what an outside speech recogniser writes into its text file to the server as
// "st(%s)et" (command 167): each new text once. With the filter on, only texts holding the
// station's name count, and the name first opens a five-second window in which the next such
// text is sent.
class SpeechRelay {
public:
    static constexpr std::uint64_t kPollMs = 500;
    static constexpr std::uint64_t kFilterWindowMs = 5000;

    explicit SpeechRelay(std::string nativeFilePath);

    // One timer pass: reads the file at most every 500 ms and sends what is due. Returns the
    // text sent, if any.
    std::optional<std::string> Poll(net::CommandChannel& channel, bool filterOn,
                                    const std::string& farName);

    // The file's text when it holds 1 to 499 bytes (up to its first 0 byte); nothing otherwise.
    static std::optional<std::string> ReadSpeechFile(const std::string& nativePath);

private:
    std::string m_Path;
    std::string m_LastSpeech;
    std::uint64_t m_SpeechTick;
    std::uint64_t m_FilterTick = 0;
};

}  // namespace velmora
