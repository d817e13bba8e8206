#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <string>
#include <vector>

#include "layers/CMoveLayerCtrl.h"
#include "winmsg/DragNotify.h"
#include "winmsg/PostedMessage.h"

namespace velmora::layers {
namespace {

namespace menu = layer_menu;

// Stands in for the panel control: keeps what the editor posts.
class LayerOwner : public QObject {
public:
    struct Message {
        std::uint32_t id;
        std::intptr_t wParam;
        std::intptr_t lParam;
    };
    std::vector<Message> messages;

    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const Message& m : messages) {
            if (m.id == WM_LAYER_NOTIFY) {
                codes.push_back(static_cast<int>(m.wParam));
            }
        }
        return codes;
    }

protected:
    void customEvent(QEvent* event) override {
        if (const winmsg::PostedMessage* msg = winmsg::AsPostedMessage(event)) {
            messages.push_back(Message{msg->id(), msg->wParam(), msg->lParam()});
        }
    }
};

// Fractions of a 1000 x 500 area land within a pixel of where decimal arithmetic puts them.
void ExpectNear(const LayerRect& actual, const LayerRect& expected) {
    EXPECT_NEAR(actual.left, expected.left, 1);
    EXPECT_NEAR(actual.top, expected.top, 1);
    EXPECT_NEAR(actual.right, expected.right, 1);
    EXPECT_NEAR(actual.bottom, expected.bottom, 1);
}

std::vector<int> Ids(const std::vector<LayerMenuEntry>& entries) {
    std::vector<int> ids;
    for (const LayerMenuEntry& e : entries) {
        ids.push_back(e.separator ? 0 : e.id);
    }
    return ids;
}

// Three layers side by side on a 1000 x 500 editor, 100 x 50 pixels each:
// L0 (100,50)-(200,100), L1 (300,50)-(400,100), L2 (500,50)-(600,100).
class LayerEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor.SetSize(1000, 500);
        editor.SetDisplayMapProbe([this] { return displayMap; });
        editor.SetMenuChooser([this](const std::vector<LayerMenuEntry>& entries, LayerPoint) {
            offered.push_back(entries);
            return choice;
        });
        for (int i = 0; i < 3; ++i) {
            const int index = editor.AddLayer("L" + std::to_string(i), 0.1, 0.1, 0);
            editor.SetLayerBounds(index,
                                  LayerBounds{0.1f, 0.2f, 0.1f + 0.2f * static_cast<float>(i),
                                              0.2f + 0.2f * static_cast<float>(i)});
            editor.Layer(index)->pageId = 10 + i;
        }
        editor.TakeDirtyRects();
    }
    void Pump() { QCoreApplication::sendPostedEvents(); }
    void Click(int x, int y, bool ctrl = false) {
        editor.OnLeftDown(x, y, ctrl, false);
        editor.OnLeftUp(x, y);
    }
    // Chooses `id` from the menu of a right press at the point.
    void Choose(int x, int y, int id) {
        choice = id;
        editor.OnRightDown(x, y);
        choice = 0;
    }
    LayerRect Rect(int index) const { return editor.Layers()[index].screenRect; }

    LayerOwner owner;
    CMoveLayerCtrl editor{&owner};
    bool displayMap = false;
    int choice = 0;
    std::vector<std::vector<LayerMenuEntry>> offered;
};

TEST_F(LayerEditorTest, HandlesAreTheCornersAndEdgeMidpointsWithinSixPixels) {
    ASSERT_EQ(Rect(0), (LayerRect{100, 50, 200, 100}));
    struct Case {
        double x, y;
        int expected;
    };
    const Case cases[] = {
        // Corners are even, clockwise from the top-left; edge midpoints odd.
        {100, 50, 0},
        {150, 50, 1},
        {200, 50, 2},
        {200, 75, 3},
        {200, 100, 4},
        {150, 100, 5},
        {100, 100, 6},
        {100, 75, 7},
        // 6 pixels away still takes the handle, 7 no longer does.
        {94, 50, 0},
        {206, 100, 4},
        {150, 44, 1},
        {100, 81, 7},
        {93, 50, CMoveLayerCtrl::kNone},
        {150, 43, CMoveLayerCtrl::kNone},
        {107, 50, CMoveLayerCtrl::kBody},
        {100, 82, CMoveLayerCtrl::kBody},
        {104.3, 54.3, 0},                  // 6.08 pixels, truncated to 6
        {107, 57, CMoveLayerCtrl::kBody},  // 9.9 pixels
        {150, 75, CMoveLayerCtrl::kBody},  // the middle is body, not a handle
        {250, 75, CMoveLayerCtrl::kNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editor.HandleTest(0, c.x, c.y), c.expected) << c.x << "," << c.y;
    }
}

