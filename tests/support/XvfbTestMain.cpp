// The main of a test suite that needs a real X server with a window manager: it starts its own
// Xvfb and window manager on a free display, runs every test of the suite there with one
// QApplication on the xcb platform, and stops both afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "support/WaitUntil.h"
#include "support/XvfbSession.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    velmora::test::XvfbSession display;
    std::string error;
    if (!display.Start(1280, 800, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    setenv("DISPLAY", display.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int result = 1;
    {
        QApplication app(argc, argv);
        velmora::test::SetWaitIdle([] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        result = RUN_ALL_TESTS();
    }
    display.Stop();
    return result;
}
