// The panel as an operator uses it, against velmora-sim: the demo page on screen, item states
// from the server changing what is painted, presses and fader moves reaching the server.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointingDevice>
#include <map>

#include "app/SimSession.h"
#include "panel/CPlexaCtrl.h"

namespace velmora {
namespace {

using test::WaitUntil;
using PanelEndToEnd = test::SimSession;

// The rectangle of the shown item named `name`, in panel control pixels.
QRect RectOf(panel::CPlexaCtrl& control, const std::string& name) {
    for (const panel::WidgetItem& item : control.Items()) {
        if (item.name == name) {
            return QRect(QPoint(static_cast<int>(item.left * control.width()),
                                static_cast<int>(item.top * control.height())),
                         QPoint(static_cast<int>(item.right * control.width()),
                                static_cast<int>(item.bottom * control.height())));
        }
    }
    ADD_FAILURE() << "no item " << name;
    return {};
}

QPoint CentreOf(panel::CPlexaCtrl& control, const std::string& name) {
    return RectOf(control, name).center();
}

// The share of the rectangle's pixels that `isColour` accepts.
double ShareOf(panel::CPlexaCtrl& control, const QRect& rect,
               const std::function<bool(const QColor&)>& isColour) {
    const QImage image = control.grab().toImage();
    int hits = 0;
    int all = 0;
    for (int y = rect.top(); y <= rect.bottom(); y += 2) {
        for (int x = rect.left(); x <= rect.right(); x += 2) {
            ++all;
            hits += isColour(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return all == 0 ? 0.0 : static_cast<double>(hits) / all;
}

// The value records (command 129) the simulator logged, by label, in the order they came.
class SentValues {
public:
    explicit SentValues(test::SimProcess& sim) : m_Sim(sim) {}

    // Reads the simulator's log, running the window meanwhile, until `done` holds.
    bool ReadUntil(const std::function<bool(const SentValues&)>& done, int timeoutMs = 15000) {
        QElapsedTimer clock;
        clock.start();
        while (!done(*this)) {
            if (clock.elapsed() > timeoutMs) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const std::optional<std::string> line = m_Sim.ReadLine(10);
            if (!line) {
                continue;
            }
            const QJsonObject command =
                QJsonDocument::fromJson(QByteArray::fromStdString(*line)).object();
            if (command.value("number").toInt() != 129) {
                continue;
            }
            const QJsonObject record = command.value("value").toObject();
            const std::string label = record.value("label").toString().toStdString();
            m_Values[label].push_back(record.value("value").toDouble());
        }
        return true;
    }

    std::size_t Count(const std::string& label) const {
        const auto found = m_Values.find(label);
        return found == m_Values.end() ? 0 : found->second.size();
    }
    std::vector<double> Values(const std::string& label) const {
        const auto found = m_Values.find(label);
        return found == m_Values.end() ? std::vector<double>{} : found->second;
    }

private:
    test::SimProcess& m_Sim;
    std::map<std::string, std::vector<double>> m_Values;
};

bool Green(const QColor& c) {
    return c.green() > 200 && c.red() < 60 && c.blue() < 60;
}
bool Blue(const QColor& c) {
    return c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

TEST_F(PanelEndToEnd, ServerStatesChangeWhatIsPainted) {
    CompleteHandshake();
    dlg->show();
    panel::CPlexaCtrl& control = dlg->PanelCtrl();
    ASSERT_TRUE(WaitUntil([&] { return control.CurrentPageId() == 1; }));
    const QRect lamp = RectOf(control, "Ready");
    EXPECT_LT(ShareOf(control, lamp, Green), 0.1);

    // Most of the lamp takes the colour of its state; the other items keep theirs.
    sim->WriteStdin("states Ready=0:\"(RGB:000,255,000,255)\"\n");
    ASSERT_TRUE(WaitUntil([&] { return ShareOf(control, lamp, Green) > 0.5; }));
    EXPECT_LT(ShareOf(control, RectOf(control, "Blackout"), Green), 0.1);
    sim->WriteStdin("states Ready=0:\"(RGB:000,000,255,255)\"\n");
    ASSERT_TRUE(WaitUntil([&] { return ShareOf(control, lamp, Blue) > 0.5; }));
}

TEST_F(PanelEndToEnd, PressesAndFaderMovesReachTheServer) {
    CompleteHandshake();
    dlg->show();
    panel::CPlexaCtrl& control = dlg->PanelCtrl();
    // The workers start on the third tick of timer 3.
    for (int i = 0; i < 3; ++i) {
        dlg->Timers().Fire(3);
    }
    ASSERT_TRUE(WaitUntil([&] { return dlg->PanelRefresher().State() == 1; }));

    const QPoint scene = CentreOf(control, "Scene A");
    QTest::mouseClick(&control, Qt::LeftButton, {}, scene);
    ASSERT_TRUE(SimLogsAll({"\"number\":129", "\"label\":\"Scene A\"", "\"pageId\":1"}));

    // A fader dragged upwards: its values go out through the panel refresher, and the
    // simulator's echo moves the level bar that follows it.
    // The steps are further apart than the drag's notify throttle, on the driven clock.
    const QPoint fader = CentreOf(control, "Fader 1");
    platform::DriveTick(platform::TickMs());
    QTest::mousePress(&control, Qt::LeftButton, {}, fader);
    for (int step = 1; step <= 8; ++step) {
        platform::AdvanceTick(60);
        QCoreApplication::processEvents();
        QTest::mouseMove(&control, fader - QPoint(0, step * 20));
    }
    QTest::mouseRelease(&control, Qt::LeftButton, {}, fader - QPoint(0, 160));
    ASSERT_TRUE(SimLogsAll({"\"number\":129", "\"label\":\"Fader 1\""}));

    // A page button opens its page once the press hold-off after the fader has passed.
    platform::AdvanceTick(600);
    QTest::mouseClick(&control, Qt::LeftButton, {}, CentreOf(control, "Go Pad"));
    ASSERT_TRUE(WaitUntil([&] { return control.CurrentPageId() == 3; }));
}

TEST_F(PanelEndToEnd, PopupOpensInsideItsFrame) {
    CompleteHandshake();
    dlg->show();
    panel::CPlexaCtrl& control = dlg->PanelCtrl();
    QTest::mouseClick(&control, Qt::LeftButton, {}, CentreOf(control, "Info"));
    std::optional<panel::WidgetItem> frameItem;
    ASSERT_TRUE(WaitUntil([&] {
        for (const panel::WidgetItem& item : control.Items()) {
            if (item.name == "[PageId:7]Info frame") {
                frameItem = item;
                return true;
            }
        }
        return false;
    }));
    // The frame on the Stage page: top 0.55, bottom 0.95, left 0.55, right 0.97.
    EXPECT_FLOAT_EQ(frameItem->top, 0.55f);
    EXPECT_FLOAT_EQ(frameItem->bottom, 0.95f);
    EXPECT_FLOAT_EQ(frameItem->left, 0.55f);
    EXPECT_FLOAT_EQ(frameItem->right, 0.97f);
    EXPECT_EQ(control.CurrentPageId(), 1);
}

// The operator closes the popup with its Close button where it lies over the Info button that
// opened it: only Close is pressed, and Info opens the popup again afterwards.
TEST_F(PanelEndToEnd, ThePopupCoversThePageAndOpensAgainAfterClosing) {
    CompleteHandshake();
    dlg->show();
    panel::CPlexaCtrl& control = dlg->PanelCtrl();
    const auto popupShown = [&] {
        for (const panel::WidgetItem& item : control.Items()) {
            if (item.name == "[PageId:7]Close") {
                return true;
            }
        }
        return false;
    };
    // Every press below lies past each button's press hold-off, on the driven clock.
    platform::DriveTick(platform::TickMs());
    const QPoint info = CentreOf(control, "Info");
    QTest::mouseClick(&control, Qt::LeftButton, {}, info);
    ASSERT_TRUE(WaitUntil(popupShown));
    // A press that opens a page sends the value -1 for the pressed button.
    SentValues sent(*sim);
    const auto pageOpenings = [](const SentValues& s) {
        const std::vector<double> values = s.Values("Info");
        return std::count(values.begin(), values.end(), -1.0);
    };
    ASSERT_TRUE(sent.ReadUntil([&](const SentValues& s) { return pageOpenings(s) == 1; }));

    // Close (0.80 to 0.95 across, 0.83 to 0.92 down) over Info (0.72 to 0.84, 0.86 to 0.96).
    const QPoint onBoth(static_cast<int>(0.82 * control.width()),
                        static_cast<int>(0.89 * control.height()));
    ASSERT_TRUE(RectOf(control, "Info").contains(onBoth));
    ASSERT_TRUE(RectOf(control, "[PageId:7]Close").contains(onBoth));
    platform::AdvanceTick(600);
    QTest::mouseClick(&control, Qt::LeftButton, {}, onBoth);
    ASSERT_TRUE(WaitUntil([&] { return !popupShown(); }));
    ASSERT_TRUE(sent.ReadUntil([](const SentValues& s) { return s.Count("[PageId:7]Close") > 0; }));
    EXPECT_EQ(pageOpenings(sent), 1) << "Info beneath the popup was pressed too";

    platform::AdvanceTick(600);
    QTest::mouseClick(&control, Qt::LeftButton, {}, info);
    EXPECT_TRUE(WaitUntil(popupShown));
}

// Two fingers move Fader 1 and Fader 2 together: the server receives both value streams.
TEST_F(PanelEndToEnd, TwoFingersMoveTwoFadersAndBothReachTheServer) {
    CompleteHandshake();
    dlg->show();
    panel::CPlexaCtrl& control = dlg->PanelCtrl();
    // The workers start on the third tick of timer 3.
    for (int i = 0; i < 3; ++i) {
        dlg->Timers().Fire(3);
    }
    ASSERT_TRUE(WaitUntil([&] { return dlg->PanelRefresher().State() == 1; }));

    static QPointingDevice* const screen = QTest::createTouchDevice();
    auto fingers = QTest::touchEvent(&control, screen, false);
    const QPoint one = CentreOf(control, "Fader 1");
    const QPoint two = CentreOf(control, "Fader 2");
    platform::DriveTick(platform::TickMs());
    fingers.press(0, one).press(1, two);
    fingers.commit();
    SentValues sent(*sim);
    constexpr std::size_t kSteps = 6;
    for (std::size_t step = 1; step <= kSteps; ++step) {
        platform::AdvanceTick(60);  // past the drag's notify interval
        const int up = static_cast<int>(step) * 15;
        fingers.move(0, one - QPoint(0, up)).move(1, two + QPoint(0, up));
        fingers.commit();
        // Each step's values of both faders arrive before the next step moves them again.
        ASSERT_TRUE(sent.ReadUntil([&](const SentValues& s) {
            return s.Count("Fader 1") >= step && s.Count("Fader 2") >= step;
        })) << "step "
            << step;
    }
    fingers.release(0, one - QPoint(0, 90)).release(1, two + QPoint(0, 90));
    fingers.commit();

    // One went up and the other down, each step by step.
    const std::vector<double> first = sent.Values("Fader 1");
    const std::vector<double> second = sent.Values("Fader 2");
    EXPECT_NE(first.front(), first.back());
    EXPECT_NE(second.front(), second.back());
    EXPECT_LT((first.back() - first.front()) * (second.back() - second.front()), 0.0);
}

}  // namespace
}  // namespace velmora
