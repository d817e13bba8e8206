#pragma once

#include <string>
#include <vector>

#include "panel/PanelModel.h"

namespace velmora::panel {

// Page members that the page actions name and the page record carries in fields of its own.
// The type is the page's `reserved` number; the frames a popup is placed into are its labels:
// each a text and four floats, top, bottom, left and right, as fractions of the panel.
inline constexpr std::int32_t kClosablePage = 2;  // kept in the page history
inline constexpr std::int32_t kPopupPage = 4;     // placed inside a frame of the current page

struct PageFrame {
    std::string text;
    float top = 0.0f;
    float bottom = 0.0f;
    float left = 0.0f;
    float right = 0.0f;
};

inline std::int32_t PageType(const PanelPage& page) {
    return page.reserved;
}

std::vector<PageFrame> PageFrames(const PanelPage& page);

// Places every item of `page` (a copy of a popup) inside `frame`: fractions of the whole panel
// become fractions of the frame, field by field.
void MapPageIntoFrame(PanelPage& page, const PageFrame& frame);

// The label record of a frame, for building panels.
PageLabel MakeFrameLabel(const PageFrame& frame);

}  // namespace velmora::panel
