// What the operator does on the panel, as the main window turns it into commands and pages:
// a real panel control on the offscreen platform, a recording channel for the server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointingDevice>
#include <QTest>
#include <map>
#include <set>

#include "app/PanelEvents.h"
#include "controls/CPngSliderCtrl.h"
#include "net/ControlValueRecord.h"
#include "panel/CPlexaCtrl.h"
#include "panel/PageFrames.h"
#include "platform/Tick.h"
#include "support/PanelItems.h"
#include "support/RecordingChannel.h"
#include "winmsg/PostedMessage.h"

namespace velmora {
namespace {

class FakeHost : public PanelEventsHost {
public:
    test::RecordingChannel channel;
    std::map<int, int> timers;
    int refresherWakes = 0;
    std::vector<std::string> zeroedStates;
    int windowMenus = 0;

    net::CommandChannel& Channel() override { return channel; }
    std::string FarName() const override { return "Stage left"; }
    void StartTimer(int id, int periodMs) override { timers[id] = periodMs; }
    void KillTimer(int id) override { timers.erase(id); }
    void WakePanelRefresher() override { ++refresherWakes; }
    void ResetItemStateX(const std::string& name) override { zeroedStates.push_back(name); }
    void OnWindowMenu() override { ++windowMenus; }
};

// Stands in for the main window: hands the panel control's events to PanelEvents as they are
// delivered.
class PanelEventSink : public QObject {
public:
    PanelEvents* events = nullptr;

protected:
    void customEvent(QEvent* event) override {
        const winmsg::PostedMessage* msg = winmsg::AsPostedMessage(event);
        if (msg != nullptr && msg->id() == panel::WM_PANELEVENT && events != nullptr) {
            events->OnPanelEvent(static_cast<int>(msg->wParam()), msg->lParam());
        }
    }
};

// The 129 commands sent, decoded.
std::vector<net::ControlValueRecord> SentRecords(const test::RecordingChannel& channel) {
    std::vector<net::ControlValueRecord> records;
    for (const std::string& message : channel.sent) {
        const std::string header = "Cmd:129:[Dtat:(P_N:Stage left)] [Size:000000140] *E";
        EXPECT_EQ(message.substr(0, header.size()), header);
        net::ControlValueRecord record;
        EXPECT_TRUE(record.FromBytes(message.substr(header.size(), 140)));
        records.push_back(record);
    }
    return records;
}

class PanelEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::DriveTick(1000000);
        // Page 1: a button that opens page 3 and closes page 2, a radio group, a fader, a pad.
        panel::PanelPage home;
        home.pageId = 1;
        home.isStartPage = 1;
        home.backColor = 0x00302010;
        panel::WidgetItem go = test::MakeItem(10, 1, 0.0f, 0.0f, 0.2f, 0.2f, "Go");
        go.label = "Go button";
        go.extraText1 = "[PageOpen:3][PageClose:2]";
        home.items.push_back(go);
        for (int i = 0; i < 3; ++i) {
            panel::WidgetItem radio =
                test::MakeItem(20 + i, 1, 0.3f + 0.1f * i, 0.0f, 0.38f + 0.1f * i, 0.2f,
                               "Scene " + std::to_string(i));
            radio.flagB = 4;
            home.items.push_back(radio);
        }
        home.items.push_back(test::MakeItem(30, 0, 0.0f, 0.4f, 0.1f, 0.9f, "Fader"));
        home.items.push_back(test::MakeItem(40, 14, 0.5f, 0.5f, 0.7f, 0.9f, "Pad"));
        panel::WidgetItem popupButton = test::MakeItem(50, 1, 0.8f, 0.0f, 1.0f, 0.2f, "Open popup");
        popupButton.extraText1 = "[PageOpen:7]";
        home.items.push_back(popupButton);
        home.labels.push_back(panel::MakeFrameLabel({"[PageId:7]", 0.5f, 1.0f, 0.5f, 1.0f}));