TEST_F(LayerEditorTest, ANewLayerIsAFractionOfTheArea) {
    const int index = editor.AddLayer("new", 0.5, 0.5, 0);
    const LayerBounds b = editor.Layers()[index].bounds;
    EXPECT_FLOAT_EQ(b.right - b.left, 0.3f);
    EXPECT_FLOAT_EQ(b.bottom - b.top, 0.15f);
    EXPECT_EQ(Rect(index), (LayerRect{500, 250, 800, 325}));
    // Without a position it goes where the last right press was.
    editor.menuDisabled = true;
    editor.OnRightDown(200, 400);
    const int placed = editor.AddLayer("placed", 0.0, 0.0, 0);
    EXPECT_EQ(Rect(placed).left, 200);
    EXPECT_EQ(Rect(placed).top, 400);
    editor.SetSize(500, 250);  // a resize keeps the fractions
    EXPECT_EQ(Rect(index), (LayerRect{250, 125, 400, 162}));
    EXPECT_EQ(Rect(1), (LayerRect{150, 25, 200, 50}));
}

TEST_F(LayerEditorTest, CtrlPressAddsToTheSelection) {
    Click(150, 75);
    Click(350, 75, true);
    EXPECT_EQ(editor.Selection(), (std::vector<int>{0, 1}));
    EXPECT_EQ(editor.Current(), 1);
    // A press on a layer already selected keeps the selection and makes it current.
    Click(150, 75);
    EXPECT_EQ(editor.Selection(), (std::vector<int>{0, 1}));
    EXPECT_EQ(editor.Current(), 0);
    // A plain press on another layer selects it alone.
    Click(550, 75);
    EXPECT_EQ(editor.Selection(), std::vector<int>{2});
    EXPECT_TRUE(editor.Layers()[2].selected);
    EXPECT_FALSE(editor.Layers()[0].selected);
    Pump();
    EXPECT_EQ(owner.Codes(), std::vector<int>(4, kLayerPress));
}

TEST_F(LayerEditorTest, DraggingTheSelectionMovesEveryLayerInItAndReportsAtTheEnd) {
    editor.Select(0, false);
    editor.Select(2, true);
    editor.OnLeftDown(150, 75, false, false);
    EXPECT_TRUE(editor.OnMouseMove(200, 100, true));
    EXPECT_TRUE(editor.OnMouseMove(250, 125, true));
    Pump();
    EXPECT_EQ(owner.Codes(), std::vector<int>{kLayerPress});  // nothing while dragging
    EXPECT_TRUE(editor.OnLeftUp(250, 125));
    EXPECT_EQ(Rect(0), (LayerRect{200, 100, 300, 150}));
    EXPECT_EQ(Rect(1), (LayerRect{300, 50, 400, 100}));
    EXPECT_EQ(Rect(2), (LayerRect{600, 100, 700, 150}));
    EXPECT_FLOAT_EQ(editor.Layers()[0].bounds.left, 0.2f);
    Pump();
    EXPECT_EQ(owner.Codes(), (std::vector<int>{kLayerPress, kLayerMoved}));

    // A press without a move reports no geometry.
    owner.messages.clear();
    Click(250, 125);
    Pump();
    EXPECT_EQ(owner.Codes(), std::vector<int>{kLayerPress});
}

