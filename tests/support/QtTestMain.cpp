// One QApplication per test process, on the offscreen platform unless the caller chose one
// (tests that need a window manager run under Xvfb and set QT_QPA_PLATFORM=xcb).
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "support/WaitUntil.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Waits in these tests let the window's posted events, timers and deferred deletes run.
    velmora::test::SetWaitIdle([] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
