#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPointingDevice>
#include <QRegion>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controls/ImageCache.h"
#include "controls/WidgetContainer.h"
#include "panel/CPlexaCtrl.h"
#include "panel/DragText.h"
#include "platform/PathMap.h"
#include "platform/Tick.h"
#include "support/PanelItems.h"
#include "support/TempDir.h"
#include "winmsg/PostedMessage.h"

namespace {

using namespace velmora;
using panel::ItemState;
using panel::PanelPage;
using panel::WidgetItem;
using test::MakeItem;
using test::MakePage;

// Stands in for the main dialog: keeps every panel event posted to it.
class OwnerRecorder : public QObject {
public:
    struct Event {
        int code;
        std::intptr_t lParam;
    };
    std::vector<Event> events;

    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const Event& e : events) {
            codes.push_back(e.code);
        }
        return codes;
    }
    int Count(int code) const {
        int n = 0;
        for (const Event& e : events) {
            n += e.code == code ? 1 : 0;
        }
        return n;
    }

protected:
    void customEvent(QEvent* event) override {
        if (const winmsg::PostedMessage* msg = winmsg::AsPostedMessage(event);
            msg && msg->id() == panel::WM_PANELEVENT) {
            events.push_back(Event{static_cast<int>(msg->wParam()), msg->lParam()});
        }
    }
};

class PlexaCtrlTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    void SetUp() override {
        platform::DriveTick(1'000'000);
        dialog.resize(kWidth, kHeight);
        ctrl = std::make_unique<panel::CPlexaCtrl>(&dialog, &owner, QRect(0, 0, kWidth, kHeight));
        ctrl->SetLeftButtonProbe([this] { return leftButtonDown; });
        dialog.show();
        Pump();
    }
    void TearDown() override {
        ctrl.reset();
        platform::ReleaseTick();
    }

    // Delivers what the widgets posted to the control and what it posted on to the owner.
    static void Pump() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    QPoint CentreOf(int itemId) const {
        const auto item = ctrl->FindItem(itemId);
        return QPoint(static_cast<int>((item->left + item->right) / 2 * kWidth),
                      static_cast<int>((item->top + item->bottom) / 2 * kHeight));
    }
    controls::CPngSliderCtrl* Widget(int itemId) const { return ctrl->WidgetOf(itemId); }

    void Press(int itemId) {
        QTest::mousePress(ctrl.get(), Qt::LeftButton, Qt::NoModifier, CentreOf(itemId));
        Pump();
    }
    void Release(int itemId) {
        QTest::mouseRelease(ctrl.get(), Qt::LeftButton, Qt::NoModifier, CentreOf(itemId));
        Pump();
    }

    // A touch screen registered once for the process; the fingers of one test share a sequence
    // so that a finger left where it is stays down.
    static QPointingDevice* TouchScreen() {
        static QPointingDevice* device = QTest::createTouchDevice();
        return device;
    }
    QTest::QTouchEventWidgetSequence Fingers() {
        return QTest::touchEvent(ctrl.get(), TouchScreen(), false);
    }

    // The panel events posted with this widget's key.
    std::vector<int> CodesFor(int itemId) const {
        std::vector<int> codes;
        const std::intptr_t key = controls::PackWidgetKey(Widget(itemId)->Key());
        for (const auto& e : owner.events) {
            if (e.lParam == key && e.code != panel::kPanelLeftPress) {
                codes.push_back(e.code);
            }
        }
        return codes;
    }

    QWidget dialog;
    OwnerRecorder owner;
    std::unique_ptr<panel::CPlexaCtrl> ctrl;
    bool leftButtonDown = false;
};

TEST_F(PlexaCtrlTest, ShowingThePageAlreadyShownDoesNothingUnlessReloading) {
    PanelPage page = MakePage(3, {MakeItem(1, 1, 0.1f, 0.1f, 0.3f, 0.3f)});
    ctrl->LoadPage(false, false, page);
    EXPECT_EQ(ctrl->PageText(), "[PageId:3]");
    EXPECT_EQ(ctrl->CurrentPageId(), 3);

    page.items.push_back(MakeItem(2, 1, 0.5f, 0.5f, 0.7f, 0.7f));
    ctrl->LoadPage(false, false, page);
    EXPECT_EQ(ctrl->WidgetCount(), 1u);
    EXPECT_EQ(ctrl->PageHistory(), std::vector<int>{3});

    ctrl->LoadPage(false, true, page);
    EXPECT_EQ(ctrl->WidgetCount(), 2u);
    EXPECT_EQ(ctrl->PageHistory(), (std::vector<int>{3, 3}));
}

TEST_F(PlexaCtrlTest, PopupsAddTheirItemsAndPageTagToTheShownPage) {
    ctrl->LoadPage(false, false, MakePage(1, {MakeItem(1, 1, 0.1f, 0.1f, 0.3f, 0.3f)}));
    const PanelPage popup = MakePage(7, {MakeItem(70, 1, 0.5f, 0.5f, 0.7f, 0.7f)});
    ctrl->LoadPage(true, false, popup);
    ctrl->LoadPage(true, true, popup);
    EXPECT_EQ(ctrl->PageText(), "[PageId:1][PageId:7]");
    EXPECT_EQ(ctrl->CurrentPageId(), 1);
    EXPECT_EQ(ctrl->WidgetCount(), 2u);
    EXPECT_EQ(ctrl->PageHistory(), std::vector<int>{1});

    // Closing the popup removes its items by their page tag; the item names stay as sent.
    EXPECT_EQ(ctrl->FindItem(70)->name, "item70");
    EXPECT_EQ(ctrl->RemoveItemsContaining("[PageId:7]"), std::vector<int>{70});
    EXPECT_EQ(ctrl->WidgetCount(), 1u);
    EXPECT_FALSE(ctrl->FindItem(70).has_value());
}

