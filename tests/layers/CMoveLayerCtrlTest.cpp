#include <gtest/gtest.h>

#include <QCoreApplication>
#include <vector>

#include "layers/CMoveLayerCtrl.h"
#include "winmsg/PostedMessage.h"

namespace velmora::layers {
namespace {

class LayerOwner : public QObject {
public:
    std::vector<int> codes;

protected:
    void customEvent(QEvent* event) override {
        if (const winmsg::PostedMessage* msg = winmsg::AsPostedMessage(event);
            msg && msg->id() == WM_LAYER_NOTIFY) {
            codes.push_back(static_cast<int>(msg->wParam()));
        }
    }
};

class LayerEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor.SetSize(1000, 500);
        // Three layers side by side, 100 x 50 pixels each.
        for (int i = 0; i < 3; ++i) {
            const int index = editor.AddLayer("L" + std::to_string(i), 0.1, 0.1, 0);
            editor.SetLayerBounds(index,
                                  LayerBounds{0.1f, 0.2f, 0.1f + 0.2f * static_cast<float>(i),
                                              0.2f + 0.2f * static_cast<float>(i)});
            editor.Layer(index)->pageId = 10 + i;
        }
    }
    void Pump() { QCoreApplication::sendPostedEvents(); }

    LayerOwner owner;
    CMoveLayerCtrl editor{&owner};
};

TEST_F(LayerEditorTest, HandlesAreHitWithinSixPixels) {
    const LayerRect r = editor.Layers()[0].screenRect;
    ASSERT_EQ(r, (LayerRect{100, 50, 200, 100}));
    EXPECT_EQ(editor.HandleTest(0, r.left - 6, r.top), 0);
    EXPECT_EQ(editor.HandleTest(0, r.left + 7, r.top + 7), CMoveLayerCtrl::kBody);  // 9.9 px
    EXPECT_EQ(editor.HandleTest(0, r.left - 7, r.top), CMoveLayerCtrl::kNone);
    EXPECT_EQ(editor.HandleTest(0, r.right, (r.top + r.bottom) / 2 + 6), 3);
}

TEST_F(LayerEditorTest, CtrlPressAddsToTheSelection) {
    editor.OnLeftDown(150, 75, false, false);
    editor.OnLeftUp(150, 75);
    editor.OnLeftDown(350, 75, true, false);
    editor.OnLeftUp(350, 75);
    EXPECT_EQ(editor.Selection(), (std::vector<int>{0, 1}));
    EXPECT_EQ(editor.Current(), 1);
    editor.OnLeftDown(550, 75, false, false);
    EXPECT_EQ(editor.Selection(), std::vector<int>{2});
    Pump();
    EXPECT_EQ(owner.codes, (std::vector<int>{kLayerPress, kLayerPress, kLayerPress}));
}

TEST_F(LayerEditorTest, DraggingTheSelectionMovesEveryLayerInIt) {
    editor.Select(0, false);
    editor.Select(2, true);
    editor.OnLeftDown(150, 75, false, false);
    EXPECT_TRUE(editor.OnMouseMove(250, 125, true));
    EXPECT_TRUE(editor.OnLeftUp(250, 125));
    EXPECT_EQ(editor.Layers()[0].screenRect, (LayerRect{200, 100, 300, 150}));
    EXPECT_EQ(editor.Layers()[1].screenRect, (LayerRect{300, 50, 400, 100}));
    EXPECT_EQ(editor.Layers()[2].screenRect, (LayerRect{600, 100, 700, 150}));
    Pump();
    EXPECT_EQ(owner.codes, (std::vector<int>{kLayerPress, kLayerMoved}));
}

TEST_F(LayerEditorTest, RemovingALayerKeepsTheSelectionOnTheSameLayers) {
    editor.Select(0, false);
    editor.Select(2, true);
    editor.RemoveLayer(1);
    EXPECT_EQ(editor.Selection(), (std::vector<int>{0, 1}));
    EXPECT_EQ(editor.Current(), 1);
    EXPECT_EQ(editor.Layers()[editor.Current()].pageId, 12);
    EXPECT_EQ(editor.FindLayer(11), -1);
}

TEST_F(LayerEditorTest, LayersFollowTheEditorsSize) {
    editor.SetSize(500, 250);
    EXPECT_EQ(editor.Layers()[1].screenRect, (LayerRect{150, 25, 200, 50}));
}

}  // namespace
}  // namespace velmora::layers
