/*
 * Scans every page and keeps the latest flagged index, so flags on pages 1 and 3 give 3.
 */
#include "panel/PanelModel.h"

namespace velmora::panel {

std::size_t PanelModel::StartPageIndex() const {
    std::size_t start = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].isStartPage != 0) {
            start = i;
        }
    }
    return start;
}

}  // namespace velmora::panel
