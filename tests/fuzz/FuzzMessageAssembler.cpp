// The message assembler against the network: the input describes well-formed server messages,
// text and binary, and the lengths of the receives the network cuts their bytes into. Whatever
// the cuts, the messages handed over must be those sent (the first kMaxMessage bytes of a longer
// one), each stamped with the tick of the receive that brought its first byte, and nothing may
// stay pending.
//
// Input: one byte with the number of messages (low four bits, plus one) and whether to receive
// in place (top bit); then each message; then one byte per receive giving its length. Bytes the
// receives do not cover arrive in one last receive.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "net/CommandText.h"
#include "net/MessageAssembler.h"

namespace {

using velmora::net::MessageAssembler;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : m_Rest(reinterpret_cast<const char*>(data), size) {}

    std::uint8_t Byte() {
        if (m_Rest.empty()) {
            return 0;
        }
        const auto b = static_cast<std::uint8_t>(m_Rest.front());
        m_Rest.remove_prefix(1);
        return b;
    }
    std::string_view Bytes(std::size_t n) {
        const std::string_view taken = m_Rest.substr(0, n);
        m_Rest.remove_prefix(taken.size());
        return taken;
    }
    bool Empty() const { return m_Rest.empty(); }

private:
    std::string_view m_Rest;
};

// A text a server may put in a command. Without "*" the message's own "*E" is the first one;
// without "Cmd:" a message cut before its end cannot look like one that lost its trailer.
std::string Text(Input& in, std::size_t maxLength) {
    std::string text(in.Bytes(in.Byte() % (maxLength + 1)));
    for (char& c : text) {
        if (c == '*') {
            c = '+';
        }
    }
    for (std::size_t at = text.find("Cmd:"); at != std::string::npos; at = text.find("Cmd:", at)) {
        text[at + 3] = ';';
    }
    return text;
}

std::string Payload(Input& in, std::uint8_t kind) {
    std::size_t size = in.Byte();
    if ((kind & 0x40) != 0) {
        size = size << 8 | in.Byte();  // up to 64 KiB: longer than one message may be
    }
    static constexpr std::string_view kPatterns[] = {
        std::string_view("Cmd:131: *E-EB"), std::string_view("\0-EB*E", 6), "[Size:000000001] *E"};
    // Bytes of the input, as far as they go and at most 255, then a pattern, so that a long
    // payload leaves input for the messages and receives after it.
    std::string payload(in.Bytes(std::min<std::size_t>(size, 255)));
    const std::string_view pattern = kPatterns[(kind >> 4) % 3];
    // The pattern repeated by doubling: long payloads are cheap to make.
    std::string fill(pattern);
    while (payload.size() + fill.size() < size) {
        fill += fill;
    }
    payload.append(fill, 0, size - std::min(size, payload.size()));
    return payload;
}

std::string Message(Input& in) {
    const std::uint8_t kind = in.Byte();
    const int number = (in.Byte() * 4 + (kind & 3)) % 1000;
    if ((kind & 0x80) != 0) {
        const std::string text = Text(in, 40);
        return velmora::net::ComposeBinaryCommand(number, text, Payload(in, kind));
    }
    std::string text = Text(in, 200);
    // A text ending in "[Size:...]" would announce a payload.
    if (!text.empty() && text.back() == ']') {
        text += '.';
    }
    return velmora::net::ComposeCommand(number, text);
}

struct Received {
    std::string bytes;
    std::uint64_t tick;
    bool operator==(const Received&) const = default;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const std::uint8_t head = in.Byte();
    const bool inPlace = (head & 0x80) != 0;
    const int count = (head & 0x0F) + 1;
    std::string stream;
    std::vector<std::size_t> starts;
    for (int i = 0; i < count; ++i) {
        starts.push_back(stream.size());
        stream += Message(in);
    }
    std::vector<std::size_t> receives;
    std::size_t covered = 0;
    while (!in.Empty() && covered < stream.size()) {
        const std::uint8_t b = in.Byte();
        const std::size_t length = b < 128 ? b + 1u : (b - 127u) * 512u;
        receives.push_back(std::min(length, stream.size() - covered));
        covered += receives.back();
    }
    if (covered < stream.size()) {
        receives.push_back(stream.size() - covered);
    }

    std::vector<Received> expected;
    std::size_t receive = 0;
    std::size_t receiveEnd = receives.empty() ? 0 : receives[0];
    for (std::size_t i = 0; i < starts.size(); ++i) {
        while (starts[i] >= receiveEnd) {
            receiveEnd += receives[++receive];
        }
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : stream.size();
        expected.push_back(
            {stream.substr(starts[i], std::min(end - starts[i], MessageAssembler::kMaxMessage)),
             receive + 1});
    }

    std::vector<Received> got;
    const MessageAssembler::Sink sink = [&got](std::string_view message, std::uint64_t tick) {
        got.push_back({std::string(message), tick});
    };
    // One assembler for the whole run, emptied for each input as for each new connection: its
    // storage is kept, as it is on a reconnect.
    static MessageAssembler assembler;
    assembler.Reset(MessageAssembler::Framing::Commands);
    std::size_t at = 0;
    for (std::size_t r = 0; r < receives.size(); ++r) {
        const std::string_view bytes = std::string_view(stream).substr(at, receives[r]);
        at += receives[r];
        bool ok = false;
        if (inPlace) {
            char* room = assembler.PrepareReceive(bytes.size());
            bytes.copy(room, bytes.size());
            ok = assembler.CommitReceive(bytes.size(), r + 1, sink);
        } else {
            ok = assembler.Feed(bytes, r + 1, sink);
        }
        if (!ok) {
            std::abort();
        }
    }
    if (got != expected || assembler.Pending() != 0 || assembler.Broken()) {
        std::abort();
    }
    return 0;
}
