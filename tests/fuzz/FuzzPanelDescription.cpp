// The panel description reader over any bytes; what it reads must write back and read again
// to the same description (compared as bytes: a NaN read from the input equals itself there).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/ByteStream.h"
#include "panel/PanelReader.h"
#include "panel/PanelWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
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
    return 0;
}