TEST_F(PlexaCtrlTest, ItemKindsGetTheirWidgetsByTheTable) {
    struct Case {
        int itemKind;
        int widgetKind;  // -1: no widget
        double value;
        int style;
    };
    const Case cases[] = {
        {0, 0, 50.0, 1},   {1, 3, 0.0, 1},          {11, 3, 0.0, 1},  {44, 3, 0.0, 1},
        {2, 5, 50.0, 1},   {3, 6, 0.0, 1},          {4, 1, 0.0, 1},   {5, 2, 50.0, 1},
        {6, 4, 50.0, 1},   {8, 8, 0.0, 2},          {9, 9, 50.0, 1},  {10, 10, 50.0, 1},
        {12, 12, 50.0, 1}, {13, 13, 16510000.0, 1}, {14, 14, 0.0, 1}, {15, 15, 50.0, 1},
        {16, 16, 50.0, 1}, {17, 17, 0.0, 1},        {18, 18, 0.0, 1}, {19, -1, 0, 0},
        {45, -1, 0, 0},    {-3, -1, 0, 0},
    };
    std::vector<WidgetItem> items;
    int id = 100;
    for (const Case& c : cases) {
        items.push_back(MakeItem(id++, c.itemKind, 0.1f, 0.1f, 0.2f, 0.3f));
    }
    ctrl->LoadPage(false, false, MakePage(1, items));
    id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE("item kind " + std::to_string(c.itemKind));
        controls::CPngSliderCtrl* w = Widget(id);
        // Every item is kept, with or without a widget.
        EXPECT_TRUE(ctrl->FindItem(id).has_value());
        ++id;
        if (c.widgetKind < 0) {
            EXPECT_EQ(w, nullptr);
            continue;
        }
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->kind, c.widgetKind);
        EXPECT_EQ(w->style, c.style);
        if (c.widgetKind != 14) {  // a pad's value follows its knob
            EXPECT_DOUBLE_EQ(w->Value(), c.value);
        }
        // Every widget is placed, whatever its kind.
        EXPECT_EQ(w->Geometry().givenRect.right, 80);
    }
    // The fader runs from 100 at one end down to 0.
    EXPECT_DOUBLE_EQ(Widget(100)->MinValue(), 100.0);
    EXPECT_DOUBLE_EQ(Widget(100)->MaxValue(), 0.0);
}

TEST_F(PlexaCtrlTest, DuplicateItemIdsCreateOneWidget) {
    ctrl->LoadPage(false, false,
                   MakePage(1, {MakeItem(5, 1, 0.1f, 0.1f, 0.2f, 0.2f, "first"),
                                MakeItem(5, 0, 0.5f, 0.5f, 0.6f, 0.6f, "second")}));
    EXPECT_EQ(ctrl->WidgetCount(), 1u);
    ASSERT_EQ(ctrl->Items().size(), 1u);
    EXPECT_EQ(ctrl->Items()[0].name, "first");
}

TEST_F(PlexaCtrlTest, RightEdgesJustPastThePanelAreCut) {
    struct Case {
        float right;
        int expected;
        bool popup;
    };
    const Case cases[] = {
        // 30 % beyond is meant and kept (1.3f is just below 1.3: 519.99 pixels, truncated).
        {1.1f, kWidth, false},  // 10 % beyond: cut
        {1.3f, 519, false},    {0.875f, 350, false},
        {1.1f, kWidth, true},  // popup items are placed without a layer
        {1.3f, 519, true},
    };
    int pageId = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        const int id = 10 + pageId;
        if (c.popup) {
            ctrl->LoadPage(false, false, MakePage(pageId++, {}));
            ctrl->LoadPage(true, false,
                           MakePage(pageId++, {MakeItem(id, 1, 0.5f, 0.1f, c.right, 0.3f)}));
        } else {
            ctrl->LoadPage(false, false,
                           MakePage(pageId++, {MakeItem(id, 1, 0.5f, 0.1f, c.right, 0.3f)}));
        }
        ASSERT_NE(Widget(id), nullptr);
        EXPECT_EQ(Widget(id)->Geometry().givenRect.left, 200);
        EXPECT_EQ(Widget(id)->Geometry().givenRect.right, c.expected);
    }
}

TEST_F(PlexaCtrlTest, ItemRectanglesFollowTheControlsSize) {
    ctrl->LoadPage(false, false, MakePage(1, {MakeItem(1, 1, 0.25f, 0.5f, 0.75f, 1.0f)}));
    ctrl->resize(800, 600);
    Pump();
    const controls::IntRect r = Widget(1)->Geometry().givenRect;
    EXPECT_EQ(r, (controls::IntRect{200, 300, 600, 600}));
}

TEST_F(PlexaCtrlTest, PressAndReleaseAreReportedToTheOwner) {
    ctrl->LoadPage(false, false, MakePage(1, {MakeItem(1, 1, 0.1f, 0.1f, 0.4f, 0.4f)}));
    Press(1);
    Release(1);
    const std::intptr_t widget = controls::PackWidgetKey(Widget(1)->Key());
    EXPECT_EQ(owner.Codes(),
              (std::vector<int>{panel::kPanelLeftPress, panel::kPanelPress, panel::kPanelRelease}));
    EXPECT_EQ(owner.events[1].lParam, widget);
    EXPECT_EQ(owner.events[2].lParam, widget);
    EXPECT_EQ(ctrl->PressedWidget(), Widget(1));
    // The release arrived: the watch for a lost one has stopped.
    EXPECT_FALSE(ctrl->TimerRunning(3));
}

TEST_F(PlexaCtrlTest, RightPressOnTheControlNamesTheItemUnderThePointer) {
    ctrl->LoadPage(false, false, MakePage(1, {MakeItem(8, 1, 0.1f, 0.1f, 0.4f, 0.4f)}));
    QTest::mousePress(ctrl.get(), Qt::RightButton, Qt::NoModifier, CentreOf(8));
    QTest::mousePress(ctrl.get(), Qt::RightButton, Qt::NoModifier, QPoint(390, 290));
    Pump();
    ASSERT_EQ(owner.Codes(), (std::vector<int>{panel::kPanelRightPress, panel::kPanelRightPress}));
    EXPECT_EQ(owner.events[0].lParam, 8);
    EXPECT_EQ(owner.events[1].lParam, -1);
}

TEST_F(PlexaCtrlTest, ALostReleaseIsReportedOnceByTheButtonWatch) {
    ctrl->LoadPage(false, false, MakePage(1, {MakeItem(1, 1, 0.1f, 0.1f, 0.4f, 0.4f)}));
    leftButtonDown = true;
    Press(1);
    ASSERT_TRUE(ctrl->TimerRunning(3));
    ctrl->FireTimer(3);  // still held: nothing
    Pump();
    EXPECT_EQ(owner.Count(panel::kPanelRelease), 0);

    leftButtonDown = false;  // the button went up, its release never came
    ctrl->FireTimer(3);
    Pump();
    EXPECT_EQ(owner.Count(panel::kPanelRelease), 1);
    EXPECT_FALSE(ctrl->TimerRunning(3));

    // A late release of the same press is not a second one.
    Release(1);
    ctrl->FireTimer(3);
    Pump();
    EXPECT_EQ(owner.Count(panel::kPanelRelease), 1);
}

