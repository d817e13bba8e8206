// The panel list the server sends (command 128), as the settings dialog reads it into names and
// numbers.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/SettingsDialogLogic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const velmora::PanelListEntry& entry : velmora::ParsePanelEntries(text)) {
        // Two characters give at most two digits; a name is part of the text.
        if (entry.number < -9 || entry.number > 99 || entry.displayName.size() > size) {
            std::abort();
        }
    }
    return 0;
}
