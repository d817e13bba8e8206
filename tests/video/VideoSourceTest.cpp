// How a video request's text and its item's rectangle become a source and a place.
#include <gtest/gtest.h>

#include <QDir>

#include "platform/PathMap.h"
#include "video/VideoSource.h"

namespace velmora::video {
namespace {

TEST(VideoSource, TextsBecomeFilesUnderTheDriveRootOrStayURLs) {
    platform::PathMap::SetDriveRoot("/drives");
    struct Case {
        std::string text;
        QString url;
    };
    const Case cases[] = {
        {"C:\\Shows\\intro.mp4", "file:///drives/C/Shows/intro.mp4"},
        {"\\\\media\\share\\loop 2.mov", "file:///drives/UNC/media/share/loop%202.mov"},
        {"/srv/video/a.mkv", "file:///srv/video/a.mkv"},
        {"http://media.local:8080/a.mp4", "http://media.local:8080/a.mp4"},
        {"rtsp://10.0.0.5/stream.sdp", "rtsp://10.0.0.5/stream.sdp"},
        // A drive letter is no scheme, even with slashes after it.
        {"D://clips/b.mp4", "file:///drives/D/clips/b.mp4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SourceUrl(c.text).toString(QUrl::FullyEncoded), c.url) << c.text;
    }
    // A bare name is a file of the working directory, as any other relative path.
    EXPECT_EQ(SourceUrl("intro.mp4").toLocalFile(), QDir::current().absoluteFilePath("intro.mp4"));
    EXPECT_TRUE(SourceUrl("").isEmpty());
    platform::PathMap::SetDriveRoot(platform::PathMap::DefaultDriveRoot());
}

TEST(VideoSource, ItemRectanglesScaleToTheClientAreaTruncated) {
    struct Case {
        QRectF fractions;  // left, top, right, bottom as points
        QSize client;
        QRect pixels;
    };
    const Case cases[] = {
        {QRectF(QPointF(0.25, 0.5), QPointF(0.75, 1.0)), QSize(800, 600),
         QRect(200, 300, 400, 300)},
        {QRectF(QPointF(0.0, 0.0), QPointF(1.0, 1.0)), QSize(640, 480), QRect(0, 0, 640, 480)},
        // 0.333 x 101 = 33.6, 0.666 x 101 = 67.2: each edge truncated, then the size between them.
        {QRectF(QPointF(0.333, 0.333), QPointF(0.666, 0.666)), QSize(101, 101),
         QRect(QPoint(33, 33), QSize(34, 34))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleToClient(c.fractions, c.client), c.pixels);
    }
}

}  // namespace
}  // namespace velmora::video
