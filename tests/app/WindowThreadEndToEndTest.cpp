// One thread owns the window: a nested event loop on it (the window menu) holds nothing up, a
// reconnect from it never hangs, and a press is reported for the item that was pressed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include "app/SimSession.h"
#include "panel/CPlexaCtrl.h"
#include "winmsg/PostedMessage.h"

namespace velmora {
namespace {

using test::WaitUntil;
using WindowThread = test::SimSession;

const panel::WidgetItem* ItemNamed(const std::vector<panel::WidgetItem>& items,
                                   const std::string& name) {
    for (const panel::WidgetItem& item : items) {
        if (item.name == name) {
            return &item;
        }
    }
    return nullptr;
}

double FaderValue(panel::CPlexaCtrl& control) {
    const std::vector<panel::WidgetItem> items = control.Items();
    const panel::WidgetItem* fader = ItemNamed(items, "Fader 1");
    const controls::CPngSliderCtrl* widget =
        fader != nullptr ? control.WidgetOf(fader->itemId) : nullptr;
    return widget != nullptr ? widget->Value() : -1.0;
}

TEST_F(WindowThread, ServerCommandsGoOnWhileTheWindowMenuIsOpen) {
    CompleteHandshake();
    dlg->show();
    panel::CPlexaCtrl& control = dlg->PanelCtrl();
    ASSERT_TRUE(WaitUntil([&] { return control.CurrentPageId() == 1; }));
    sim->WriteStdin("states \"Fader 1\"=10\n");
    ASSERT_TRUE(WaitUntil([&] { return FaderValue(control) == 10.0; }));

    bool menuOpened = false;
    bool answeredInMenu = false;
    bool appliedInMenu = false;
    bool reconnectedInMenu = false;
    // Runs inside the menu's event loop.
    QTimer::singleShot(100, [&] {
        QWidget* menu = QApplication::activePopupWidget();
        menuOpened = qobject_cast<QMenu*>(menu) != nullptr;
        if (!menuOpened) {
            return;
        }
        sim->WriteStdin("identify\npanel Demo\n");
        answeredInMenu = SimLogsAll({"\"number\":127", "\"text\":\"[Demo]\""});
        // The description brings the fader back at its start value; a state then moves it.
        appliedInMenu = WaitUntil([&] { return FaderValue(control) == 50.0; }, 10000);
        sim->WriteStdin("states \"Fader 1\"=42\n");
        appliedInMenu = appliedInMenu && WaitUntil([&] { return FaderValue(control) == 42.0; });

        // The watchdog finds the data port silent, closes it, and on a later tick goes back to
        // the discovery port: that joins the connection's threads from this thread.
        platform::DriveTick(platform::TickMs() + 60000);
        dlg->Timers().Fire(11);
        platform::AdvanceTick(60000);
        dlg->Timers().Fire(11);
        platform::ReleaseTick();
        reconnectedInMenu = WaitUntil([&] {
            return dlg->Connection().Port() == sim->discoveryPort &&
                   dlg->Connection().State() == net::LinkState::Connected;
        });
        menu->close();
    });
    // A right press on empty panel space opens the window menu.
    winmsg::PostMessageTo(dlg.get(), panel::WM_PANELEVENT, panel::kPanelRightPress, -1);
    ASSERT_TRUE(
        WaitUntil([&] { return menuOpened && QApplication::activePopupWidget() == nullptr; }));
    EXPECT_TRUE(answeredInMenu) << "the identity request is answered while the menu is open";
    EXPECT_TRUE(appliedInMenu) << "the description and the states are applied meanwhile";
    EXPECT_TRUE(reconnectedInMenu) << "the watchdog's reconnect does not hang";
}

TEST_F(WindowThread, APressThatLoadsAPageReportsOnlyThePressedItem) {
    CompleteHandshake();
    dlg->show();
    panel::CPlexaCtrl& control = dlg->PanelCtrl();
    ASSERT_TRUE(WaitUntil([&] { return control.CurrentPageId() == 1; }));
    const std::vector<panel::WidgetItem> items = control.Items();
    const panel::WidgetItem* go = ItemNamed(items, "Go Pad");
    ASSERT_NE(go, nullptr);
    const QPoint centre(static_cast<int>((go->left + go->right) / 2 * control.width()),
                        static_cast<int>((go->top + go->bottom) / 2 * control.height()));
    QTest::mouseClick(&control, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(WaitUntil([&] { return control.CurrentPageId() == 3; }));

    // Every value record of the next second names the pressed item: the press, the page
    // change, and the release timer's record.
    int records = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const std::optional<std::string> line = sim->ReadLine(10);
        if (!line || line->find("\"number\":129") == std::string::npos) {
            continue;
        }
        ++records;
        EXPECT_NE(line->find("\"label\":\"Go Pad\""), std::string::npos) << *line;
    }
    EXPECT_GE(records, 1);
}

}  // namespace
}  // namespace velmora
