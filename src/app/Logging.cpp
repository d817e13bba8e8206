/*
 * Defines one Qt logging category per subsystem, maps a subsystem's name to its category, and
 * installs a sink so that lines from the platform library land in those categories. CategoryOf is
 * the shared lookup for both the sink and any caller that knows only a subsystem's name.
 */
#include "app/Logging.h"

#include <string_view>

#include "platform/Log.h"

namespace velmora {

Q_LOGGING_CATEGORY(lcPlatform, "velmora.platform")
Q_LOGGING_CATEGORY(lcNet, "velmora.net")
Q_LOGGING_CATEGORY(lcAudio, "velmora.audio")
Q_LOGGING_CATEGORY(lcSchedule, "velmora.schedule")
Q_LOGGING_CATEGORY(lcControls, "velmora.controls")
Q_LOGGING_CATEGORY(lcLayers, "velmora.layers")
Q_LOGGING_CATEGORY(lcVideo, "velmora.video")
Q_LOGGING_CATEGORY(lcPanel, "velmora.panel")
Q_LOGGING_CATEGORY(lcApp, "velmora.app")

namespace {

// Each library line is logged as an unquoted warning under its subsystem's category, so a rule
// that turns off that category's warnings silences it.
void ToCategory(std::string_view subsystem, std::string_view line) {
    qCWarning(CategoryOf(subsystem)).noquote()
        << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

}  // namespace

const QLoggingCategory& CategoryOf(std::string_view subsystem) {
    struct Entry {
        std::string_view name;
        const QLoggingCategory& (*category)();
    };
    static constexpr Entry kEntries[] = {
        {"platform", lcPlatform}, {"net", lcNet},           {"audio", lcAudio},
        {"schedule", lcSchedule}, {"controls", lcControls}, {"layers", lcLayers},
        {"panel", lcPanel},       {"app", lcApp},           {"video", lcVideo},
    };
    // Linear search by exact name; an unknown or empty name falls through to lcApp.
    for (const Entry& entry : kEntries) {
        if (entry.name == subsystem) {
            return entry.category();
        }
    }
    return lcApp();
}

void RouteLibraryLogs() {
    platform::SetLogSink(&ToCategory);
}

}  // namespace velmora