        panel::PanelPage second;
        second.pageId = 2;
        second.reserved = panel::kClosablePage;
        second.items.push_back(test::MakeItem(60, 1, 0.0f, 0.0f, 0.1f, 0.1f, "On page 2"));

        panel::PanelPage third;
        third.pageId = 3;
        third.backColor = 0x00332211;
        third.items.push_back(test::MakeItem(70, 1, 0.0f, 0.0f, 0.1f, 0.1f, "On page 3"));

        panel::PanelPage popup;
        popup.pageId = 7;
        popup.reserved = panel::kPopupPage;
        popup.backColor = 0x00665544;
        popup.items.push_back(test::MakeItem(80, 1, 0.0f, 0.0f, 1.0f, 1.0f, "In popup"));
        panel::WidgetItem closePopup =
            test::MakeItem(81, 1, 0.6f, 0.6f, 0.9f, 0.9f, "[PageId:7]Close");
        closePopup.extraText1 = "[PageClose:7]";
        popup.items.push_back(closePopup);

        model.pages = {home, second, third, popup};
        control = std::make_unique<panel::CPlexaCtrl>(nullptr, &owner, QRect(0, 0, 1000, 500));
        control->resize(1000, 500);
        control->LoadPage(false, false, home);
        events = std::make_unique<PanelEvents>(host, *control, model);
        owner.events = events.get();
    }

    void TearDown() override { platform::ReleaseTick(); }

    controls::CPngSliderCtrl* Widget(int id) { return control->WidgetOf(id); }

    void Event(int code, int itemId) {
        events->OnPanelEvent(code, controls::PackWidgetKey(Widget(itemId)->Key()));
    }

    // Delivers what the widgets posted to the control and what it posted on to PanelEvents.
    static void Pump() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    QPoint CentreOf(int itemId) const {
        const auto item = control->FindItem(itemId);
        return QPoint(static_cast<int>((item->left + item->right) / 2 * control->width()),
                      static_cast<int>((item->top + item->bottom) / 2 * control->height()));
    }

    PanelEventSink owner;
    FakeHost host;
    panel::PanelModel model;
    std::unique_ptr<panel::CPlexaCtrl> control;
    std::unique_ptr<PanelEvents> events;
};

TEST_F(PanelEventsTest, APressSendsOneValueRecordWithPageAndTexts) {
    Event(panel::kPanelPress, 20);
    const auto records = SentRecords(host.channel);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].itemId, 20);
    EXPECT_EQ(records[0].pageId, 1);
    EXPECT_EQ(records[0].label, "Scene 0");
    EXPECT_EQ(records[0].name, "Scene 0");
    // Bytes the record leaves free are zero on the wire.
    const std::string& wire = host.channel.sent[0];
    const std::size_t payload = wire.find("*E") + 2;
    EXPECT_EQ(wire.substr(payload + 96, 44), std::string(44, '\0'));
}

TEST_F(PanelEventsTest, PageActionClosesOneAndOpensAnother) {
    control->LoadPage(true, false, model.pages[1]);  // page 2 shown as well
    ASSERT_TRUE(control->FindItem(60).has_value());

    Event(panel::kPanelPress, 10);
    // The pressed item itself was removed with page 1 being replaced; nothing read it after.
    EXPECT_FALSE(control->FindItem(60).has_value());
    EXPECT_TRUE(control->FindItem(70).has_value());
    EXPECT_EQ(control->CurrentPageId(), 3);
    const auto records = SentRecords(host.channel);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].itemId, 10);
    EXPECT_EQ(records[0].label, "Go button");
    EXPECT_EQ(records[1].value, -1.0f);
    EXPECT_EQ(events->Video().state, 2);
}

