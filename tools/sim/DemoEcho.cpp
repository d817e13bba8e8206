#include "sim/DemoEcho.h"

#include <algorithm>
#include <cmath>

namespace velmora::sim {

void DemoEcho::AddLinks(const std::vector<FollowLink>& links) {
    m_Links.insert(m_Links.end(), links.begin(), links.end());
}

std::vector<panel::ItemState> DemoEcho::StatesFor(const net::ControlValueRecord& record) const {
    std::vector<panel::ItemState> states;
    if (!std::isfinite(record.value)) {
        return states;
    }
    for (const FollowLink& link : m_Links) {
        // The record names the item by its label (or its name when it has none) and its name.
        if (link.source != record.name && link.source != record.label) {
            continue;
        }
        panel::ItemState state;
        state.name = link.follower;
        state.x = record.value;
        state.y = record.y;
        state.value = static_cast<std::int32_t>(std::lround(std::clamp(record.value, -1e9f, 1e9f)));
        states.push_back(std::move(state));
    }
    return states;
}

}  // namespace velmora::sim
