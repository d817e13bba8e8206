/*
 * Turns a request's source text into a player URL, either as a URL or as a mapped local path, and
 * scales fractional item rectangles to client pixels.
 */
#include "video/VideoSource.h"

#include <QFile>
#include <QFileInfo>
#include <cctype>

#include "platform/PathMap.h"

namespace velmora::video {

namespace {

// "C:\..." has a one-letter "scheme": a drive, not a URL.
bool HasUrlScheme(const std::string& source) {
    const std::size_t colon = source.find("://");
    if (colon == std::string::npos || colon < 2) {
        return false;
    }
    if (std::isalpha(static_cast<unsigned char>(source[0])) == 0) {
        return false;
    }
    // Each later scheme character must be a letter, a digit, '+', '-' or '.'.
    for (std::size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(source[i]);
        if (std::isalnum(c) == 0 && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

}  // namespace

QUrl SourceUrl(const std::string& source) {
    if (source.empty()) {
        return {};
    }
    if (HasUrlScheme(source)) {
        return QUrl(QString::fromStdString(source), QUrl::StrictMode);
    }
    const std::string native = platform::PathMap::ToNative(source);
    // A relative path is made absolute against the current directory before it becomes a file URL.
    return QUrl::fromLocalFile(QFileInfo(QFile::decodeName(native.c_str())).absoluteFilePath());
}

QRect ScaleToClient(const QRectF& fractions, const QSize& client) {
    // Each edge is truncated: left 0.25 and right 0.5 of a width of 801 give 200 and 400, so the
    // width is 200.
    const int left = static_cast<int>(fractions.left() * client.width());
    const int top = static_cast<int>(fractions.top() * client.height());
    const int right = static_cast<int>(fractions.right() * client.width());
    const int bottom = static_cast<int>(fractions.bottom() * client.height());
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

}  // namespace velmora::video