// The release of a press that loaded another page names the pressed widget by its key: the
// pooled widget object that now serves the new page's item is never credited with it.
TEST_F(PanelEventsTest, AReleaseAfterThePressLoadedAPageIsDropped) {
    const std::intptr_t go = controls::PackWidgetKey(Widget(10)->Key());
    events->OnPanelEvent(panel::kPanelPress, go);
    ASSERT_EQ(control->CurrentPageId(), 3);
    events->OnPanelEvent(panel::kPanelRelease, go);
    EXPECT_EQ(events->PendingPressId(), -1);
    events->OnReleasedValueTimer();
    const auto records = SentRecords(host.channel);
    ASSERT_FALSE(records.empty());
    for (const auto& record : records) {
        EXPECT_EQ(record.itemId, 10) << "only the pressed item is reported";
    }
}

TEST_F(PanelEventsTest, PopupLandsInItsFrame) {
    Event(panel::kPanelPress, 50);
    const auto inPopup = control->FindItem(80);
    ASSERT_TRUE(inPopup.has_value());
    EXPECT_EQ(inPopup->left, 0.5f);
    EXPECT_EQ(inPopup->top, 0.5f);
    EXPECT_EQ(inPopup->right, 1.0f);
    EXPECT_EQ(inPopup->bottom, 1.0f);
    EXPECT_EQ(control->CurrentPageId(), 1);  // a popup does not replace the page
    EXPECT_TRUE(control->FindItem(10).has_value());
}

TEST_F(PanelEventsTest, ReleasingARadioButtonZeroesTheOthers) {
    {
        for (int id : {20, 21, 22}) {
            control->WidgetOf(id)->SetValue(100.0);
            control->WidgetOf(id)->fadeLevel = 1.0;
        }
    }
    Event(panel::kPanelRelease, 21);
    {
        EXPECT_EQ(control->WidgetOf(20)->Value(), 0.0);
        EXPECT_EQ(control->WidgetOf(22)->Value(), 0.0);
        EXPECT_EQ(control->WidgetOf(22)->fadeLevel, 0.0);
        EXPECT_EQ(control->WidgetOf(21)->Value(), 100.0);
    }
    EXPECT_EQ(host.zeroedStates, (std::vector<std::string>{"Scene 0", "Scene 2"}));
    // A group member's release waits for no timer.
    EXPECT_EQ(host.timers.count(timers::kReleasedValue), 0u);
}

TEST_F(PanelEventsTest, ReleasedButtonSendsItsValueOnTimerSeven) {
    Event(panel::kPanelRelease, 10);
    EXPECT_EQ(host.timers.at(timers::kReleasedValue), 100);
    EXPECT_EQ(events->PendingPressId(), 10);
    events->OnReleasedValueTimer();
    const auto records = SentRecords(host.channel);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].itemId, 10);
    EXPECT_EQ(records[0].value, 0.0f);
    EXPECT_EQ(events->PendingPressId(), -1);
}

TEST_F(PanelEventsTest, ValuesGoToTheRefresher) {
    {
        control->WidgetOf(30)->SetValue(42.0);
        control->WidgetOf(40)->SetPadPosition(130.0, 25.0);
    }
    Event(panel::kPanelValueChanged, 30);
    EXPECT_EQ(host.refresherWakes, 1);
    auto record = events->TakeValueRecord();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->itemId, 30);
    EXPECT_FLOAT_EQ(record->value, 42.0f);
    EXPECT_FALSE(events->TakeValueRecord().has_value());

    // A polar pad sends 100 - Y and 100 - X, each clamped first.
    Event(panel::kPanelValueChanged, 40);
    record = events->TakeValueRecord();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->itemId, 40);
    EXPECT_FLOAT_EQ(record->value, 75.0f);
    EXPECT_FLOAT_EQ(record->y, 0.0f);
}

TEST_F(PanelEventsTest, PresetTextListsEveryFaderWithItsValue) {
    { control->WidgetOf(30)->SetValue(42.5); }
    EXPECT_EQ(events->PresetText(10), "[PlexaId:0][BtnId:10][BtnPreset:(sp:Fader,42.500000)]");
}

