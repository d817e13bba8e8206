#pragma once

#include <vector>

#include "panel/ItemState.h"
#include "panel/PanelModel.h"

namespace velmora::panel {

// What the received commands need of the control that shows the panel. Window thread only: the
// connection's thread hands its changes over as values (ServerCommandHost::RunOnWindowThread).
class PanelView {
public:
    virtual ~PanelView() = default;

    virtual void DestroyWidgets() = 0;
    virtual void ClearPageCaption() = 0;
    virtual void ShowPage(const PanelPage& page, bool isPopup, bool reload) = 0;
    virtual void ApplyItemStates(const std::vector<ItemState>& states) = 0;
    virtual void Invalidate() = 0;
    virtual void RefreshLayout() = 0;
};

}  // namespace velmora::panel