TEST_F(LayerEditorTest, AHandleDragSizesTheCurrentLayerOnly) {
    struct Case {
        int handle;
        int dx, dy;
        LayerRect expected;
    };
    const Case cases[] = {
        {4, 20, 10, {100, 50, 220, 110}},  // a corner moves two edges
        {7, 30, 40, {130, 50, 200, 100}},  // an edge moves one
        {1, 0, 70, {100, 98, 200, 100}},   // an edge stays two pixels from its opposite
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        editor.SetLayerBounds(0, LayerBounds{0.1f, 0.2f, 0.1f, 0.2f});
        editor.Select(0, false);
        editor.Select(1, true);
        editor.Select(0, true);
        const LayerPoint h = editor.Layers()[0].handles[c.handle];
        const int x = static_cast<int>(h.x);
        const int y = static_cast<int>(h.y);
        editor.OnLeftDown(x, y, false, false);
        editor.OnMouseMove(x + c.dx, y + c.dy, true);
        editor.OnLeftUp(x + c.dx, y + c.dy);
        EXPECT_EQ(Rect(0), c.expected);
        EXPECT_EQ(Rect(1), (LayerRect{300, 50, 400, 100}));
    }
}

TEST_F(LayerEditorTest, ShiftAtThePressDragsInStepsOfFivePixels) {
    editor.OnLeftDown(150, 75, false, true);
    EXPECT_DOUBLE_EQ(editor.StepFactor(), 5.0);
    editor.OnMouseMove(157, 76, true);
    editor.OnLeftUp(157, 76);
    EXPECT_EQ(Rect(0), (LayerRect{105, 50, 205, 100}));
    editor.OnLeftDown(150, 75, false, false);
    EXPECT_DOUBLE_EQ(editor.StepFactor(), 1.0);
}

TEST_F(LayerEditorTest, ARubberBandSelectsTheLayersItTouches) {
    Click(150, 75);
    editor.OnLeftDown(250, 20, false, false);  // beside every layer
    EXPECT_TRUE(editor.Selection().empty());
    EXPECT_EQ(editor.Current(), -1);
    EXPECT_TRUE(editor.OnMouseMove(520, 60, true));
    EXPECT_TRUE(editor.OnLeftUp(520, 60));
    EXPECT_EQ(editor.Selection(), (std::vector<int>{1, 2}));
}

TEST_F(LayerEditorTest, ArrowKeysNudgeTheSelection) {
    EXPECT_FALSE(editor.OnKeyDown(0x01000014, false));  // nothing selected
    editor.Select(1, false);
    EXPECT_TRUE(editor.OnKeyDown(0x01000014, false));  // right
    EXPECT_TRUE(editor.OnKeyDown(0x01000015, true));   // down, five with Shift
    EXPECT_EQ(Rect(1), (LayerRect{301, 55, 401, 105}));
    Pump();
    EXPECT_EQ(owner.Codes(), (std::vector<int>{kLayerNudged, kLayerNudged}));
}