TEST_F(PlexaCtrlTest, ANewPageForgetsThePressOfTheOldOne) {
    ctrl->LoadPage(false, false, MakePage(1, {MakeItem(1, 1, 0.1f, 0.1f, 0.4f, 0.4f)}));
    leftButtonDown = true;
    Press(1);
    // The new page comes from the connection's thread, as received pages do.
    std::thread([this] {
        ctrl->LoadPage(false, false, MakePage(2, {MakeItem(2, 1, 0.1f, 0.1f, 0.4f, 0.4f)}));
    }).join();
    Pump();
    EXPECT_EQ(ctrl->PressedWidget(), nullptr);
    leftButtonDown = false;
    ctrl->FireTimer(3);
    EXPECT_FALSE(ctrl->TimerRunning(3));
    Release(2);
    EXPECT_EQ(owner.Count(panel::kPanelRelease), 0);
}

TEST_F(PlexaCtrlTest, AStateSoonAfterATouchDoesNotMoveTheWidget) {
    ctrl->LoadPage(false, false, MakePage(1, {MakeItem(1, 0, 0.1f, 0.1f, 0.9f, 0.3f, "fader")}));
    Press(1);
    Release(1);
    double before = 0.0;
    { before = Widget(1)->Value(); }
    ItemState state;
    state.name = "fader";
    state.x = 20.0f;

    platform::AdvanceTick(200);
    ctrl->ApplyItemStates({state});
    { EXPECT_DOUBLE_EQ(Widget(1)->Value(), before); }
    platform::AdvanceTick(400);
    ctrl->ApplyItemStates({state});
    EXPECT_DOUBLE_EQ(Widget(1)->Value(), 20.0);
}

TEST_F(PlexaCtrlTest, StatesApplyByWidgetKind) {
    struct Case {
        const char* what;
        int itemKind;
        float x;
        std::string text;
        std::function<void(const controls::CPngSliderCtrl&)> check;
        int postedCode;  // 0: none
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"fader value", 0, 20.0f, "", [](auto& w) { EXPECT_DOUBLE_EQ(w.Value(), 20.0); }, 0},
        {"ring value", 12, 33.0f, "", [](auto& w) { EXPECT_DOUBLE_EQ(w.Value(), 33.0); }, 0},
        {"toggle on", 4, 1.0f, "", [](auto& w) { EXPECT_DOUBLE_EQ(w.Value(), 100.0); }, 0},
        {"not finite", 0, static_cast<float>(nan), "",
         [](auto& w) { EXPECT_DOUBLE_EQ(w.Value(), 50.0); }, 0},
        {"lamp colour", 5, 0.0f, "(RGB:016,032,048,255)",
         [](auto& w) { EXPECT_EQ(w.thumbStyle.color1, 0xFF102030u); }, 0},
        {"label TC text", 2, 7.0f, "x(TC:Hello)y", [](auto& w) { EXPECT_EQ(w.caption, "Hello"); },
         0},
        {"label S_Text", 2, 7.0f, "S_Text-Stage left-E_Text)",
         [](auto& w) { EXPECT_EQ(w.caption, "Stage left"); }, 0},
        {"label value", 2, 7.126f, "", [](auto& w) { EXPECT_EQ(w.caption, "7.13"); }, 0},
        {"needle TC value", 13, 0.0f, "(TC:42)", [](auto& w) { EXPECT_DOUBLE_EQ(w.Value(), 42.0); },
         0},
        {"pad Y", 14, 80.0f, "Y:",
         [](auto& w) {
             EXPECT_DOUBLE_EQ(w.padY, 80.0);
             EXPECT_DOUBLE_EQ(w.padX, 50.0);
         },
         0},
        {"pad X", 14, 20.0f, "",
         [](auto& w) {
             EXPECT_DOUBLE_EQ(w.padX, 20.0);
             EXPECT_DOUBLE_EQ(w.padY, 50.0);
         },
         0},
        {"button value", 1, 100.0f, "", [](auto& w) { EXPECT_DOUBLE_EQ(w.Value(), 100.0); },
         panel::kPanelButtonState},
        {"captioned panel", 17, 0.0f, "S_Text-draw-E_Text)",
         [](auto& w) { EXPECT_EQ(w.caption, "draw"); }, panel::kPanelTextState},
        {"picture panel", 18, 0.0f, "", [](auto&) {}, panel::kPanelPictureState},
    };
    int pageId = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.events.clear();
        // Names of its own per case: a page shown later takes the states of its names.
        const std::string key = "key" + std::to_string(pageId);
        const std::string label = "Label" + std::to_string(pageId);
        WidgetItem item = MakeItem(1, c.itemKind, 0.1f, 0.1f, 0.5f, 0.5f, key);
        item.label = label;
        ctrl->LoadPage(false, false, MakePage(pageId++, {item}));
        ItemState state;
        state.name = (pageId % 2 == 0) ? key : label;  // either name matches
        state.x = c.x;
        state.text = c.text;
        ctrl->ApplyItemStates({state});
        Pump();
        { c.check(*Widget(1)); }
        if (c.postedCode == 0) {
            EXPECT_TRUE(owner.events.empty());
        } else {
            ASSERT_EQ(owner.Codes(), std::vector<int>{c.postedCode});
            EXPECT_EQ(owner.events[0].lParam, controls::PackWidgetKey(Widget(1)->Key()));
        }
    }
}

TEST_F(PlexaCtrlTest, SpeechOrdersAreStoredInTheItemInsteadOfApplied) {
    ctrl->LoadPage(false, false, MakePage(1, {MakeItem(4, 2, 0.1f, 0.1f, 0.5f, 0.5f, "talk")}));
    ItemState state;
    state.name = "talk";
    state.x = 3.0f;
    state.text = "[RecSpeak](TC:ignored)";
    ctrl->ApplyItemStates({state});
    Pump();
    ASSERT_EQ(owner.Codes(), std::vector<int>{panel::kPanelSpeakText});
    EXPECT_EQ(owner.events[0].lParam, 4);
    EXPECT_EQ(ctrl->FindItem(4)->speakText, "[RecSpeak](TC:ignored)");
    EXPECT_EQ(Widget(4)->caption, "");
}

