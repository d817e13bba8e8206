/*
 * Builds and runs modal popup menus from entry lists and returns the chosen entry's id.
 */
#include "app/PopupMenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace velmora {

std::unique_ptr<QMenu> BuildPopupMenu(const std::vector<MenuEntry>& entries, QWidget* parent) {
    auto menu = std::make_unique<QMenu>(parent);
    for (const MenuEntry& entry : entries) {
        if (entry.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromStdString(entry.caption));
        action->setData(entry.id);
    }
    return menu;
}

int TrackPopupMenu(const std::vector<MenuEntry>& entries, QWidget* parent,
                   const QPoint& globalPos) {
    if (entries.empty()) {
        return 0;
    }
    // The menu is owned here and destroyed on return. exec blocks until a choice or a dismissal,
    // and both a dismissal and an entry with id 0 yield 0.
    const std::unique_ptr<QMenu> menu = BuildPopupMenu(entries, parent);
    const QAction* chosen = menu->exec(globalPos);
    return chosen != nullptr ? chosen->data().toInt() : 0;
}

int TrackPopupMenuAtCursor(const std::vector<MenuEntry>& entries, QWidget* parent) {
    return TrackPopupMenu(entries, parent, QCursor::pos());
}

}  // namespace velmora
