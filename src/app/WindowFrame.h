#pragma once

#include <vector>

#include "app/PanelSettings.h"
#include "app/RectRules.h"

class QWidget;

namespace velmora {

// Window chrome and placement of a top-level window, shared by the window modes and the
// appearance request.

// Turns the caption bar and sizing frame on or off, keeping the window's type and its
// stay-on-top hint. The window stays shown: hiding a dialog, as QWidget::setWindowFlags does,
// would end its modal run and with it the program.
void SetCaptionAndFrame(QWidget& window, bool on);
bool HasCaptionAndFrame(const QWidget& window);

void SetStaysOnTop(QWidget& window, bool onTop);

// The window's outer rectangle (frame included) and its client area, in screen pixels.
WindowRect FrameRectOf(const QWidget& window);
WindowRect ClientRectOf(const QWidget& window);

// Moves and sizes the window so that its outer rectangle is `placement` (as far as the frame
// it has now tells).
void PlaceFrame(QWidget& window, const WindowPlacement& placement);

// The primary screen (the "desktop" of the window rules), and every screen.
WindowRect PrimaryDesktopRect();
std::vector<ScreenArea> ScreenAreas();

// The screen the window is on.
WindowRect ScreenRectOf(const QWidget& window);

}  // namespace velmora
