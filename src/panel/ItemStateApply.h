#pragma once

#include "panel/ItemState.h"

namespace velmora {
namespace controls {
class CPngSliderCtrl;
}  // namespace controls
}  // namespace velmora

namespace velmora::panel {

// What applying one state to a widget asks its host to do afterwards.
struct StateOutcome {
    int postCode = 0;        // panel event code to post with the widget (11, 12, 13), 0 none
    bool speakText = false;  // the text is a speech order: store it in the item, post 14
};

// A state text with either mark is a speech order for the item, not a value.
bool IsSpeakText(const ItemState& state);

// Applies one item state to the widget by its kind: values, lit buttons, lamp colours, label
// texts, time and needle values, pad positions. Values that are not finite never reach the widget.
// The caller holds the lock of the container that keeps the widget.
StateOutcome ApplyStateToWidget(controls::CPngSliderCtrl& widget, const ItemState& state);

}  // namespace velmora::panel
