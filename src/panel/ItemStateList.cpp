#include "panel/ItemStateList.h"

namespace velmora::panel {

void ItemStateList::Merge(const ItemState& state) {
    const auto [it, inserted] = index_.try_emplace(state.name, states_.size());
    if (inserted) {
        try {
            states_.push_back(state);
        } catch (...) {
            index_.erase(it);  // the index must never point past the list
            throw;
        }
        return;
    }
    ItemState& held = states_[it->second];
    held.x = state.x;
    held.y = state.y;
    held.extra = state.extra;
    held.text = state.text;
    held.name = state.name;
}

void ItemStateList::Merge(const std::vector<ItemState>& states) {
    for (const ItemState& state : states) {
        Merge(state);
    }
}

void ItemStateList::SetX(const std::string& name, float x) {
    const auto it = index_.find(name);
    if (it != index_.end()) {
        states_[it->second].x = x;
    }
}

const ItemState* ItemStateList::Find(const std::string& name) const {
    const auto it = index_.find(name);
    return it == index_.end() ? nullptr : &states_[it->second];
}

void ItemStateList::Clear() {
    states_.clear();
    index_.clear();
}

}  // namespace velmora::panel
