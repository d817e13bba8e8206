/*
 * Parses a picture-set text into a PictureList and maps the pointer onto it. PictureAt turns an x
 * coordinate into a picture index through the scroll offset. ScrollPictures moves the scroll
 * relative to scrollAtPress, which must hold the scroll taken when the press began.
 */
#include "controls/PictureList.h"

#include <algorithm>
#include <cmath>

#include "net/TagText.h"

namespace velmora::controls {

PictureList ParsePictureSet(std::string_view text, int widgetKind) {
    PictureList list;
    // Kinds other than 16 become 15, and the tag can only raise a strip to 16.
    list.kind = widgetKind == 16 ? 16 : 15;
    if (net::GetTagInt(text, "[PicKind:", "]") == 16) {
        list.kind = 16;
    }
    std::string current;
    auto flush = [&list, &current] {
        const auto first = current.find_first_not_of(" \t");
        const auto last = current.find_last_not_of(" \t");
        // Blank segments and the "[PicKind:" segment are dropped. Example: "a.png|[PicKind:16]|
        // b.png " gives files a.png and b.png with kind 16.
        if (first != std::string::npos && current.compare(first, 9, "[PicKind:") != 0) {
            list.files.push_back(current.substr(first, last - first + 1));
        }
        current.clear();
    };
    for (char c : text) {
        if (c == '|' || c == ';' || c == '\n' || c == '\r') {
            flush();
        } else {
            current.push_back(c);
        }
    }
    flush();
    return list;
}

int PictureAt(const PictureList& list, double x, double left, double cellWidth) {
    if (!(cellWidth > 0.0) || !std::isfinite(x)) {
        return -1;
    }
    // Example: left 0, cell 50, scroll 1.5 and x 120 give 2.4 + 1.5 = 3.9, which floors to picture
    // 3.
    const double at = std::floor((x - left) / cellWidth + list.scroll);
    if (at < 0.0 || at >= static_cast<double>(list.files.size())) {
        return -1;
    }
    return static_cast<int>(at);
}

void ScrollPictures(PictureList& list, double dxPixels, double cellWidth) {
    if (!(cellWidth > 0.0) || !std::isfinite(dxPixels)) {
        return;
    }
    // With no pictures the scroll is pinned to 0; otherwise it stays within 0..size-1.
    const double last = list.files.empty() ? 0.0 : static_cast<double>(list.files.size() - 1);
    list.scroll = std::clamp(list.scrollAtPress + dxPixels / cellWidth, 0.0, last);
}

}  // namespace velmora::controls
