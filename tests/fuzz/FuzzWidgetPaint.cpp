// A panel description from any bytes, shown page by page on a real panel control and painted
// offscreen: every widget it makes, with whatever look, texts, rectangle, rotation and value
// the description carries, must paint without a fault and in bounded time (a paint that runs
// away shows as this target's time-out). The drive root is a folder that does not exist, so
// the pictures the description names are missing, or, named by a path of this machine, read
// (or refused: devices) as the panel would read them.
#include <QApplication>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/ByteStream.h"
#include "panel/CPlexaCtrl.h"
#include "panel/PanelReader.h"
#include "platform/PathMap.h"

namespace {

using namespace velmora;

// Pages shown per input: enough for the seeds, few enough to keep every run short.
constexpr std::size_t kMaxPages = 3;
constexpr int kWidth = 320;
constexpr int kHeight = 180;

struct Stage {
    Stage() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "fuzz_widget_paint";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        platform::PathMap::SetDriveRoot("/nonexistent/velmora-fuzz-drives");
        owner = new QObject;
        control = new panel::CPlexaCtrl(nullptr, owner, QRect(0, 0, kWidth, kHeight));
    }

    QApplication* app = nullptr;
    QObject* owner = nullptr;
    panel::CPlexaCtrl* control = nullptr;
    QImage frame{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
};

// Kept for the life of the process, as the fuzzing engines expect of a target's globals.
Stage& TheStage() {
    static Stage* stage = new Stage;
    return *stage;
}

void Paint(Stage& stage) {
    QPainter painter(&stage.frame);
    stage.control->Render(painter, QRect(0, 0, kWidth, kHeight));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Stage& stage = TheStage();
    net::ByteStream stream(std::string_view(reinterpret_cast<const char*>(data), size));
    panel::PanelModel model;
    panel::ReadPanel(stream, model);
    const std::size_t pages = std::min(model.pages.size(), kMaxPages);
    for (std::size_t i = 0; i < pages; ++i) {
        const panel::PanelPage& page = model.pages[i];
        stage.control->ShowPage(page, i % 2 == 1, true);
        Paint(stage);
        // Then each widget at a value from its item, of any size, and pressed.
        for (const panel::WidgetItem& item : page.items) {
            if (controls::CPngSliderCtrl* widget = stage.control->WidgetOf(item.itemId)) {
                widget->SetValue(item.valueParam);
                widget->SetFraction(item.valueParam);
                widget->padRadius = item.valueParam;
                const platform::Rect& r = widget->Geometry().givenRect;
                widget->ProcessHostedMessage(controls::HostedMessage{
                    controls::MouseMessage::kLeftDown,
                    static_cast<int>((std::int64_t{r.left} + r.right) / 2),
                    static_cast<int>((std::int64_t{r.top} + r.bottom) / 2), true, 0});
            }
        }
        Paint(stage);
    }
    stage.control->DestroyWidgets();
    // What the control posted (repaints, panel events) is handled now, not piled up.
    QCoreApplication::processEvents();
    return 0;
}
