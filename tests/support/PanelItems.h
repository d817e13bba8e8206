#pragma once

// Items and pages of a panel description, built in one line for tests that lay out a page.
#include <string>
#include <utility>
#include <vector>

#include "panel/PanelModel.h"
#include "panel/WidgetItem.h"

namespace velmora::test {

// An item of `kind` at the given fractions of the panel, named "item<id>" unless named.
inline panel::WidgetItem MakeItem(int id, int kind, float left, float top, float right,
                                  float bottom, std::string name = {}) {
    panel::WidgetItem item;
    item.itemId = id;
    item.itemKind = kind;
    item.left = left;
    item.top = top;
    item.right = right;
    item.bottom = bottom;
    item.name = name.empty() ? "item" + std::to_string(id) : std::move(name);
    return item;
}

// A page of `items` on the panel's default dark background.
inline panel::PanelPage MakePage(int pageId, std::vector<panel::WidgetItem> items) {
    panel::PanelPage page;
    page.pageId = pageId;
    page.backColor = 0x001E1E1E;
    page.items = std::move(items);
    return page;
}

}  // namespace velmora::test
