#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::controls {

// The pictures a picture strip (kinds 15 and 16) shows side by side, its scroll position and
// its selection.
struct PictureList {
    int kind = 15;                   // 15: pictures drawn in perspective; 16: a flat strip
    std::vector<std::string> files;  // picture paths as the server names them
    double scroll = 0.0;             // index of the picture at the strip's left edge
    double scrollAtPress = 0.0;
    int selected = -1;  // the chosen picture, -1 none
    int mark = -1;      // the picture under a press in progress, -1 none
    std::uint64_t lastScrollTime = 0;
    bool scrolledSinceNotice = false;
};

// The picture set text of an item: picture paths separated by '|', ';' or line breaks, with an
// optional "[PicKind:16]" that makes a kind-15 strip a flat one.
PictureList ParsePictureSet(std::string_view text, int widgetKind);

// Width of one picture cell in a strip `height` pixels high: the pictures are square.
inline double PictureCellWidth(double height) {
    return height > 1.0 ? height : 1.0;
}

// The picture under `x` in a strip from `left`; -1 when none is there.
int PictureAt(const PictureList& list, double x, double left, double cellWidth);

// Scrolls to the press position moved by `dxPixels` (press x minus current x), kept within the
// pictures.
void ScrollPictures(PictureList& list, double dxPixels, double cellWidth);

}  // namespace velmora::controls
