#pragma once

#include <string>
#include <vector>

#include "net/ControlValueRecord.h"
#include "panel/ItemState.h"

namespace velmora::sim {

// An item whose value follows another item's: when the panel sends a value for `source`, the
// simulator echoes it to `follower` as an item state.
struct FollowLink {
    std::string follower;  // the state name of the following item
    std::string source;    // name or label of the item it follows
};

// The demo's reply to a value the panel sends: every item that follows the moved item gets the
// value back as an item state, so a level bar tracks its fader.
class DemoEcho {
public:
    void AddLinks(const std::vector<FollowLink>& links);

    // The states to send for a value record of command 129; empty when nothing follows it.
    std::vector<panel::ItemState> StatesFor(const net::ControlValueRecord& record) const;

private:
    std::vector<FollowLink> m_Links;
};

}  // namespace velmora::sim
