#pragma once

#include <mutex>
#include <vector>

#include "panel/ItemState.h"
#include "panel/PanelModel.h"

namespace velmora::panel {

// What the received commands need of the control that shows the panel. Every call is made with
// CommandLock() held; calls come from the connection's thread as well as the window thread, so
// an implementation changes its state under its own locks and leaves repainting to the window
// thread.
class PanelView {
public:
    virtual ~PanelView() = default;

    // The lock under which received commands run and the window is laid out.
    virtual std::recursive_mutex& CommandLock() = 0;

    virtual void DestroyWidgets() = 0;
    virtual void ClearPageCaption() = 0;
    virtual void ShowPage(const PanelPage& page, bool isPopup, bool reload) = 0;
    virtual void ApplyItemStates(const std::vector<ItemState>& states) = 0;
    virtual void Invalidate() = 0;
    virtual void RefreshLayout() = 0;
};

}  // namespace velmora::panel
