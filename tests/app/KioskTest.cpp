/*
 * Tests the kiosk helpers. IsKiosk decides the mode from the settings. PointerHider is an
 * application-wide event filter that blanks the cursor on touch and restores it on mouse movement.
 * ScreenSaverInhibitor asks the desktop's ScreenSaver service over D-Bus to inhibit and releases
 * the cookie when destroyed. The D-Bus tests start a private dbus-daemon per test, register a fake
 * service on one connection and give the inhibitor another. The remaining tests check that with no
 * service or no bus at all the inhibitor holds no cookie.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/Kiosk.h"
#include "support/WaitUntil.h"

namespace velmora {
namespace {

TEST(Kiosk, OnlyAFullScreenStartWithoutTopBar) {
    // All four flag combinations are tried; the streamed flags name the failing case.
    for (const bool fullScreen : {false, true}) {
        for (const bool topBar : {false, true}) {
            PanelSettings settings;
            settings.m_StartFullScreen = fullScreen;
            settings.m_ShowTopBar = topBar;
            EXPECT_EQ(IsKiosk(settings), fullScreen && !topBar) << fullScreen << topBar;
        }
    }
}

TEST(Kiosk, ATouchHidesThePointerUntilTheMouseMoves) {
    QWidget window;
    window.resize(200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Held in a unique_ptr so it can be destroyed mid-test while the cursor is hidden.
    auto hider = std::make_unique<PointerHider>();
    qApp->installEventFilter(hider.get());
    // Registered with Qt for the rest of the run; held in a static so the leak check sees it.
    static QPointingDevice* const finger = QTest::createTouchDevice();

    // The first touch press sets an application override cursor of BlankCursor.
    QTest::touchEvent(&window, finger).press(0, QPoint(50, 50));
    EXPECT_TRUE(hider->Hidden());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    // The finger's own moves, and the mouse events made from them, keep it hidden.
    QTest::touchEvent(&window, finger).move(0, QPoint(60, 60));
    QTest::touchEvent(&window, finger).release(0, QPoint(60, 60));
    EXPECT_TRUE(hider->Hidden());

    // A mouse's move (QTest moves the offscreen cursor without an event, so it is sent here).
    QMouseEvent move(QEvent::MouseMove, QPointF(120, 120), window.mapToGlobal(QPointF(120, 120)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers synchronously, so the hider has already reacted when the next line checks
    // it.
    QApplication::sendEvent(&window, &move);
    EXPECT_FALSE(hider->Hidden());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Hidden at the end of the run, the pointer comes back with the hider.
    QTest::touchEvent(&window, finger).press(0, QPoint(50, 50));
    QTest::touchEvent(&window, finger).release(0, QPoint(50, 50));
    // Destroying the hider while hidden must remove its override cursor.
    hider.reset();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The desktop's screen saver service, as far as the panel uses it.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList inhibitedBy;
    std::vector<uint> released;

public slots:
    uint Inhibit(const QString& application, const QString& /*reason*/) {
        inhibitedBy << application;
        // A fixed cookie lets the test check that the inhibitor stored this value and later
        // released the same one.
        return 4242;
    }
    void UnInhibit(uint cookie) { released.push_back(cookie); }
};

// A session bus of the test's own (dbus-daemon), ended with the test.
class PrivateBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // --print-address=1 writes the bus address to stdout; --nofork keeps the daemon as this
        // QProcess's own child so kill ends it.
        m_Daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_Daemon.waitForStarted(10000)) << "dbus-daemon is not installed";
        // The address may arrive in pieces, so output is gathered until a newline, which trimmed()
        // then drops.
        ASSERT_TRUE(test::WaitUntil([&] {
            m_Daemon.waitForReadyRead(50);
            m_Address += QString::fromUtf8(m_Daemon.readAllStandardOutput());
            return m_Address.contains(QLatin1Char('\n'));
        }));
        m_Address = m_Address.trimmed();
    }
    void TearDown() override {
        // Each connection opened through Connect is dropped before the daemon is killed.
        for (const QString& name : m_Names) {
            QDBusConnection::disconnectFromBus(name);
        }
        m_Daemon.kill();
        m_Daemon.waitForFinished(10000);
    }
    // The name is recorded so TearDown can disconnect it.
    QDBusConnection Connect(const QString& name) {
        m_Names << name;
        return QDBusConnection::connectToBus(m_Address, name);
    }

    QProcess m_Daemon;
    QString m_Address;
    QStringList m_Names;
};

TEST_F(PrivateBusTest, TheScreenSaverIsHeldOffWhileThePanelRuns) {
    QDBusConnection desktop = Connect(QStringLiteral("desktop"));
    ASSERT_TRUE(desktop.isConnected());
    FakeScreenSaver service;
    // The fake is exported at the inhibitor's own path and service name, so the inhibitor's
    // Inhibit call reaches it.
    ASSERT_TRUE(desktop.registerObject(QString::fromLatin1(ScreenSaverInhibitor::kPath), &service,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(desktop.registerService(QString::fromLatin1(ScreenSaverInhibitor::kService)));

    auto inhibitor = std::make_unique<ScreenSaverInhibitor>(Connect(QStringLiteral("panel")));
    QSignalSpy answered(inhibitor.get(), &ScreenSaverInhibitor::Answered);
    // Answered is emitted once the reply arrives; its first argument is true when a cookie was
    // obtained.
    ASSERT_TRUE(answered.wait(10000));
    EXPECT_TRUE(answered.at(0).at(0).toBool());
    EXPECT_EQ(inhibitor->Cookie(), 4242u);
    EXPECT_EQ(service.inhibitedBy, QStringList{QStringLiteral("velmora-panel")});

    // The UnInhibit call from the destructor arrives asynchronously, so events are processed until
    // the fake records it.
    inhibitor.reset();
    EXPECT_TRUE(test::WaitUntil([&] {
        QCoreApplication::processEvents();
        return !service.released.empty();
    }));
    EXPECT_EQ(service.released, std::vector<uint>{4242u});
}

TEST_F(PrivateBusTest, NoScreenSaverServiceBreaksNothing) {
    // No service is registered on this bus, so the call fails: Answered carries false and no
    // cookie is held.
    ScreenSaverInhibitor inhibitor(Connect(QStringLiteral("panel")));
    QSignalSpy answered(&inhibitor, &ScreenSaverInhibitor::Answered);
    ASSERT_TRUE(answered.wait(10000));
    EXPECT_FALSE(answered.at(0).at(0).toBool());
    EXPECT_FALSE(inhibitor.Cookie().has_value());
}

TEST(Kiosk, NoBusAtAllBreaksNothing) {
    // A connection under a name never opened is not connected; the inhibitor must still construct
    // and hold no cookie.
    ScreenSaverInhibitor inhibitor(QDBusConnection(QStringLiteral("no such bus")));
    EXPECT_FALSE(inhibitor.Cookie().has_value());
}

}  // namespace
}  // namespace velmora

#include "KioskTest.moc"
