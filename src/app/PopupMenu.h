#pragma once

#include <QPoint>
#include <memory>
#include <vector>

#include "app/WindowMenu.h"

class QMenu;
class QWidget;

namespace velmora {

// The popup menus of the program: the entries in the given order, each action carrying its
// entry id as data (separators carry none).
std::unique_ptr<QMenu> BuildPopupMenu(const std::vector<MenuEntry>& entries, QWidget* parent);

// Shows the entries as a popup menu at `globalPos` and waits until one is chosen or the menu
// is dismissed. The chosen entry's id, or 0 when nothing was chosen; an empty list shows no
// menu and chooses nothing.
int TrackPopupMenu(const std::vector<MenuEntry>& entries, QWidget* parent, const QPoint& globalPos);

// The same at the mouse cursor.
int TrackPopupMenuAtCursor(const std::vector<MenuEntry>& entries, QWidget* parent);

}  // namespace velmora