TEST_F(PlexaCtrlTest, DroppedTextsAreAssignedToTheItemUnderThePointer) {
    struct Case {
        const char* source;
        const char* assigned;  // null: nothing assigned
    };
    const Case cases[] = {
        {"[Zerozi:Cue 7][Other:1]", "Cue 7"},
        {"[QueId:12][LogicDev:9][Name:Fanfare]", "Fanfare"},
        {"[QueId:12][LogicDev:3][Name:Fanfare]", nullptr},
        {"plain text", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        owner.events.clear();
        ctrl->LoadPage(false, true, MakePage(1, {MakeItem(5, 1, 0.1f, 0.1f, 0.5f, 0.5f)}));
        QObject source;
        source.setProperty(panel::kDragTextProperty, QString::fromLatin1(c.source));
        const QRgb idle = ctrl->grab().toImage().pixel(CentreOf(5));

        ctrl->OnDragMessage(0, &source, CentreOf(5));
        const bool assignable = std::string(c.source).find("[Zerozi:") != std::string::npos ||
                                std::string(c.source).find("[QueId:") != std::string::npos;
        EXPECT_EQ(ctrl->DragText(), assignable ? "[PlexaBtnId:5]" + std::string(c.source) : "");
        if (assignable) {  // the label is drawn over the item while dragging
            EXPECT_NE(ctrl->grab().toImage().pixel(CentreOf(5)), idle);
        }

        ctrl->OnDragMessage(1, &source, CentreOf(5));
        Pump();
        EXPECT_EQ(ctrl->DragText(), "");
        if (c.assigned != nullptr) {
            EXPECT_EQ(ctrl->FindItem(5)->assignedText, c.assigned);
            ASSERT_EQ(owner.Codes(), std::vector<int>{panel::kPanelDragAssigned});
            EXPECT_EQ(owner.events[0].lParam, 5);
        } else {
            EXPECT_EQ(ctrl->FindItem(5)->assignedText, "");
            EXPECT_TRUE(owner.events.empty());
        }
    }
}

TEST_F(PlexaCtrlTest, ADropAwayFromItemsAssignsNothing) {
    ctrl->LoadPage(false, false, MakePage(1, {MakeItem(5, 1, 0.1f, 0.1f, 0.2f, 0.2f)}));
    QObject source;
    source.setProperty(panel::kDragTextProperty, QStringLiteral("[Zerozi:Cue 7]"));
    ctrl->OnDragMessage(0, &source, QPoint(390, 290));
    ctrl->OnDragMessage(1, &source, QPoint(390, 290));
    Pump();
    EXPECT_EQ(ctrl->FindItem(5)->assignedText, "");
    EXPECT_TRUE(owner.events.empty());
}

TEST_F(PlexaCtrlTest, ALampStateChangesThePixelsAtItsCentre) {
    // A large lamp with thin borders: its centre shows its resting colour.
    WidgetItem lamp = MakeItem(9, 5, 0.25f, 0.25f, 0.75f, 0.75f, "lamp");
    lamp.thumbStyle.color1 = 0xFF0000FF;
    ctrl->LoadPage(false, false, MakePage(1, {lamp}));
    Pump();
    QImage image = ctrl->grab().toImage();
    EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, 0x1E1E1Eu);  // background
    EXPECT_EQ(image.pixel(CentreOf(9)) & 0xFFFFFF, 0x0000FFu);

    ItemState state;
    state.name = "lamp";
    state.text = "(RGB:000,200,000,255)";
    ctrl->ApplyItemStates({state});
    Pump();
    image = ctrl->grab().toImage();
    EXPECT_EQ(image.pixel(CentreOf(9)) & 0xFFFFFF, 0x00C800u);
    EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, 0x1E1E1Eu);
}

// A page's background picture is found as the widgets' pictures are: a bare name in the panel
// image folder. A device named as a picture is never read (it would hold the window).
TEST_F(PlexaCtrlTest, ThePageBackgroundPictureIsReadFromThePanelImageFolder) {
    test::TempDir drives;
    const std::string previousRoot = platform::PathMap::DriveRoot();
    platform::PathMap::SetDriveRoot(drives.path().string());
    controls::ImageCache::Shared().Clear();
    const std::filesystem::path folder = platform::PathMap::ToNative("C:\\Orvantis\\Panel Image");
    std::filesystem::create_directories(folder);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(QColor(0, 0xC0, 0x80));
    ASSERT_TRUE(picture.save(QString::fromStdString((folder / "bg.png").string())));

    const struct {
        std::string name;
        std::uint32_t expected;
    } cases[] = {
        {"bg.png", 0x00C080u},
        {"/dev/zero", 0x1E1E1Eu},
    };
    for (const auto& c : cases) {
        panel::PanelPage page = MakePage(1, {});
        page.backgroundImage = c.name;
        ctrl->LoadPage(false, true, page);
        Pump();
        EXPECT_EQ(ctrl->grab().toImage().pixel(kWidth / 2, kHeight / 2) & 0xFFFFFF, c.expected)
            << c.name;
    }
    controls::ImageCache::Shared().Clear();
    platform::PathMap::SetDriveRoot(previousRoot);
}

