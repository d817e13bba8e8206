/*
 * Tests that popup frames travel in a page's labels and that a popup page's items can be placed
 * inside a frame. A label made by MakeFrameLabel comes back through WritePanel, ReadPanel and
 * PageFrames with its text and four edges. MapPageIntoFrame scales each item's top and bottom into
 * the frame's vertical span, and its left and right into the frame's horizontal span.
 */
#include <gtest/gtest.h>

#include "net/ByteStream.h"
#include "panel/PageFrames.h"
#include "panel/PanelReader.h"
#include "panel/PanelWriter.h"

namespace velmora::panel {
namespace {

TEST(PageFrames, FramesTravelInThePageLabels) {
    PanelPage page;
    // After the round trip, PageType reports the reserved value set here.
    page.reserved = kPopupPage;
    page.labels.push_back(MakeFrameLabel({"[PageId:7]", 0.5f, 1.0f, 0.5f, 1.0f}));
    PanelModel model;
    model.pages.push_back(page);

    net::ByteStream stream(WritePanel(model));
    PanelModel back;
    ReadPanel(stream, back);
    ASSERT_EQ(back.pages.size(), 1u);
    EXPECT_EQ(PageType(back.pages[0]), kPopupPage);
    const std::vector<PageFrame> frames = PageFrames(back.pages[0]);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].text, "[PageId:7]");
    EXPECT_EQ(frames[0].top, 0.5f);
    EXPECT_EQ(frames[0].bottom, 1.0f);
    EXPECT_EQ(frames[0].left, 0.5f);
    EXPECT_EQ(frames[0].right, 1.0f);
}

TEST(PageFrames, PopupItemsAreMappedFieldByField) {
    PanelPage popup;
    WidgetItem whole;
    whole.top = 0.0f;
    whole.bottom = 1.0f;
    whole.left = 0.0f;
    whole.right = 1.0f;
    WidgetItem corner;
    corner.top = 0.0f;
    corner.bottom = 0.5f;
    corner.left = 0.5f;
    corner.right = 1.0f;
    popup.items = {whole, corner};

    // The lower right quarter of the panel; a frame wider than high keeps the axes apart.
    MapPageIntoFrame(popup, {"[PageId:7]", 0.5f, 1.0f, 0.5f, 1.0f});
    EXPECT_EQ(popup.items[0].top, 0.5f);
    EXPECT_EQ(popup.items[0].bottom, 1.0f);
    EXPECT_EQ(popup.items[0].left, 0.5f);
    EXPECT_EQ(popup.items[0].right, 1.0f);

    PanelPage wide;
    wide.items = {corner};
    // Frame top 0.25 and bottom 0.5 give a height of 0.25. The item's top of 0 maps to 0.25, and
    // its bottom of 0.5 maps to 0.25 + 0.5 × 0.25 = 0.375. The full-width frame leaves left 0.5
    // and right 1 unchanged.
    MapPageIntoFrame(wide, {"", 0.25f, 0.5f, 0.0f, 1.0f});
    EXPECT_EQ(wide.items[0].top, 0.25f);
    EXPECT_EQ(wide.items[0].bottom, 0.375f);
    EXPECT_EQ(wide.items[0].left, 0.5f);
    EXPECT_EQ(wide.items[0].right, 1.0f);
}

}  // namespace
}  // namespace velmora::panel