// Entry 20 with three layers selected: the two others take the current layer's left edge.
TEST_F(LayerEditorTest, AlignmentEntriesMoveTheOtherSelectedLayers) {
    struct Case {
        int entry;
        LayerRect other;  // layer 0 afterwards
    };
    // Layer 1 is current; layer 0 is made 80 x 40 at (120, 200) first.
    const Case cases[] = {
        {menu::kAlignLeft, {300, 200, 380, 240}},  {menu::kAlignRight, {320, 200, 400, 240}},
        {menu::kAlignTop, {120, 50, 200, 90}},     {menu::kSameWidth, {120, 200, 220, 240}},
        {menu::kSameHeight, {120, 200, 200, 250}}, {menu::kSameSize, {120, 200, 220, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        editor.SetLayerBounds(0, LayerBounds{0.4f, 0.48f, 0.12f, 0.2f});
        editor.SetLayerBounds(2, LayerBounds{0.6f, 0.7f, 0.7f, 0.75f});
        editor.Select(0, false);
        editor.Select(2, true);
        editor.Select(1, true);
        owner.messages.clear();
        Choose(350, 75, c.entry);
        ASSERT_FALSE(offered.empty());
        const std::vector<int> ids = Ids(offered.back());
        EXPECT_NE(std::find(ids.begin(), ids.end(), c.entry), ids.end());
        ExpectNear(Rect(0), c.other);
        EXPECT_EQ(Rect(1), (LayerRect{300, 50, 400, 100}));
        Pump();
        EXPECT_EQ(owner.Codes(), std::vector<int>{kLayerAligned});
    }
    // The third layer followed too: left edges equal, widths kept.
    editor.SetLayerBounds(0, LayerBounds{0.4f, 0.48f, 0.12f, 0.2f});
    editor.SetLayerBounds(2, LayerBounds{0.6f, 0.7f, 0.7f, 0.75f});
    Choose(350, 75, menu::kAlignLeft);
    EXPECT_EQ(Rect(0).left, 300);
    EXPECT_EQ(Rect(2).left, 300);
    EXPECT_NEAR(Rect(0).Width(), 80, 1);
    EXPECT_NEAR(Rect(2).Width(), 50, 1);
}

TEST_F(LayerEditorTest, AlignmentWithoutACurrentLayerDoesNothing) {
    editor.Select(0, false);
    editor.Select(1, true);
    editor.RemoveLayer(1);  // the current layer goes; layer 0 stays selected
    EXPECT_EQ(editor.Current(), -1);
    EXPECT_EQ(editor.Selection(), std::vector<int>{0});
    const LayerRect before = Rect(0);
    editor.RunMenuEntry(menu::kAlignLeft, CMoveLayerCtrl::kBody);
    EXPECT_EQ(Rect(0), before);
    // Nor does such a selection get a menu: the press is one where no menu is offered.
    editor.OnRightDown(700, 300);
    EXPECT_TRUE(offered.empty());
    Pump();
    EXPECT_EQ(owner.Codes(), std::vector<int>{kLayerRightPress});
}

TEST_F(LayerEditorTest, CopyBlendingGoesToSelectedLayersThatKeepAValue) {
    editor.Layer(0)->hasBlendValue = true;
    editor.Layer(1)->hasBlendValue = true;
    editor.Layer(1)->blendParams = {0.25f, 0.5f};
    editor.SetBlendValue(1, 0.75f);
    editor.SetBlendValue(2, 0.75f);  // kept only with a blend value
    EXPECT_FLOAT_EQ(editor.GetBlendValue(2), 0.0f);
    editor.Select(0, false);
    editor.Select(2, true);
    editor.Select(1, true);
    Choose(350, 75, menu::kCopyBlending);
    EXPECT_EQ(editor.Layers()[0].blendParams, (std::array<float, 2>{0.25f, 0.5f}));
    EXPECT_FLOAT_EQ(editor.GetBlendValue(0), 0.75f);
    EXPECT_FLOAT_EQ(editor.GetBlendValue(2), 0.0f);
}

TEST_F(LayerEditorTest, TheMenuOffersWhatThePressPointAllows) {
    using namespace menu;
    struct Case {
        const char* what;
        int x, y;
        bool displayMap;
        int deleteKey;
        std::vector<int> ids;
    };
    // Layer 0 is current and alone selected.
    const Case cases[] = {
        {"corner", 100, 50, false, 0, {kStickTo, kScaleCornerTo}},
        {"corner, Display Map open", 200, 100, true, 0, {kStickTo}},
        {"side edge", 200, 75, false, 0, {kScaleEdgeTo, kCopyWidthFrom}},
        {"top edge", 150, 50, false, 0, {kScaleEdgeTo, kCopyHeightFrom}},
        {"bottom edge, Display Map open", 150, 100, true, 0, {kCopyHeightFrom}},
        {"body, Display Map open",
         150,
         75,
         true,
         0,
         {kDisplaySettings, kCopyGeometry, kPasteGeometry}},
        {"body, deletable", 150, 75, false, -1, {kDelete}},
        {"body", 150, 75, false, 0, {}},
        {"beside", 700, 300, true, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor.Select(0, false);
        displayMap = c.displayMap;
        editor.Layer(0)->deleteKey = c.deleteKey;
        EXPECT_EQ(Ids(editor.MenuEntriesAt(c.x, c.y)), c.ids);
    }
    editor.Layer(0)->deleteKey = -1;
    EXPECT_EQ(editor.MenuEntriesAt(150, 75).back().caption, "Delete L0");
    displayMap = true;
    EXPECT_EQ(editor.MenuEntriesAt(150, 75)[1].caption, "Copy geometry && blending");

    // Several selected: the alignment entries join, after a separator.
    editor.Select(1, true);
    EXPECT_EQ(Ids(editor.MenuEntriesAt(300, 50)),
              (std::vector<int>{kStickTo, 0, 20, 21, 22, 23, 24, 25}));
    editor.Layer(1)->hasBlendValue = true;
    EXPECT_EQ(Ids(editor.MenuEntriesAt(700, 300)), (std::vector<int>{20, 21, 22, 23, 24, 25, 28}));

    // Entries 5 and 8 are the owner's, offered once it names them.
    editor.SetOwnerEntry(5, "Add Output");
    editor.SetOwnerEntry(8, "Reset Map");
    editor.Select(0, false);
    EXPECT_EQ(Ids(editor.MenuEntriesAt(100, 50)),
              (std::vector<int>{kStickTo, 0, kOwnerEntry5, kOwnerEntry8}));
    Choose(100, 50, kOwnerEntry5);
    Choose(100, 50, kOwnerEntry8);
    Pump();
    EXPECT_EQ(owner.Codes(), (std::vector<int>{kLayerMenuEntry5, kLayerMenuEntry8}));
}

TEST_F(LayerEditorTest, ARightPressOnAPanelLayerPostsInsteadOfAMenu) {
    const int panel = editor.AddLayer("Panel", 0.5, 0.5, 0);
    editor.Select(panel, false);
    const LayerRect r = Rect(panel);
    editor.OnRightDown((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // With nothing current and nothing selected there is no menu either.
    editor.ClearSelection();
    editor.OnRightDown(150, 75);
    // Nor while the menu is turned off, and then nothing is posted.
    editor.menuDisabled = true;
    editor.OnRightDown(150, 75);
    EXPECT_TRUE(offered.empty());
    Pump();
    ASSERT_EQ(owner.messages.size(), 2u);
    for (const LayerOwner::Message& m : owner.messages) {
        EXPECT_EQ(m.id, WM_LAYER_NOTIFY);
        EXPECT_EQ(m.wParam, kLayerRightPress);
        EXPECT_EQ(m.lParam, 0);
    }
}

TEST_F(LayerEditorTest, EntriesPostWithTheLayerAndTheHandle) {
    displayMap = true;
    editor.Select(1, false);
    Choose(350, 75, menu::kDisplaySettings);
    Choose(350, 75, menu::kCopyGeometry);
    Choose(350, 75, menu::kPasteGeometry);
    Pump();
    ASSERT_EQ(owner.messages.size(), 3u);
    EXPECT_EQ(owner.messages[0].wParam, kLayerDisplaySettings);
    EXPECT_EQ(owner.messages[0].lParam, CMoveLayerCtrl::kBody);
    EXPECT_EQ(owner.messages[1].wParam, kLayerCopyGeometry);
    EXPECT_EQ(owner.messages[1].lParam, 1);
    EXPECT_EQ(owner.messages[2].wParam, kLayerPasteGeometry);
    EXPECT_EQ(owner.messages[2].lParam, 1);
}

// Layer 0 waits with a handle; the next press names the target by the target's handle.
TEST_F(LayerEditorTest, StickScaleAndCopyTakeTheTargetOfTheNextPress) {
    struct Case {
        const char* what;
        int entry;
        int sourceX, sourceY;  // the handle of layer 0 chosen with the menu
        int targetX, targetY;  // the press on layer 1
        LayerRect expected;    // layer 0 afterwards
    };
    const Case cases[] = {
        // Stick moves the layer, size kept: its bottom-right corner onto the top-left one.
        {"stick", menu::kStickTo, 200, 100, 300, 50, {200, 0, 300, 50}},
        // Scale moves the corner alone: the layer grows to the target's corner.
        {"scale corner", menu::kScaleCornerTo, 200, 100, 400, 100, {100, 50, 400, 100}},
        // An edge scales along its own axis only, wherever the target handle lies.
        {"scale edge", menu::kScaleEdgeTo, 200, 75, 350, 100, {100, 50, 350, 100}},
        // Copies take the size of the layer pressed, 150 x 100 here.
        {"copy width", menu::kCopyWidthFrom, 200, 75, 350, 75, {100, 50, 250, 100}},
        {"copy height", menu::kCopyHeightFrom, 150, 100, 350, 75, {100, 50, 200, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor.SetLayerBounds(0, LayerBounds{0.1f, 0.2f, 0.1f, 0.2f});
        editor.SetLayerBounds(1, c.entry == menu::kCopyWidthFrom || c.entry == menu::kCopyHeightFrom
                                     ? LayerBounds{0.1f, 0.3f, 0.3f, 0.45f}
                                     : LayerBounds{0.1f, 0.2f, 0.3f, 0.4f});
        editor.Select(0, false);
        Choose(c.sourceX, c.sourceY, c.entry);
        ASSERT_EQ(editor.PendingSource(), 0);
        owner.messages.clear();
        editor.OnLeftDown(c.targetX, c.targetY, false, false);
        editor.OnLeftUp(c.targetX, c.targetY);
        EXPECT_EQ(editor.PendingSource(), -1);
        EXPECT_EQ(editor.Selection(), std::vector<int>{0});  // the target press selects nothing
        ExpectNear(Rect(0), c.expected);
        Pump();
        EXPECT_EQ(owner.Codes(), (std::vector<int>{kLayerMoved, kLayerPress}));
    }
}

TEST_F(LayerEditorTest, PendingModesFollowTheEntries) {
    struct Case {
        int entry;
        int x, y;
        PendingMode mode;
    };
    const Case cases[] = {
        {menu::kStickTo, 100, 50, PendingMode::kStick},
        {menu::kScaleCornerTo, 100, 50, PendingMode::kScale},
        {menu::kScaleEdgeTo, 100, 75, PendingMode::kScale},
        {menu::kCopyWidthFrom, 100, 75, PendingMode::kCopyWidth},
        {menu::kCopyHeightFrom, 150, 50, PendingMode::kCopyHeight},
    };
    for (const Case& c : cases) {
        editor.Select(0, false);
        Choose(c.x, c.y, c.entry);
        EXPECT_EQ(editor.Pending(), c.mode) << c.entry;
        EXPECT_EQ(editor.PendingHandle(), editor.HandleTest(0, c.x, c.y));
        editor.CancelGesture();
        EXPECT_EQ(editor.PendingSource(), -1);
    }
}

TEST_F(LayerEditorTest, AStickOntoABodyOrBesideIsCancelled) {
    for (const auto& [x, y] : {std::pair{350, 75}, std::pair{700, 300}}) {
        editor.Select(0, false);
        Choose(200, 100, menu::kStickTo);
        ASSERT_EQ(editor.PendingSource(), 0);
        editor.OnLeftDown(x, y, false, false);
        editor.OnLeftUp(x, y);
        EXPECT_EQ(editor.PendingSource(), -1);
        EXPECT_EQ(Rect(0), (LayerRect{100, 50, 200, 100}));
    }
    Pump();
    EXPECT_EQ(owner.Codes(), (std::vector<int>{kLayerPress, kLayerPress}));
}

TEST_F(LayerEditorTest, RemovingLayersForgetsWhatNamedThem) {
    editor.Select(0, false);
    editor.Select(2, true);
    Choose(600, 50, menu::kStickTo);  // layer 2 waits for a target
    ASSERT_EQ(editor.PendingSource(), 2);
    editor.RemoveLayer(1);
    EXPECT_EQ(editor.Selection(), (std::vector<int>{0, 1}));
    EXPECT_EQ(editor.Current(), 1);
    EXPECT_EQ(editor.PendingSource(), 1);
    EXPECT_EQ(editor.Layers()[editor.Current()].pageId, 12);
    EXPECT_EQ(editor.FindLayer(11), -1);

    editor.RemoveLayer(1);
    EXPECT_EQ(editor.Selection(), std::vector<int>{0});
    EXPECT_EQ(editor.Current(), -1);
    EXPECT_EQ(editor.CurrentName(), "");
    EXPECT_EQ(editor.PendingSource(), -1);

    editor.Select(0, false);
    editor.Clear();  // a new page
    EXPECT_TRUE(editor.Selection().empty());
    EXPECT_EQ(editor.Current(), -1);
    EXPECT_EQ(editor.PendingSource(), -1);
}

TEST_F(LayerEditorTest, DeleteRemovesTheCurrentLayerWhenItsKeyAllows) {
    editor.Layer(1)->deleteKey = -1;
    editor.Select(1, false);
    Choose(350, 75, menu::kDelete);
    ASSERT_EQ(editor.Layers().size(), 2u);
    EXPECT_EQ(editor.FindLayer(11), -1);
    EXPECT_EQ(editor.Current(), -1);
    EXPECT_TRUE(editor.Selection().empty());
    // A layer that may not be deleted stays, whatever asks.
    editor.Select(0, false);
    editor.RunMenuEntry(menu::kDelete, CMoveLayerCtrl::kBody);
    EXPECT_EQ(editor.Layers().size(), 2u);
}

TEST_F(LayerEditorTest, ADropPressesAtItsPointAndGoesOnUnchanged) {
    editor.OnDragMessage(0, 4242, 350, 75);
    EXPECT_TRUE(editor.Selection().empty());  // a drag passing over selects nothing
    editor.OnDragMessage(1, 4242, 350, 75);
    EXPECT_EQ(editor.Selection(), std::vector<int>{1});
    Pump();
    ASSERT_EQ(owner.messages.size(), 3u);
    EXPECT_EQ(owner.messages[0].id, winmsg::WM_DRAG_NOTIFY);
    EXPECT_EQ(owner.messages[0].wParam, 0);
    EXPECT_EQ(owner.messages[0].lParam, 4242);
    EXPECT_EQ(owner.messages[1].id, WM_LAYER_NOTIFY);
    EXPECT_EQ(owner.messages[1].wParam, kLayerPress);
    EXPECT_EQ(owner.messages[2].id, winmsg::WM_DRAG_NOTIFY);
    EXPECT_EQ(owner.messages[2].wParam, 1);
    EXPECT_EQ(owner.messages[2].lParam, 4242);
}

bool Inside(const LayerRect& inner, const LayerRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// A drag repaints where the dragged layer was and is, nothing else.
TEST_F(LayerEditorTest, ADragMarksOnlyWhatMovedForRepainting) {
    editor.OnLeftDown(150, 75, false, false);
    editor.TakeDirtyRects();
    constexpr int m = CMoveLayerCtrl::kPaintMargin;
    for (int step = 1; step <= 20; ++step) {
        ASSERT_TRUE(editor.OnMouseMove(150 + step, 75 + step, true));
        const std::vector<LayerRect> dirty = editor.TakeDirtyRects();
        ASSERT_FALSE(dirty.empty());
        const LayerRect was{100 + step - 1 - m, 50 + step - 1 - m, 200 + step + m, 100 + step + m};
        for (const LayerRect& r : dirty) {
            EXPECT_TRUE(Inside(r, was))
                << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        }
    }
    editor.OnLeftUp(170, 95);
    // Selecting another layer repaints the two layers whose look changed.
    editor.TakeDirtyRects();
    Click(550, 75);
    for (const LayerRect& r : editor.TakeDirtyRects()) {
        EXPECT_TRUE(Inside(r, LayerRect{120 - m, 70 - m, 220 + m, 120 + m}) ||
                    Inside(r, LayerRect{500 - m, 50 - m, 600 + m, 100 + m}));
    }
}

TEST_F(LayerEditorTest, LabelsAndTheSelectedOutlineArePainted) {
    editor.SetNumberOffset(100);
    editor.Layer(0)->line2 = "Stage";
    editor.Layer(0)->line3 = "Left";
    EXPECT_EQ(editor.LabelOf(editor.Layers()[0], false), "L0 110\nStage\nLeft");
    EXPECT_EQ(editor.LabelOf(editor.Layers()[0], true), "\nL0 110");

    editor.Select(1, false);
    editor.Select(2, true);
    QImage image(1000, 500, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        editor.Paint(painter);
    }
    // The selected layer 1's 2-pixel outline; the unselected layer 0's light 1-pixel one.
    EXPECT_EQ(image.pixel(350, 50) | 0xFF000000u, 0xFFC82846u);
    EXPECT_EQ(image.pixel(150, 50) | 0xFF000000u, 0xFFFFFFDCu);
    // The current layer 2 has its handles as dots and green lines between them.
    EXPECT_EQ(image.pixel(550, 85) | 0xFF000000u, 0xFF00FF00u);
    // A clip that meets no layer paints none.
    QImage clipped(1000, 500, QImage::Format_ARGB32_Premultiplied);
    clipped.fill(Qt::black);
    {
        QPainter painter(&clipped);
        editor.Paint(painter, LayerRect{700, 300, 900, 400});
    }
    EXPECT_EQ(clipped.pixel(350, 50), QColor(Qt::black).rgba());
}

}  // namespace
}  // namespace velmora::layers
