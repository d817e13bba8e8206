// Numbers on the wire on a German desktop. The test's main constructs the QApplication as the
// program's does, with the environment (set by CTest) naming de_DE.UTF-8, whose decimal
// separator is a comma; then the program's own start-up step must keep numbers "." formatted
// and parsed.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

#include "app/PanelEvents.h"
#include "app/StartupOptions.h"
#include "controls/CPngSliderCtrl.h"
#include "net/TagText.h"
#include "panel/CPlexaCtrl.h"
#include "support/RecordingChannel.h"

namespace velmora {
namespace {

class QuietHost : public PanelEventsHost {
public:
    test::RecordingChannel channel;
    net::CommandChannel& Channel() override { return channel; }
    std::string FarName() const override { return "Stage"; }
    void StartTimer(int, int) override {}
    void KillTimer(int) override {}
    void WakePanelRefresher() override {}
    void ResetItemStateX(const std::string&) override {}
};

TEST(NumericLocale, NumbersStayPointFormattedUnderAGermanLocale) {
    // Without the German locale in force this test would prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",")
        << "the de_DE.UTF-8 locale is missing (scripts/install-deps.sh generates it) or "
           "QApplication did not take it from the environment";

    UseCNumericLocale();

    EXPECT_EQ(net::GetTagNumber("[PieV:150.5]", "[PieV:", "]"), 150.5);

    // The preset text of command 162, "%f" formatted.
    panel::PanelPage page;
    page.pageId = 1;
    panel::WidgetItem fader;
    fader.itemId = 30;
    fader.itemKind = 0;
    fader.name = "Fader 1";
    fader.left = 0.0f;
    fader.top = 0.2f;
    fader.right = 0.1f;
    fader.bottom = 0.9f;
    page.items.push_back(fader);
    panel::PanelModel model;
    model.pages = {page};
    QObject owner;
    panel::CPlexaCtrl control(nullptr, &owner, QRect(0, 0, 800, 400));
    control.resize(800, 400);
    control.LoadPage(false, false, page);
    ASSERT_NE(control.WidgetOf(30), nullptr);
    control.WidgetOf(30)->SetValue(50.0);
    QuietHost host;
    PanelEvents events(host, control, model);
    EXPECT_EQ(events.PresetText(5), "[PlexaId:0][BtnId:5][BtnPreset:(sp:Fader 1,50.000000)]");
}

}  // namespace
}  // namespace velmora
