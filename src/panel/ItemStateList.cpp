/*
 * Keeps item states as a vector in first-arrival order plus a map from name to position in that
 * vector. Merge either appends a new name or overwrites the held element in place, while SetX and
 * Find reach elements only through the map. The map and the vector must always agree: every stored
 * position is a valid index into m_States. Clear empties both together to keep that true.
 */
#include "panel/ItemStateList.h"

namespace velmora::panel {

void ItemStateList::Merge(const ItemState& state) {
    // try_emplace stores the position the new element will take (the current size) only when the
    // name is new; for a held name it leaves the map alone and returns the existing position.
    const auto [it, inserted] = m_Index.try_emplace(state.name, m_States.size());
    if (inserted) {
        try {
            m_States.push_back(state);
        } catch (...) {
            m_Index.erase(it);  // the index must never point past the list
            throw;
        }
        return;
    }
    ItemState& held = m_States[it->second];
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
    const auto it = m_Index.find(name);
    if (it != m_Index.end()) {
        m_States[it->second].x = x;
    }
}

const ItemState* ItemStateList::Find(const std::string& name) const {
    const auto it = m_Index.find(name);
    return it == m_Index.end() ? nullptr : &m_States[it->second];
}

void ItemStateList::Clear() {
    m_States.clear();
    m_Index.clear();
}

}  // namespace velmora::panel
