#include "controls/ImageCache.h"

#include "platform/PathMap.h"

namespace velmora {

namespace {
// Scaled copies kept before all of them are dropped at once (they are made again as they are
// drawn); a panel draws each picture at one or two sizes, so the limit is reached only when
// sizes keep changing.
constexpr std::size_t kMaxScaled = 512;
}  // namespace

ImageCache& ImageCache::Shared() {
    static ImageCache cache;
    return cache;
}

QImage ImageCache::Get(const std::string& path) {
    std::lock_guard lock(m_Lock);
    return GetLocked(path);
}

QImage ImageCache::GetLocked(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    auto it = m_Originals.find(path);
    if (it == m_Originals.end()) {
        ++m_LoadCount;
        QImage image(QString::fromStdString(PathMap::ToNative(path)));
        if (!image.isNull()) {
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        it = m_Originals.emplace(path, std::move(image)).first;
    }
    return it->second;
}

QImage ImageCache::Scaled(const std::string& path, int width, int height) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    std::lock_guard lock(m_Lock);
    const auto key = std::make_tuple(path, width, height);
    if (auto it = m_Scaled.find(key); it != m_Scaled.end()) {
        return it->second;
    }
    const QImage original = GetLocked(path);
    if (original.isNull()) {
        return {};
    }
    if (m_Scaled.size() >= kMaxScaled) {
        m_Scaled.clear();
    }
    QImage scaled =
        original.size() == QSize(width, height)
            ? original
            : original.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return m_Scaled.emplace(key, std::move(scaled)).first->second;
}

void ImageCache::Forget(const std::string& path) {
    std::lock_guard lock(m_Lock);
    m_Originals.erase(path);
    std::erase_if(m_Scaled,
                  [&path](const auto& entry) { return std::get<0>(entry.first) == path; });
}

void ImageCache::Clear() {
    std::lock_guard lock(m_Lock);
    m_Originals.clear();
    m_Scaled.clear();
}

int ImageCache::LoadCount() const {
    std::lock_guard lock(m_Lock);
    return m_LoadCount;
}

}  // namespace velmora
