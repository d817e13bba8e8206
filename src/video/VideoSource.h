#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QUrl>
#include <string>

namespace velmora::video {

// The source text of a video request as the player opens it. A URL with a scheme of at least two
// letters ("http://", "rtsp://", "file://") is used as it stands; any other text is a path of
// the system ("C:\Shows\intro.mp4", "\\host\share\a.mp4", or a path of this machine) and is read
// where the path map puts it. An empty text is no source (an empty URL).
QUrl SourceUrl(const std::string& source);

// An item's rectangle, kept in fractions of the panel control's client area, in pixels of a
// client area of `client`: each edge scaled and truncated, as the panel control places its
// widgets.
QRect ScaleToClient(const QRectF& fractions, const QSize& client);

}  // namespace velmora::video
