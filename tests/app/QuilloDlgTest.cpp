/*
 * Exercises CQuilloDlg as a window: its title, icon and grey palette, the panel control filling
 * it, that Enter and Escape leave it open, and which settings files it reads and writes. It also
 * follows an appearance request from the server through a timer to a transparent panel background,
 * and checks the default rectangle used when no settings file exists. Each test points PathMap's
 * drive root at a fresh temporary folder, so Windows-style paths such as C:\Orvantis\Panel.vlx
 * resolve inside it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "app/CQuilloDlg.h"
#include "net/ByteStream.h"
#include "net/CommandText.h"
#include "panel/CPlexaCtrl.h"
#include "panel/PanelWriter.h"
#include "platform/PathMap.h"
#include "support/RecordingChannel.h"
#include "support/TempDir.h"
#include "winmsg/TimerTable.h"

namespace velmora {
namespace {

class QuilloDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any dialog is built, so every drive letter the dialog uses maps into this
        // test's own folder.
        platform::PathMap::SetDriveRoot(drives.path().string());
        std::filesystem::create_directories(drives / "C" / "Orvantis");
    }

    // Recognisable values for a settings file written before the dialog opens, so the test can see
    // that they were loaded.
    PanelSettings Stored() {
        PanelSettings s;
        s.m_PanelName = "Stage";
        s.m_WindowRect = {40, 50, 640, 450};
        s.m_AlwaysOnTop = false;
        return s;
    }

    test::TempDir drives;
};

TEST_F(QuilloDlgTest, OpensWithItsTitleIconAndBackground) {
    CQuilloDlg dlg(DialogConfig{"C:\\Orvantis\\Panel.vlx", 1200});
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Velmora panel"));
    EXPECT_FALSE(dlg.windowIcon().isNull());
    // The test expects constructing the dialog alone to create the Panel Image folder beside the
    // default settings file.
    EXPECT_TRUE(std::filesystem::is_directory(drives / "C" / "Orvantis" / "Panel Image"));

    EXPECT_EQ(dlg.palette().color(QPalette::Window), QColor(89, 89, 89));

    // The panel control covers the whole client area, in its own background until a panel
    // arrives.
    dlg.show();
    EXPECT_EQ(dlg.PanelCtrl().geometry(), dlg.rect());
    const QImage shot = dlg.grab().toImage();
    // The centre pixel has the panel control's dark colour, not the dialog's grey 89, which shows
    // the control draws over the whole window.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(0x1E, 0x1E, 0x1E));
}

TEST_F(QuilloDlgTest, EnterAndEscapeNeverCloseIt) {
    CQuilloDlg dlg(DialogConfig{"C:\\Orvantis\\Panel.vlx", 1200});
    dlg.show();
    QSignalSpy finished(&dlg, &QDialog::finished);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(&dlg, key);
    }
    // Pending events are run first, so a close queued by any of the keys would already show in the
    // checks.
    QApplication::processEvents();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(QuilloDlgTest, LoadsItsSettingsFileAndSavesWhereTold) {
    const std::string stage2 = (drives / "D" / "Stage2.vlx").string();
    std::filesystem::create_directories(drives / "D");
    ASSERT_TRUE(SaveSettingsFile(stage2, Stored()));

    CQuilloDlg dlg(DialogConfig{"D:\\Stage2.vlx", 1200});
    EXPECT_EQ(dlg.Settings().m_PanelName, "Stage");
    EXPECT_EQ(dlg.Settings().m_WindowRect, (WindowRect{40, 50, 640, 450}));

    dlg.Settings().m_PanelName = "Changed";
    // OnSave writes to the file the dialog loaded, here D:\Stage2.vlx.
    dlg.OnSave();
    PanelSettings saved;
    ASSERT_TRUE(LoadSettingsFile(stage2, saved));
    EXPECT_EQ(saved.m_PanelName, "Changed");

    // OK saves to the default file, whichever file is in use.
    const auto defaultFile = drives / "C" / "Orvantis" / "Panel.vlx";
    // The default file is absent beforehand, so finding it after OnOk proves OnOk wrote it.
    EXPECT_FALSE(std::filesystem::exists(defaultFile));
    dlg.OnOk();
    ASSERT_TRUE(LoadSettingsFile(defaultFile.string(), saved));
    EXPECT_EQ(saved.m_PanelName, "Changed");
}

TEST_F(QuilloDlgTest, AppearanceWithAlphaZeroMakesThePanelBackgroundTransparent) {
    CQuilloDlg dlg(DialogConfig{"C:\\Orvantis\\Panel.vlx", 4100});
    test::RecordingChannel channel;
    panel::PanelModel model;
    model.pages.resize(1);
    // The appearance request counts only once a panel has arrived.
    dlg.Commands().OnReceived(
        channel, 4107,
        net::ComposeBinaryCommand(160, "[packs:1][pack:1]", panel::WritePanel(model)));
    // The six int32 values follow the order the server-command test reads back: show command 5,
    // alpha 0, then the rectangle 10, 20, 410, 320.
    net::ByteStream request;
    for (std::int32_t v : {5, 0, 10, 20, 410, 320}) {
        request.AppendInt32(v);
    }
    dlg.Commands().OnReceived(channel, 4107,
                              net::ComposeBinaryCommand(151, "", std::string(request.bytes())));
    // The timer start may be queued rather than immediate, so the test accepts it at once or waits
    // up to two seconds.
    ASSERT_TRUE(dlg.Timers().IsRunning(5) ||
                QTest::qWaitFor([&] { return dlg.Timers().IsRunning(5); }, 2000));
    // The timer is fired by hand, and the test expects it to stop itself after one run.
    dlg.Timers().Fire(5);
    EXPECT_FALSE(dlg.Timers().IsRunning(5));
    EXPECT_TRUE(dlg.PanelCtrl().TransparentBackground());

    QImage image(dlg.PanelCtrl().size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    dlg.PanelCtrl().Render(painter, image.rect());
    painter.end();
    // The image starts white, so an alpha of 0 at the corner shows the render cleared the pixels
    // instead of painting over them.
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
}

TEST_F(QuilloDlgTest, WithoutASettingsFileTheWindowOpensAtTheDefaultRectangle) {
    CQuilloDlg dlg(DialogConfig{"C:\\Orvantis\\Panel.vlx", 1200});
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    // A quarter of the screen, offset by 100: on a 1920 by 1080 screen this gives {100, 100, 580,
    // 370}.
    EXPECT_EQ(dlg.Settings().m_WindowRect,
              (WindowRect{100, 100, desk.width() / 4 + 100, desk.height() / 4 + 100}));
}

}  // namespace
}  // namespace velmora
