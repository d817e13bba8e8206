/*
 * Test channel that records every sent payload in order, with its link state and send result set
 * directly by the test.
 */
#pragma once

#include <string>
#include <vector>

#include "net/CommandChannel.h"

namespace velmora::test {

// A channel that keeps what it is asked to send.
class RecordingChannel : public net::CommandChannel {
public:
    net::LinkState state = net::LinkState::Connected;
    bool sendSucceeds = true;
    std::vector<std::string> sent;

    net::LinkState State() const override { return state; }
    // Refuses without recording while state is not Connected; otherwise Transmit records the
    // payload.
    bool SendText(std::string_view bytes) override {
        if (state != net::LinkState::Connected) {
            return false;
        }
        return Transmit(bytes);
    }
    bool Transmit(std::string_view bytes) override {
        sent.emplace_back(bytes);
        return sendSucceeds;
    }
};

}  // namespace velmora::test