TEST_F(PlexaCtrlTest, TheGridIsDrawnOnlyWithBothSpacingsAtLeastEleven) {
    ctrl->LoadPage(false, false, MakePage(1, {}));
    ctrl->SetGrid(20, 10, 0x000000FF);
    Pump();
    EXPECT_EQ(ctrl->grab().toImage().pixel(20, 5) & 0xFFFFFF, 0x1E1E1Eu);
    ctrl->SetGrid(20, 20, 0x000000FF);
    Pump();
    EXPECT_EQ(ctrl->grab().toImage().pixel(20, 5) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(PlexaCtrlTest, MovingALayerMovesItsItem) {
    ctrl->LoadPage(false, false, MakePage(1, {MakeItem(1, 1, 0.25f, 0.25f, 0.5f, 0.5f)}));
    ctrl->SetEditMode(true);
    const QPoint from = CentreOf(1);
    QTest::mousePress(ctrl.get(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(ctrl.get(), from + QPoint(40, 30));
    QTest::mouseRelease(ctrl.get(), Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 30));
    Pump();
    EXPECT_EQ(owner.Count(layers::kLayerMoved), 1);
    EXPECT_EQ(owner.Count(panel::kPanelPress), 0);  // in edit mode the widgets are not operated
    const auto item = ctrl->FindItem(1);
    EXPECT_FLOAT_EQ(item->left, 0.35f);
    EXPECT_FLOAT_EQ(item->top, 0.35f);
    // Truncated pixels of the moved fractions.
    const controls::IntRect r = Widget(1)->Geometry().givenRect;
    EXPECT_NEAR(r.left, 140, 1);
    EXPECT_NEAR(r.top, 105, 1);
    EXPECT_NEAR(r.right, 240, 1);
    EXPECT_NEAR(r.bottom, 180, 1);
}

// Keeps the areas the control was asked to paint.
class PaintRecorder : public QObject {
public:
    std::vector<QRegion> regions;

    QRegion Painted() const {
        QRegion all;
        for (const QRegion& r : regions) {
            all += r;
        }
        return all;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        }
        return QObject::eventFilter(watched, event);
    }
};

// A layer drag repaints where the dragged layer was and is, not the page: while dragging the
// layer's outline, at the end the item's widget at its old and its new place.
TEST_F(PlexaCtrlTest, ALayerDragRepaintsOnlyWhatMoved) {
    ctrl->LoadPage(false, false,
                   MakePage(1, {MakeItem(1, 1, 0.1f, 0.1f, 0.25f, 0.2f),
                                MakeItem(2, 1, 0.7f, 0.7f, 0.9f, 0.9f)}));
    ctrl->SetEditMode(true);
    Pump();
    const QPoint from = CentreOf(1);
    const QRect far(CentreOf(2) - QPoint(20, 20), QSize(40, 40));
    const QRect widgetBefore = controls::WidgetBounds(*Widget(1));
    QTest::mousePress(ctrl.get(), Qt::LeftButton, Qt::NoModifier, from);
    Pump();
    PaintRecorder recorder;
    ctrl->installEventFilter(&recorder);
    constexpr int kStep = 4;
    constexpr int kSteps = 5;
    for (int i = 1; i <= kSteps; ++i) {
        QTest::mouseMove(ctrl.get(), from + QPoint(kStep * i, kStep * i));
        Pump();
    }
    // The item was 60 x 30 pixels at (40, 30); it moved 20 pixels right and down.
    const int m = layers::CMoveLayerCtrl::kPaintMargin + 1;
    const QRect reach = QRect(QPoint(40, 30), QPoint(120, 80)).adjusted(-m, -m, m, m);
    ASSERT_FALSE(recorder.regions.empty());
    EXPECT_TRUE(reach.contains(recorder.Painted().boundingRect()))
        << recorder.Painted().boundingRect().x() << "," << recorder.Painted().boundingRect().y();
    EXPECT_FALSE(recorder.Painted().intersects(far));

    recorder.regions.clear();
    QTest::mouseRelease(ctrl.get(), Qt::LeftButton, Qt::NoModifier, from + QPoint(20, 20));
    Pump();
    EXPECT_EQ(owner.Count(layers::kLayerMoved), 1);
    ASSERT_FALSE(recorder.regions.empty());
    // The widget may paint beyond its rectangle (a turned one anywhere in its turning circle).
    const QRect widgetReach = reach.united(widgetBefore).united(controls::WidgetBounds(*Widget(1)));
    EXPECT_TRUE(widgetReach.contains(recorder.Painted().boundingRect()));
    EXPECT_FALSE(recorder.Painted().intersects(far));
    ctrl->removeEventFilter(&recorder);
    EXPECT_NEAR(Widget(1)->Geometry().givenRect.left, 60, 1);
}

// A right press on the layer of an item labelled "Panel" offers no menu: the control reports
// the editor's right press and, as on empty panel space, asks for the window menu.
TEST_F(PlexaCtrlTest, ARightPressOnAPanelLayerPostsInsteadOfAMenu) {
    ctrl->LoadPage(false, false, MakePage(1, {MakeItem(1, 1, 0.25f, 0.25f, 0.5f, 0.5f, "Panel")}));
    ctrl->SetEditMode(true);
    int menus = 0;
    ctrl->LayerEditor().SetMenuChooser([&](const auto&, layers::LayerPoint) {
        ++menus;
        return 0;
    });
    QTest::mouseClick(ctrl.get(), Qt::LeftButton, Qt::NoModifier, CentreOf(1));
    Pump();
    ASSERT_EQ(ctrl->LayerEditor().CurrentName(), "Panel");
    owner.events.clear();
    QTest::mousePress(ctrl.get(), Qt::RightButton, Qt::NoModifier, CentreOf(1));
    Pump();
    EXPECT_EQ(menus, 0);
    ASSERT_EQ(owner.Codes(),
              (std::vector<int>{panel::kPanelLayerRightPress, panel::kPanelRightPress}));
    EXPECT_EQ(owner.events[0].lParam, reinterpret_cast<std::intptr_t>(ctrl.get()));
    EXPECT_EQ(owner.events[1].lParam, -1);
}

// Entry 20 from the editor's menu: the other selected items take the current one's left edge.
TEST_F(PlexaCtrlTest, TheEditorsAlignmentMovesTheItems) {
    ctrl->LoadPage(false, false,
                   MakePage(1, {MakeItem(1, 1, 0.1f, 0.1f, 0.2f, 0.2f),
                                MakeItem(2, 1, 0.3f, 0.4f, 0.45f, 0.5f),
                                MakeItem(3, 1, 0.6f, 0.7f, 0.8f, 0.8f)}));
    ctrl->SetEditMode(true);
    std::vector<int> offered;
    ctrl->LayerEditor().SetMenuChooser(
        [&](const std::vector<layers::LayerMenuEntry>& entries, layers::LayerPoint) {
            for (const auto& e : entries) {
                offered.push_back(e.id);
            }
            return layers::layer_menu::kAlignLeft;
        });
    QTest::mouseClick(ctrl.get(), Qt::LeftButton, Qt::NoModifier, CentreOf(1));
    QTest::mouseClick(ctrl.get(), Qt::LeftButton, Qt::ControlModifier, CentreOf(2));
    QTest::mouseClick(ctrl.get(), Qt::LeftButton, Qt::ControlModifier, CentreOf(3));
    Pump();
    owner.events.clear();
    QTest::mousePress(ctrl.get(), Qt::RightButton, Qt::NoModifier, CentreOf(3));
    Pump();
    EXPECT_NE(std::find(offered.begin(), offered.end(), 20), offered.end());
    EXPECT_EQ(owner.Codes(), std::vector<int>{layers::kLayerAligned});
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        EXPECT_FLOAT_EQ(ctrl->FindItem(id)->left, 0.6f);
        EXPECT_EQ(Widget(id)->Geometry().givenRect.left, 240);
    }
    EXPECT_NEAR(ctrl->FindItem(1)->right, 0.7f, 1e-6);
    EXPECT_NEAR(ctrl->FindItem(2)->right, 0.75f, 1e-6);
    EXPECT_FLOAT_EQ(ctrl->FindItem(2)->top, 0.4f);  // only the left edges moved
}

// In the editor a drop first selects the layer under it; the text is assigned as outside it.
TEST_F(PlexaCtrlTest, ADropInTheEditorSelectsTheLayerAndAssigns) {
    ctrl->LoadPage(false, false,
                   MakePage(1, {MakeItem(5, 1, 0.1f, 0.1f, 0.4f, 0.4f),
                                MakeItem(6, 1, 0.6f, 0.6f, 0.9f, 0.9f)}));
    ctrl->SetEditMode(true);
    QObject source;
    source.setProperty(panel::kDragTextProperty, QStringLiteral("[Zerozi:Cue 7]"));
    ctrl->OnDragMessage(0, &source, CentreOf(6));
    Pump();
    EXPECT_EQ(ctrl->DragText(), "[PlexaBtnId:6][Zerozi:Cue 7]");
    EXPECT_EQ(ctrl->LayerEditor().Current(), -1);
    ctrl->OnDragMessage(1, &source, CentreOf(6));
    Pump();
    EXPECT_EQ(ctrl->LayerEditor().Current(), ctrl->LayerEditor().FindLayer(6));
    EXPECT_EQ(ctrl->FindItem(6)->assignedText, "Cue 7");
    EXPECT_EQ(ctrl->FindItem(5)->assignedText, "");
    EXPECT_EQ(ctrl->DragText(), "");
    EXPECT_EQ(owner.Codes(), (std::vector<int>{layers::kLayerPress, panel::kPanelDragAssigned}));
}

// Arrow keys move the selected items only while the editor is on; leaving the editor in the
// middle of a drag puts the layer back where the item is.
TEST_F(PlexaCtrlTest, TheEditorMovesItemsOnlyWhileItIsOn) {
    ctrl->LoadPage(false, false, MakePage(1, {MakeItem(1, 1, 0.25f, 0.25f, 0.5f, 0.5f)}));
    ctrl->LayerEditor().Select(ctrl->LayerEditor().FindLayer(1), false);
    ctrl->setFocus();
    QTest::keyClick(ctrl.get(), Qt::Key_Right);
    Pump();
    EXPECT_FLOAT_EQ(ctrl->FindItem(1)->left, 0.25f);

    ctrl->SetEditMode(true);
    QTest::keyClick(ctrl.get(), Qt::Key_Right);
    Pump();
    EXPECT_EQ(Widget(1)->Geometry().givenRect.left, 101);
    EXPECT_EQ(owner.Count(layers::kLayerNudged), 1);

    const QPoint from = CentreOf(1);
    QTest::mousePress(ctrl.get(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(ctrl.get(), from + QPoint(30, 30));
    Pump();
    const int layer = ctrl->LayerEditor().FindLayer(1);
    EXPECT_EQ(ctrl->LayerEditor().Layers()[layer].screenRect.left, 131);
    ctrl->SetEditMode(false);
    QTest::mouseRelease(ctrl.get(), Qt::LeftButton, Qt::NoModifier, from + QPoint(30, 30));
    Pump();
    EXPECT_EQ(ctrl->LayerEditor().Layers()[layer].screenRect.left, 101);
    EXPECT_EQ(owner.Count(layers::kLayerMoved), 0);
    EXPECT_EQ(Widget(1)->Geometry().givenRect.left, 101);
}

// The wheel turns a fader outside the editor, not in it.
TEST_F(PlexaCtrlTest, TheWheelOperatesNoWidgetInTheEditor) {
    ctrl->LoadPage(false, false, MakePage(1, {MakeItem(1, 0, 0.1f, 0.1f, 0.3f, 0.9f, "fader")}));
    auto wheel = [&] {
        const QPointF at = CentreOf(1);
        QWheelEvent event(at, ctrl->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(ctrl.get(), &event);
        Pump();
    };
    const double resting = Widget(1)->Value();
    ctrl->SetEditMode(true);
    wheel();
    EXPECT_DOUBLE_EQ(Widget(1)->Value(), resting);
    ctrl->SetEditMode(false);
    wheel();
    EXPECT_NE(Widget(1)->Value(), resting);
}

TEST_F(PlexaCtrlTest, StatesFromAnotherThreadArePaintedOnTheWindowThread) {
    ctrl->LoadPage(false, false, MakePage(1, {MakeItem(1, 0, 0.1f, 0.1f, 0.9f, 0.3f, "fader")}));
    ItemState state;
    state.name = "fader";
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            state.x = static_cast<float>(i % 100);
            ctrl->ApplyItemStates({state});
        }
    });
    for (int i = 0; i < 20; ++i) {
        ctrl->grab();
        Pump();
    }
    worker.join();
    Pump();
    EXPECT_DOUBLE_EQ(Widget(1)->Value(), 99.0);
}

// A page with a button beneath where a popup opens, and a label laid over another button; the
// popup has two buttons, the box around them its area.
PanelPage PageUnderPopup() {
    return MakePage(1, {MakeItem(1, 1, 0.5f, 0.5f, 0.9f, 0.9f, "Info"),
                        MakeItem(3, 1, 0.1f, 0.1f, 0.3f, 0.3f, "Scene"),
                        MakeItem(2, 2, 0.1f, 0.1f, 0.3f, 0.3f, "Scene caption")});
}
PanelPage PopupOverPage() {
    return MakePage(7, {MakeItem(70, 1, 0.6f, 0.6f, 0.7f, 0.7f, "[PageId:7]Close"),
                        MakeItem(71, 1, 0.75f, 0.75f, 0.85f, 0.85f, "[PageId:7]More")});
}

// What the operator sees is what a press reaches: inside a popup only the popup, whether the
// press comes from the mouse or a finger; widgets of one page laid over each other all get it.
TEST_F(PlexaCtrlTest, APressOverAPopupReachesOnlyThePopup) {
    struct Case {
        const char* what;
        bool touch;
    };
    for (const Case& c : {Case{"mouse", false}, Case{"finger", true}}) {
        SCOPED_TRACE(c.what);
        ctrl->LoadPage(false, true, PageUnderPopup());
        ctrl->LoadPage(true, false, PopupOverPage());
        const auto tap = [&](QPoint at) {
            platform::AdvanceTick(600);  // past every widget's press hold-off
            owner.events.clear();
            if (c.touch) {
                auto fingers = Fingers();
                fingers.press(0, at);
                fingers.commit();
                fingers.release(0, at);
                fingers.commit();
            } else {
                QTest::mouseClick(ctrl.get(), Qt::LeftButton, Qt::NoModifier, at);
            }
            Pump();
        };
        const QPoint onClose = CentreOf(70);  // over Info as well
        const QPoint inPopupOnInfo(static_cast<int>(0.72 * kWidth),
                                   static_cast<int>(0.72 * kHeight));

        tap(onClose);
        EXPECT_EQ(CodesFor(70), (std::vector<int>{panel::kPanelPress, panel::kPanelRelease}));
        EXPECT_TRUE(CodesFor(1).empty());

        tap(inPopupOnInfo);  // between the popup's buttons: nothing beneath is pressed
        EXPECT_EQ(owner.Codes(), std::vector<int>{panel::kPanelLeftPress});

        // Outside the popup both widgets of the page under the point get the press.
        tap(CentreOf(3));
        EXPECT_EQ(CodesFor(3), (std::vector<int>{panel::kPanelPress, panel::kPanelRelease}));
        EXPECT_EQ(CodesFor(2), std::vector<int>{panel::kPanelRelease});

        // A popup whose items went covers nothing any more.
        ctrl->RemoveItemsContaining("[PageId:7]");
        tap(inPopupOnInfo);
        EXPECT_EQ(CodesFor(1), (std::vector<int>{panel::kPanelPress, panel::kPanelRelease}));
    }
}

TEST_F(PlexaCtrlTest, ARightPressOverAPopupNamesOnlyThePopupsItems) {
    ctrl->LoadPage(false, false, PageUnderPopup());
    ctrl->LoadPage(true, false, PopupOverPage());
    QTest::mousePress(ctrl.get(), Qt::RightButton, Qt::NoModifier, CentreOf(70));
    QTest::mousePress(ctrl.get(), Qt::RightButton, Qt::NoModifier,
                      QPoint(static_cast<int>(0.72 * kWidth), static_cast<int>(0.72 * kHeight)));
    Pump();
    ASSERT_EQ(owner.Codes(), (std::vector<int>{panel::kPanelRightPress, panel::kPanelRightPress}));
    EXPECT_EQ(owner.events[0].lParam, 70);
    EXPECT_EQ(owner.events[1].lParam, -1);
}

// A popup placed into a frame covers the whole frame, not only the box around its items.
TEST_F(PlexaCtrlTest, APopupCoversTheFrameItWasPlacedIn) {
    ctrl->LoadPage(false, false, PageUnderPopup());
    ctrl->LoadPage(true, false, PopupOverPage(),
                   panel::PageFrame{"[PageId:7]", 0.5f, 1.0f, 0.5f, 1.0f});
    platform::AdvanceTick(600);
    QTest::mouseClick(ctrl.get(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(static_cast<int>(0.55 * kWidth), static_cast<int>(0.55 * kHeight)));
    Pump();
    EXPECT_EQ(owner.Codes(), std::vector<int>{panel::kPanelLeftPress});

    // Closed, the page beneath is pressed again, and the popup opens again.
    ctrl->ClosePage(7);
    EXPECT_EQ(ctrl->PageText(), "[PageId:1]");
    platform::AdvanceTick(600);
    QTest::mouseClick(ctrl.get(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(static_cast<int>(0.55 * kWidth), static_cast<int>(0.55 * kHeight)));
    Pump();
    EXPECT_EQ(CodesFor(1), (std::vector<int>{panel::kPanelPress, panel::kPanelRelease}));
    ctrl->LoadPage(true, false, PopupOverPage());
    EXPECT_TRUE(ctrl->FindItem(70).has_value());
}

// Labels and plain panels post no press, but their release is reported like a button's.
TEST_F(PlexaCtrlTest, TapsOnLabelsAndPanelsReportTheirRelease) {
    for (const int itemKind : {2, 3}) {
        SCOPED_TRACE(itemKind);
        owner.events.clear();
        ctrl->LoadPage(false, true, MakePage(1, {MakeItem(4, itemKind, 0.1f, 0.1f, 0.5f, 0.5f)}));
        Press(4);
        Release(4);
        EXPECT_EQ(owner.Codes(), (std::vector<int>{panel::kPanelLeftPress, panel::kPanelRelease}));
        EXPECT_EQ(owner.events.back().lParam, controls::PackWidgetKey(Widget(4)->Key()));
    }
}

// A page shown again shows what the server last sent for its items, as the server still holds
// it, and reports nothing: those states were acted on when they came.
TEST_F(PlexaCtrlTest, APageShownAgainShowsTheLastStatesQuietly) {
    WidgetItem scene = MakeItem(2, 1, 0.3f, 0.1f, 0.4f, 0.3f, "scene");
    scene.label = "Scene B";
    const PanelPage stage = MakePage(1, {MakeItem(1, 8, 0.1f, 0.1f, 0.2f, 0.9f, "level"), scene,
                                         MakeItem(3, 17, 0.5f, 0.1f, 0.9f, 0.3f, "notes"),
                                         MakeItem(4, 2, 0.5f, 0.5f, 0.9f, 0.7f, "talk")});
    ctrl->LoadPage(false, false, stage);
    std::vector<ItemState> states(4);
    states[0].name = "level";
    states[0].x = 97.0f;
    states[1].name = "Scene B";
    states[1].x = 1.0f;
    states[2].name = "notes";
    states[2].text = "S_Text-Doors open-E_Text)";
    states[3].name = "talk";
    states[3].text = "[PlaySpeak]hello";
    ctrl->ApplyItemStates(states);
    Pump();
    ASSERT_FALSE(owner.events.empty());  // acted on once, as they came

    ctrl->LoadPage(false, false, MakePage(2, {}));
    owner.events.clear();
    ctrl->LoadPage(false, false, stage);
    Pump();
    EXPECT_DOUBLE_EQ(Widget(1)->Value(), 97.0);
    EXPECT_DOUBLE_EQ(Widget(2)->fadeLevel, 1.0);
    EXPECT_EQ(Widget(3)->caption, "Doors open");
    EXPECT_EQ(ctrl->StateText(3), "S_Text-Doors open-E_Text)");
    EXPECT_EQ(ctrl->FindItem(4)->speakText, "[PlaySpeak]hello");
    EXPECT_TRUE(owner.events.empty());

    // A radio group that cleared a member clears what the page shows next time.
    ctrl->SetKnownStateX("Scene B", 0.0f);
    ctrl->LoadPage(false, false, MakePage(2, {}));
    ctrl->LoadPage(false, false, stage);
    EXPECT_DOUBLE_EQ(Widget(2)->fadeLevel, 0.0);

    // A new panel description starts afresh: its pages wait for the states that come with it.
    ctrl->DestroyWidgets();
    ctrl->LoadPage(false, true, stage);
    EXPECT_DOUBLE_EQ(Widget(1)->Value(), 0.0);
}

// A push button is painted lit from a state above 0 and unlit again from a state of 0.
TEST_F(PlexaCtrlTest, ButtonStatesLightTheButton) {
    WidgetItem button = MakeItem(5, 1, 0.25f, 0.25f, 0.75f, 0.75f, "Scene B");
    button.thumbStyle.color1 = 0xFF0000FF;  // resting: blue
    button.thumbStyle.color2 = 0xFFFF8000;  // lit: orange
    ctrl->LoadPage(false, false, MakePage(1, {button}));
    const auto centre = [&] { return ctrl->grab().toImage().pixel(CentreOf(5)) & 0xFFFFFF; };
    Pump();
    EXPECT_EQ(centre(), 0x0000FFu);
    for (const auto& [x, colour] :
         {std::pair{1.0f, 0xFF8000u}, std::pair{0.0f, 0x0000FFu}, std::pair{55.0f, 0xFF8000u}}) {
        SCOPED_TRACE(x);
        ItemState state;
        state.name = "Scene B";
        state.x = x;
        ctrl->ApplyItemStates({state});
        Pump();
        EXPECT_EQ(centre(), colour);
    }
}

// Two fingers drag two faders at once: each finger moves its own fader and each fader reports
// its own values, press and release.
TEST_F(PlexaCtrlTest, TwoFingersDragTwoFadersAtOnce) {
    ctrl->LoadPage(false, false,
                   MakePage(1, {MakeItem(1, 0, 0.1f, 0.1f, 0.2f, 0.9f, "left"),
                                MakeItem(2, 0, 0.6f, 0.1f, 0.7f, 0.9f, "right")}));
    const double start = Widget(1)->Value();  // both faders start in the middle
    const QPoint left = CentreOf(1);
    const QPoint right = CentreOf(2);
    auto fingers = Fingers();
    fingers.press(0, left);
    fingers.commit();
    fingers.stationary(0).press(1, right);
    fingers.commit();
    Pump();
    for (int step = 1; step <= 5; ++step) {
        platform::AdvanceTick(60);  // past the drag's notify interval
        fingers.move(0, left - QPoint(0, 8 * step)).move(1, right + QPoint(0, 12 * step));
        fingers.commit();
        Pump();
    }
    const auto valuesOf = [&](int id) {
        const std::vector<int> codes = CodesFor(id);
        return std::count(codes.begin(), codes.end(), panel::kPanelValueChanged);
    };
    EXPECT_GE(valuesOf(1), 4);
    ASSERT_GE(valuesOf(2), 4);
    // Opposite directions: one fader went up, the other down.
    EXPECT_LT((Widget(1)->Value() - start) * (Widget(2)->Value() - start), 0.0);

    fingers.release(0, left - QPoint(0, 40)).stationary(1);
    fingers.commit();
    Pump();
    ASSERT_FALSE(CodesFor(1).empty());
    EXPECT_EQ(CodesFor(1).back(), panel::kPanelRelease);
    EXPECT_TRUE(Widget(2)->Interaction().pressed);  // the other finger still holds its fader
    fingers.release(1, right + QPoint(0, 60));
    fingers.commit();
    Pump();
    EXPECT_EQ(CodesFor(2).front(), panel::kPanelPress);
    EXPECT_EQ(CodesFor(2).back(), panel::kPanelRelease);
}

// The watch for a lost release counts a widget held by a finger as held, whatever the mouse
// buttons are; and a mouse click elsewhere leaves the finger's widget alone.
TEST_F(PlexaCtrlTest, AWidgetHeldByAFingerIsHeld) {
    ctrl->LoadPage(false, false,
                   MakePage(1, {MakeItem(1, 0, 0.1f, 0.1f, 0.2f, 0.9f, "fader"),
                                MakeItem(2, 1, 0.5f, 0.1f, 0.9f, 0.4f, "button")}));
    leftButtonDown = false;
    auto fingers = Fingers();
    fingers.press(0, CentreOf(1));
    fingers.commit();
    Pump();
    ASSERT_TRUE(ctrl->TimerRunning(3));
    ctrl->FireTimer(3);
    Pump();
    EXPECT_EQ(owner.Count(panel::kPanelRelease), 0);

    // The mouse operates another control meanwhile; its release is the button's only.
    Press(2);
    Release(2);
    EXPECT_EQ(CodesFor(2), (std::vector<int>{panel::kPanelPress, panel::kPanelRelease}));
    EXPECT_EQ(CodesFor(1), std::vector<int>{panel::kPanelPress});
    ctrl->FireTimer(3);
    Pump();
    EXPECT_EQ(owner.Count(panel::kPanelRelease), 1);
    EXPECT_TRUE(Widget(1)->Interaction().pressed);

    fingers.release(0, CentreOf(1));
    fingers.commit();
    Pump();
    EXPECT_EQ(CodesFor(1), (std::vector<int>{panel::kPanelPress, panel::kPanelRelease}));
    EXPECT_FALSE(ctrl->TimerRunning(3));
}

}  // namespace
