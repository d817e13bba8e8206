#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "panel/ItemState.h"

namespace velmora::panel {

// The item states received from the server, in the order their names first arrived. A state
// whose name is already held updates that element (x, y, extra, text and name); any other is
// appended. Names are looked up through an index, so a burst of thousands of states does not
// scan the list once per state. Not locked: the owner guards it.
class ItemStateList {
public:
    void Merge(const ItemState& state);
    void Merge(const std::vector<ItemState>& states);

    // Sets `x` of the state with this name, if there is one (a radio group clears the others'
    // values this way).
    void SetX(const std::string& name, float x);

    const ItemState* Find(const std::string& name) const;
    const std::vector<ItemState>& States() const { return m_States; }
    std::size_t size() const { return m_States.size(); }
    bool empty() const { return m_States.empty(); }
    void Clear();

private:
    std::vector<ItemState> m_States;
    std::unordered_map<std::string, std::size_t> m_Index;  // name -> position in m_States
};

}  // namespace velmora::panel
