#pragma once

#include <QLoggingCategory>

namespace velmora {

// One category per subsystem: "velmora.<folder>". QT_LOGGING_RULES turns each on or off, for
// example "velmora.net.warning=false".
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcNet)
Q_DECLARE_LOGGING_CATEGORY(lcAudio)
Q_DECLARE_LOGGING_CATEGORY(lcSchedule)
Q_DECLARE_LOGGING_CATEGORY(lcControls)
Q_DECLARE_LOGGING_CATEGORY(lcLayers)
Q_DECLARE_LOGGING_CATEGORY(lcVideo)
Q_DECLARE_LOGGING_CATEGORY(lcPanel)
Q_DECLARE_LOGGING_CATEGORY(lcApp)

// The category of a subsystem's name ("net", "panel", ...); lcApp for a name it does not know.
const QLoggingCategory& CategoryOf(std::string_view subsystem);

// Routes the lines of the libraries below the window (platform::LogWarning) into the categories.
void RouteLibraryLogs();

}  // namespace velmora
