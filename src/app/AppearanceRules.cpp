/*
 * Pure mappings from an appearance request's values to window decisions. Alpha is clamped first,
 * and the clamped value then picks the frame rule and whether the background is keyed see-through.
 * A Windows show command becomes a window state plus an activate flag.
 */
#include "app/AppearanceRules.h"

#include <algorithm>

namespace velmora {

int ClampAlpha(int alpha) {
    return std::clamp(alpha, 0, 255);
}

FrameRule FrameRuleForAlpha(int clampedAlpha) {
    // Only exactly 255 keeps the settings' frame: 254, for example, already removes the caption
    // and the frame.
    return clampedAlpha == 255 ? FrameRule::kAsSettings : FrameRule::kRemove;
}

bool BackgroundTransparentForAlpha(int clampedAlpha) {
    return clampedAlpha <= 0;
}

// Codes outside 0..10, such as -1 or 11, reach the default and give nothing.
std::optional<ShowAction> MapShowCommand(int showCmd) {
    switch (showCmd) {
        case 0:  // SW_HIDE
            return ShowAction{ShowState::kHidden, false};
        case 1:   // SW_SHOWNORMAL
        case 9:   // SW_RESTORE
        case 10:  // SW_SHOWDEFAULT
            return ShowAction{ShowState::kNormal, true};
        case 2:  // SW_SHOWMINIMIZED
            return ShowAction{ShowState::kMinimized, true};
        case 3:  // SW_SHOWMAXIMIZED
            return ShowAction{ShowState::kMaximized, true};
        case 4:  // SW_SHOWNOACTIVATE
            return ShowAction{ShowState::kNormal, false};
        case 5:  // SW_SHOW
            return ShowAction{ShowState::kUnchanged, true};
        case 6:  // SW_MINIMIZE
        case 7:  // SW_SHOWMINNOACTIVE
            return ShowAction{ShowState::kMinimized, false};
        case 8:  // SW_SHOWNA
            return ShowAction{ShowState::kUnchanged, false};
        default:
            return std::nullopt;
    }
}

}  // namespace velmora
