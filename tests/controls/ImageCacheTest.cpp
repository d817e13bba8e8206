#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <filesystem>
#include <string>

#include "controls/CPngSliderCtrl.h"
#include "controls/ImageCache.h"
#include "controls/WidgetRenderer.h"
#include "platform/PathMap.h"
#include "support/TempDir.h"

namespace velmora::controls {
namespace {

constexpr QRgb kFace = 0xFF203040;
constexpr QRgb kPicture = 0xFF00C080;

// The system's drives under a fresh folder, for the length of one test.
class PictureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_PreviousRoot = platform::PathMap::DriveRoot();
        platform::PathMap::SetDriveRoot(m_Drives.path().string());
        ImageCache::Shared().Clear();
    }
    void TearDown() override {
        ImageCache::Shared().Clear();
        platform::PathMap::SetDriveRoot(m_PreviousRoot);
    }

    // Writes a picture of one colour where a Windows path of the system lies on this machine.
    static void WritePicture(const std::string& windowsPath, QRgb color, int w = 16, int h = 16) {
        const std::filesystem::path file = platform::PathMap::ToNative(windowsPath);
        std::filesystem::create_directories(file.parent_path());
        QImage picture(w, h, QImage::Format_ARGB32);
        picture.fill(color);
        ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));
    }

    // A picture panel (kind 18) showing `name` over a face of its own colour: the centre pixel
    // tells whether the picture was drawn.
    static QRgb CentreOfPicturePanel(const std::string& name) {
        CPngSliderCtrl w;
        w.style = 1;
        w.kind = 18;
        w.faceStyle.color1 = kFace;
        w.faceStyle.borderFraction = 0.0f;
        w.stateImages[0] = name;
        w.SetWidgetRect(0, 0, 60, 40);
        QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        RenderWidget(p, w);
        p.end();
        return image.pixel(30, 20);
    }

private:
    test::TempDir m_Drives;
    std::string m_PreviousRoot;
};

TEST_F(PictureFiles, PictureNamedBeforeItsFileArrivesAppearsOnceTheFileIsWritten) {
    // The server names a picture in a description before it sends the file (command 161); the
    // notice that the file was written names the file of this machine.
    const std::string name = "C:\\Orvantis\\Panel Image\\logo.png";
    EXPECT_EQ(CentreOfPicturePanel(name), kFace) << "no file yet: the face";
    WritePicture(name, kPicture);
    ImageCache::Shared().Forget(platform::PathMap::ToNative(name));
    EXPECT_EQ(CentreOfPicturePanel(name), kPicture);

    // A file replaced again, and forgotten by the server's own name this time.
    WritePicture(name, 0xFFFF0000);
    ImageCache::Shared().Forget(name);
    EXPECT_EQ(CentreOfPicturePanel(name), 0xFFFF0000u);
}

TEST_F(PictureFiles, BareFileNamesAreThePanelImageFolders) {
    WritePicture("C:\\Orvantis\\Panel Image\\poster.png", kPicture);
    EXPECT_EQ(ImageCache::NativePath("poster.png"),
              platform::PathMap::ToNative("C:\\Orvantis\\Panel Image\\poster.png"));
    EXPECT_EQ(CentreOfPicturePanel("poster.png"), kPicture);
    // Both names of one file are one entry: the file is read once.
    const int loads = ImageCache::Shared().LoadCount();
    EXPECT_EQ(CentreOfPicturePanel("C:\\Orvantis\\Panel Image\\poster.png"), kPicture);
    EXPECT_EQ(ImageCache::Shared().LoadCount(), loads);
    // A path of this machine stands as it is.
    EXPECT_EQ(ImageCache::NativePath("/srv/pictures/a.png"), "/srv/pictures/a.png");
    EXPECT_EQ(ImageCache::NativePath(""), "");
}

TEST_F(PictureFiles, DevicesAndFoldersAreNoPictures) {
    WritePicture("C:\\Orvantis\\Panel Image\\real.png", kPicture);
    for (const std::string name : {"/dev/zero", "C:\\Orvantis\\Panel Image", "/dev/null"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ImageCache::Shared().Get(name).isNull());
    }
}

TEST_F(PictureFiles, OriginalsStayWithinTheirBudgetDroppingTheLeastRecentlyDrawn) {
    // Pictures of 16 x 16 x 4 bytes; room for three.
    constexpr std::size_t kPictureBytes = 16 * 16 * 4;
    ImageCache cache(ImageCache::Limits{3 * kPictureBytes, 3 * kPictureBytes, 100});
    for (int i = 0; i < 6; ++i) {
        WritePicture("C:\\p\\" + std::to_string(i) + ".png", kPicture);
    }
    auto draw = [&cache](int i) {
        EXPECT_FALSE(cache.Get("C:\\p\\" + std::to_string(i) + ".png").isNull());
        EXPECT_FALSE(cache.Scaled("C:\\p\\" + std::to_string(i) + ".png", 16, 16).isNull());
    };
    draw(0);
    draw(1);
    draw(2);
    draw(0);  // 0 is now more recent than 1 and 2
    EXPECT_EQ(cache.LoadCount(), 3);
    draw(3);  // drops 1, the least recently drawn
    EXPECT_EQ(cache.OriginalCount(), 3u);
    EXPECT_LE(cache.OriginalBytes(), 3 * kPictureBytes);
    EXPECT_LE(cache.ScaledBytes(), 3 * kPictureBytes);
    draw(0);
    EXPECT_EQ(cache.LoadCount(), 4) << "0 was kept";
    draw(1);
    EXPECT_EQ(cache.LoadCount(), 5) << "1 was dropped and is read again";
    for (int i = 0; i < 6; ++i) {
        draw(i);
    }
    EXPECT_LE(cache.OriginalBytes(), 3 * kPictureBytes);
    EXPECT_LE(cache.OriginalCount(), 3u);

    // Names of missing files cost no bytes but count as entries.
    ImageCache few(ImageCache::Limits{1 << 20, 1 << 20, 4});
    for (int i = 0; i < 50; ++i) {
        few.Get("C:\\missing\\" + std::to_string(i) + ".png");
    }
    EXPECT_LE(few.OriginalCount(), 4u);
}

}  // namespace
}  // namespace velmora::controls
