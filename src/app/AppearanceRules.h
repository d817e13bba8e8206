#pragma once

#include <optional>

namespace velmora {

// The alpha of an appearance request, limited to 0..255. The server's value goes to the window
// whole: 256 must not become a fully transparent topmost window through its low byte.
int ClampAlpha(int alpha);

// What an appearance request does to the caption bar and sizing frame.
enum class FrameRule {
    kAsSettings,  // alpha 255: caption and frame as the settings say, as at start
    kRemove,      // any other alpha: no caption, no frame
};
FrameRule FrameRuleForAlpha(int clampedAlpha);

// The window's background is see-through (the panel's background colour is the colour key)
// for alpha 0; any other alpha makes the whole window that opaque.
bool BackgroundTransparentForAlpha(int clampedAlpha);

// The Windows show commands of the request (SW_HIDE 0 to SW_SHOWDEFAULT 10), as window states.
enum class ShowState {
    kHidden,
    kUnchanged,  // shown in whatever state it is in
    kNormal,     // shown, neither minimised nor maximised nor full screen
    kMinimized,
    kMaximized,
};
struct ShowAction {
    ShowState state = ShowState::kUnchanged;
    bool activate = false;
    friend bool operator==(const ShowAction&, const ShowAction&) = default;
};

// Nothing for a show command that is not one of these: the request's show step is skipped.
std::optional<ShowAction> MapShowCommand(int showCmd);

}  // namespace velmora
