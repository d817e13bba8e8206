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

// The window's outer rectangle (frame included) and its client area, in screen pixels. While
// the window manager has not told the frame yet, the frame is taken to be the one it last drew
// around a window with (or without) a caption.
WindowRect FrameRectOf(const QWidget& window);
WindowRect ClientRectOf(const QWidget& window);

// Moves and sizes the window so that its outer rectangle is `placement`. The window is placed
// at once with the frame it is known or expected to get, and placed again when the window
// manager reports another one: before the window's first show and right after its caption
// changed, only the window manager knows the frame. Until then, and until the window is
// maximised, full screen or minimised, the placement is kept; a move the user makes afterwards
// is left alone.
void PlaceFrame(QWidget& window, const WindowPlacement& placement);

// The primary screen (the "desktop" of the window rules), and every screen.
WindowRect PrimaryDesktopRect();
std::vector<ScreenArea> ScreenAreas();

// The screen the window is on.
WindowRect ScreenRectOf(const QWidget& window);

}  // namespace velmora