TEST_F(PanelEventsTest, RightPressOnEmptySpaceOpensTheWindowMenu) {
    events->OnPanelEvent(516, -1);
    EXPECT_EQ(host.windowMenus, 1);
    events->OnPanelEvent(516, 30);  // a fader: no menu at all
    EXPECT_EQ(host.windowMenus, 1);
}

// A popup closed by its own button opens again at the next press that opens it.
TEST_F(PanelEventsTest, APopupOpensAgainAfterItWasClosed) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Event(panel::kPanelPress, 50);
        ASSERT_TRUE(control->FindItem(80).has_value());
        EXPECT_EQ(control->PageText(), "[PageId:1][PageId:7]");
        Event(panel::kPanelPress, 81);
        EXPECT_FALSE(control->FindItem(80).has_value());
        EXPECT_FALSE(control->FindItem(81).has_value());
        EXPECT_EQ(control->PageText(), "[PageId:1]");
        EXPECT_TRUE(control->FindItem(10).has_value());  // the page beneath stays
    }
}

// A page opened by a press shows its own background colour; a popup shows the page's beneath.
TEST_F(PanelEventsTest, PagesOpenedByAPressTakeTheirColour) {
    EXPECT_EQ(control->BackgroundColor(), 0x00302010u);
    Event(panel::kPanelPress, 50);  // the popup
    EXPECT_EQ(control->BackgroundColor(), 0x00302010u);
    Event(panel::kPanelPress, 10);  // page 3
    EXPECT_EQ(control->BackgroundColor(), 0x00332211u);

    // A fixed colour stays whatever page opens.
    control->SetFixedBackgroundColor(0x00000080u);
    control->LoadPage(false, false, model.pages[0]);
    EXPECT_EQ(control->BackgroundColor(), 0x00000080u);
}

// The member of a radio group released last is lit, the others are not; what the press sent is
// what it always sent.
TEST_F(PanelEventsTest, TheReleasedRadioMemberStaysLit) {
    panel::ItemState chosen;
    chosen.name = "Scene 0";
    chosen.x = 1.0f;
    control->ApplyItemStates({chosen});
    EXPECT_EQ(Widget(20)->fadeLevel, 1.0);

    Event(panel::kPanelPress, 21);
    Event(panel::kPanelRelease, 21);
    EXPECT_EQ(Widget(21)->fadeLevel, 1.0);
    EXPECT_EQ(Widget(20)->fadeLevel, 0.0);
    EXPECT_EQ(Widget(22)->fadeLevel, 0.0);
    Event(panel::kPanelPress, 22);
    Event(panel::kPanelRelease, 22);
    EXPECT_EQ(Widget(21)->fadeLevel, 0.0);
    EXPECT_EQ(Widget(22)->fadeLevel, 1.0);
    const auto records = SentRecords(host.channel);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].itemId, 21);
    EXPECT_EQ(records[0].value, 0.0f);
    EXPECT_EQ(records[1].itemId, 22);
    EXPECT_EQ(records[1].value, 0.0f);

    // The page shown again does not light the member the group cleared.
    control->LoadPage(false, false, model.pages[2]);
    control->LoadPage(false, false, model.pages[0]);
    EXPECT_EQ(Widget(20)->fadeLevel, 0.0);
}

// Values of two controls changed before the refresher ran are both sent, each its latest.
TEST_F(PanelEventsTest, TwoControlsChangedAtOnceBothReachTheRefresher) {
    control->WidgetOf(30)->SetValue(10.0);
    Event(panel::kPanelValueChanged, 30);
    Event(panel::kPanelValueChanged, 40);
    control->WidgetOf(30)->SetValue(20.0);
    Event(panel::kPanelValueChanged, 30);
    EXPECT_EQ(host.refresherWakes, 3);

    auto record = events->TakeValueRecord();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->itemId, 30);  // waiting longest
    EXPECT_FLOAT_EQ(record->value, 20.0f);
    EXPECT_EQ(host.refresherWakes, 4);  // more is waiting: the refresher runs again
    record = events->TakeValueRecord();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->itemId, 40);
    EXPECT_FALSE(events->TakeValueRecord().has_value());
    EXPECT_EQ(host.refresherWakes, 4);
}

