#pragma once

#include <string>

#include "panel/PanelModel.h"

namespace velmora::bench {

// A full page of the panel's commonest widgets in a grid: faders, buttons, lamps, labels,
// toggles and level bars, each with its layer, as a large show's page has them.
inline panel::PanelPage GridPage(int columns, int rows) {
    const int kinds[] = {0, 1, 5, 2, 4, 8};
    panel::PanelPage page;
    page.pageId = 1;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            panel::WidgetItem item;
            item.itemId = r * columns + c;
            item.itemKind = kinds[item.itemId % 6];
            item.name = "Item " + std::to_string(item.itemId);
            item.caption = "Ch " + std::to_string(item.itemId);
            item.left = static_cast<float>(c) / columns + 0.002f;
            item.right = static_cast<float>(c + 1) / columns - 0.002f;
            item.top = static_cast<float>(r) / rows + 0.002f;
            item.bottom = static_cast<float>(r + 1) / rows - 0.002f;
            page.items.push_back(item);
        }
    }
    return page;
}

}  // namespace velmora::bench
