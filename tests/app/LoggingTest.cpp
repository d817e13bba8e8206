/*
 * Checks that RouteLibraryLogs sends platform::LogWarning lines into Qt logging under a
 * velmora.<subsystem> category, with unknown subsystems going to velmora.app. Qt's filter rules
 * then decide which of those lines reach the installed message handler.
 */
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <string>
#include <vector>

#include "app/Logging.h"
#include "platform/Log.h"

namespace velmora {
namespace {

// Global because Capture is a plain function pointer handler; cleared at the start of the test.
std::vector<std::string> g_Messages;

void Capture(QtMsgType, const QMessageLogContext& context, const QString& message) {
    g_Messages.push_back(std::string(context.category) + ": " + message.toStdString());
}

// The libraries' lines land in their subsystem's category, where the usual logging rules
// silence or keep them.
TEST(Logging, LibraryLinesGoToTheirSubsystemsCategory) {
    g_Messages.clear();
    // The previous handler is restored at the end, and the filter rules and log sink are reset, so
    // later tests see default logging.
    const QtMessageHandler previous = qInstallMessageHandler(&Capture);
    RouteLibraryLogs();
    platform::LogWarning("net", "3 received bytes outside any message dropped");
    platform::LogWarning("audio", "sound file x.wav could not be created");
    platform::LogWarning("unknown", "still said");
    // With net warnings disabled, "silenced" must be missing from the captured list.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.net.warning=false"));
    platform::LogWarning("net", "silenced");
    QLoggingCategory::setFilterRules(QString());
    platform::SetLogSink(nullptr);
    qInstallMessageHandler(previous);

    EXPECT_EQ(g_Messages, (std::vector<std::string>{
                              "velmora.net: 3 received bytes outside any message dropped",
                              "velmora.audio: sound file x.wav could not be created",
                              "velmora.app: still said",
                          }));
}

}  // namespace
}  // namespace velmora
