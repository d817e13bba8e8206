/*
 * Converts between a page's labels and popup frames. Each label's 16 data bytes hold four floats
 * in the order top, bottom, left, right; PageFrames decodes them and MakeFrameLabel encodes them.
 * MapPageIntoFrame rescales the items of a popup copy into one frame.
 */
#include "panel/PageFrames.h"

#include <cstring>

#include "net/ByteStream.h"

namespace velmora::panel {

std::vector<PageFrame> PageFrames(const PanelPage& page) {
    std::vector<PageFrame> frames;
    frames.reserve(page.labels.size());
    for (const PageLabel& label : page.labels) {
        PageFrame frame;
        frame.text = label.text;
        net::ByteStream data(
            std::string_view(reinterpret_cast<const char*>(label.data.data()), label.data.size()));
        data.ReadFloat(frame.top);
        data.ReadFloat(frame.bottom);
        data.ReadFloat(frame.left);
        data.ReadFloat(frame.right);
        frames.push_back(std::move(frame));
    }
    return frames;
}

void MapPageIntoFrame(PanelPage& page, const PageFrame& frame) {
    const float width = frame.right - frame.left;
    const float height = frame.bottom - frame.top;
    for (WidgetItem& item : page.items) {
        // Example: a frame with left 0.5 and right 0.9 has width 0.4, so an item left of 0.25
        // becomes 0.25 * 0.4 + 0.5 = 0.6.
        item.left = item.left * width + frame.left;
        item.right = item.right * width + frame.left;
        item.top = item.top * height + frame.top;
        item.bottom = item.bottom * height + frame.top;
    }
}

PageLabel MakeFrameLabel(const PageFrame& frame) {
    net::ByteStream data;
    data.AppendFloat(frame.top);
    data.AppendFloat(frame.bottom);
    data.AppendFloat(frame.left);
    data.AppendFloat(frame.right);
    PageLabel label;
    label.text = frame.text;
    // Copies exactly label.data.size() bytes (16), which is the four floats just appended.
    std::memcpy(label.data.data(), data.data(), label.data.size());
    return label;
}

}  // namespace velmora::panel