// A tap on a label reports its release: the label's value is sent as a button's is.
TEST_F(PanelEventsTest, ATapOnALabelSendsItsValue) {
    control->LoadPage(false, false,
                      test::MakePage(5, {test::MakeItem(90, 2, 0.1f, 0.1f, 0.5f, 0.5f, "Cue")}));
    QTest::mouseClick(control.get(), Qt::LeftButton, Qt::NoModifier, CentreOf(90));
    Pump();
    EXPECT_EQ(events->PendingPressId(), 90);
    EXPECT_EQ(host.timers.at(timers::kReleasedValue), 100);
    events->OnReleasedValueTimer();
    const auto records = SentRecords(host.channel);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].itemId, 90);
    EXPECT_EQ(records[0].label, "Cue");
}

// A captioned panel shows the text of its state; the order in it still reaches the window.
TEST_F(PanelEventsTest, ACaptionedPanelShowsItsTextAndStillStartsItsVideo) {
    control->LoadPage(false, false,
                      test::MakePage(5, {test::MakeItem(91, 17, 0.1f, 0.1f, 0.5f, 0.5f, "Notes")}));
    panel::ItemState state;
    state.name = "Notes";
    state.text = "S_Text-intro.mp4:(loop:1)-E_Text)";
    control->ApplyItemStates({state});
    EXPECT_EQ(Widget(91)->caption, "intro.mp4:(loop:1)");
    Pump();
    EXPECT_EQ(events->Video().source, "intro.mp4");
    EXPECT_FALSE(Widget(91)->visible);
}

// Two fingers drag two faders at once: both value streams reach the refresher, interleaved.
TEST_F(PanelEventsTest, TwoFadersDraggedAtOnceSendBothValueStreams) {
    control->LoadPage(
        false, false,
        test::MakePage(5, {test::MakeItem(91, 0, 0.1f, 0.1f, 0.2f, 0.9f, "Fader 1"),
                           test::MakeItem(92, 0, 0.5f, 0.1f, 0.6f, 0.9f, "Fader 2")}));
    static QPointingDevice* const screen = QTest::createTouchDevice();
    auto fingers = QTest::touchEvent(control.get(), screen, false);
    const QPoint a = CentreOf(91);
    const QPoint b = CentreOf(92);
    fingers.press(0, a).press(1, b);
    fingers.commit();
    Pump();
    std::map<int, std::vector<float>> sent;  // by item id, as the refresher sends them
    const auto refresh = [&] {
        while (const auto record = events->TakeValueRecord()) {
            sent[record->itemId].push_back(record->value);
        }
    };
    for (int step = 1; step <= 6; ++step) {
        platform::AdvanceTick(60);
        fingers.move(0, a - QPoint(0, 10 * step)).move(1, b - QPoint(0, 20 * step));
        fingers.commit();
        Pump();
        refresh();
    }
    fingers.release(0, a - QPoint(0, 60)).release(1, b - QPoint(0, 120));
    fingers.commit();
    Pump();
    refresh();
    ASSERT_EQ(sent.size(), 2u);
    for (const int id : {91, 92}) {
        SCOPED_TRACE(id);
        const std::vector<float>& values = sent[id];
        EXPECT_GE(std::set<float>(values.begin(), values.end()).size(), 5u);
        EXPECT_FLOAT_EQ(values.back(), static_cast<float>(Widget(id)->Value()));
    }
    EXPECT_NE(Widget(91)->Value(), Widget(92)->Value());
}

}  // namespace
}  // namespace velmora
