#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::net {

// One thing the panel sent, cut out of the byte stream of a connection.
struct IncomingMessage {
    enum class Kind {
        Command,    // "Cmd:NNN:text *E-EB", or binary with "[Size:" and a payload
        KeepAlive,  // the one-byte keep-alive ("e", or "k" after a port switch)
        Garbage,    // bytes that are neither; kept for the log
    };
    Kind kind = Kind::Command;
    int number = 0;
    std::string text;       // the command text, without framing
    bool binary = false;    // carried a sized payload
    std::string payload;    // the payload of a binary command
    bool trailerOk = true;  // a binary command ended with NUL and "-EB" as it should
};

// The server's side of the stream: splits what a connection receives from the panel into its
// messages and keep-alives, by the same framing rule as the panel's receiver (MessageFrame.h).
// Single "e" or "k" bytes between messages are keep-alives.
class MessageSplitter {
public:
    // Largest payload accepted: beyond it the stream is taken as broken rather than buffered.
    static constexpr std::size_t kMaxPayload = std::size_t{16} << 20;
    // Longest text command waited for; longer runs without an end are garbage.
    static constexpr std::size_t kMaxText = 34000;

    void Feed(std::string_view bytes) { m_Buffer.append(bytes); }

    // Takes the next complete message; false when more bytes are needed (or the stream broke).
    bool Next(IncomingMessage& out);

    // The stream announced a payload beyond kMaxPayload; nothing more is taken from it.
    bool Broken() const { return m_Broken; }
    std::size_t Pending() const { return m_Buffer.size(); }

private:
    bool TakeCommand(IncomingMessage& out);
    void TakeGarbage(IncomingMessage& out, std::size_t length);

    std::string m_Buffer;
    bool m_Broken = false;
};

}  // namespace velmora::net
