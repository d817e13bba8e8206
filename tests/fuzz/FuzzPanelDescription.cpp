// The panel description reader over any bytes; what it reads must write back and read again
// to the same description (compared as bytes: a NaN read from the input equals itself there).
// Then everything that interprets a read description: popup frames from the page labels, the
// page font, picture sets, widget kinds and pixel rectangles.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "controls/PictureList.h"
#include "net/ByteStream.h"
#include "panel/PageFont.h"
#include "panel/PageFrames.h"
#include "panel/PanelGeometry.h"
#include "panel/PanelKinds.h"
#include "panel/PanelReader.h"
#include "panel/PanelWriter.h"

namespace {

using namespace velmora;

void Interpret(const panel::PanelModel& model) {
    if (!model.pages.empty() && model.StartPageIndex() >= model.pages.size()) {
        std::abort();
    }
    for (const panel::PanelPage& page : model.pages) {
        panel::FontFromLogFont(page.font);
        const std::vector<panel::PageFrame> frames = panel::PageFrames(page);
        if (frames.size() != page.labels.size()) {
            std::abort();
        }
        for (const panel::PageFrame& frame : frames) {
            panel::PanelPage placed = page;
            panel::MapPageIntoFrame(placed, frame);
            for (const panel::WidgetItem& item : placed.items) {
                panel::ItemPixelRect(item, 1920, 1080);
            }
        }
        for (const panel::WidgetItem& item : page.items) {
            panel::ItemPixelRect(item, 1920, 1080);
            const auto kind = panel::WidgetKindFor(panel::KindOf(item));
            controls::ParsePictureSet(item.pictureSet, kind ? KindCode(kind->widgetKind) : 15);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    net::ByteStream stream(std::string_view(reinterpret_cast<const char*>(data), size));
    panel::PanelModel model;
    panel::ReadPanel(stream, model);
    const std::string written = panel::WritePanel(model);
    net::ByteStream again(written);
    panel::PanelModel back;
    panel::ReadPanel(again, back);
    if (panel::WritePanel(back) != written) {
        std::abort();
    }
    Interpret(model);
    return 0;
}
