/*
 * Checks that BuildPopupMenu turns a list of MenuEntry values into QMenu actions in the same
 * order, with separators and with each entry's id stored as action data. It also checks that
 * TrackPopupMenu returns the id the user picks, or 0 when the menu is dismissed. AnswerTheMenu
 * plays the user: it must be called before the blocking track call, so that its queued work finds
 * the menu already open.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "app/PopupMenu.h"

namespace velmora {
namespace {

// The middle entry is the separator. The ids 2 and 9 differ from the positions 0 and 2, so the
// checks show the id comes from the entry and not from its index.
const std::vector<MenuEntry> kEntries{{2, "Settings"}, {0, "", true}, {9, "Original Window size"}};

TEST(PopupMenu, BuildsTheEntriesInOrderWithTheirIds) {
    const std::unique_ptr<QMenu> menu = BuildPopupMenu(kEntries, nullptr);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Settings"));
    EXPECT_EQ(actions[0]->data().toInt(), 2);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Original Window size"));
    EXPECT_EQ(actions[2]->data().toInt(), 9);
}

// Acts on the menu once it is open: chooses the entry with `id`, or dismisses it for 0.
void AnswerTheMenu(int id) {
    // A zero-delay single shot runs only once control is back in an event loop, which the test
    // expects to be while TrackPopupMenu holds the menu open.
    QTimer::singleShot(0, [id] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            // Separators are skipped, so for id 0 no action is made active and the Escape below
            // dismisses the menu.
            if (!action->isSeparator() && action->data().toInt() == id) {
                menu->setActiveAction(action);
            }
        }
        QTest::keyClick(menu, id != 0 ? Qt::Key_Return : Qt::Key_Escape);
    });
}

TEST(PopupMenu, ReturnsTheChosenIdOrZero) {
    QWidget owner;
    owner.show();
    AnswerTheMenu(9);
    EXPECT_EQ(TrackPopupMenu(kEntries, &owner, QPoint(50, 50)), 9);
    AnswerTheMenu(0);
    EXPECT_EQ(TrackPopupMenu(kEntries, &owner, QPoint(50, 50)), 0);
    EXPECT_EQ(TrackPopupMenuAtCursor({}, &owner), 0);  // nothing to offer, nothing shown
}

}  // namespace
}  // namespace velmora
