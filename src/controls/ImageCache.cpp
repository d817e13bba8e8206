#include "controls/ImageCache.h"

#include "platform/FileAccess.h"
#include "platform/FixedFolders.h"
#include "platform/PathMap.h"

namespace velmora::controls {

namespace {

// A picture file larger than this is not read.
constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

std::size_t BytesOf(const QImage& image) {
    return image.isNull() ? 0 : static_cast<std::size_t>(image.sizeInBytes());
}

// Drops the least recently used entries, one at a time, until the entries fit the byte budget
// and the count; `keep` (the entry just added) stays. A linear search per drop: the maps hold
// at most a few thousand entries, and drops come only once the budget is full.
template <typename Map>
void DropLeastRecent(Map& map, std::size_t& bytes, std::size_t budget, std::size_t maxEntries,
                     const typename Map::key_type& keep) {
    while ((bytes > budget || map.size() > maxEntries) && map.size() > 1) {
        auto oldest = map.end();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it->first != keep &&
                (oldest == map.end() || it->second.lastUse < oldest->second.lastUse)) {
                oldest = it;
            }
        }
        if (oldest == map.end()) {
            return;
        }
        bytes -= oldest->second.bytes;
        map.erase(oldest);
    }
}

}  // namespace

ImageCache::ImageCache() : ImageCache(Limits{}) {}

ImageCache::ImageCache(Limits limits) : m_Limits(limits) {}

ImageCache& ImageCache::Shared() {
    static ImageCache cache;
    return cache;
}

std::string ImageCache::NativePath(const std::string& name) {
    if (name.empty()) {
        return {};
    }
    if (name.find_first_of("\\/:") == std::string::npos) {
        return platform::PathMap::ToNative(std::string(platform::kPanelImageDir) + "\\" + name);
    }
    return platform::PathMap::ToNative(name);
}

QImage ImageCache::Get(const std::string& name) {
    return Original(NativePath(name));
}

QImage ImageCache::Original(const std::string& native) {
    if (native.empty()) {
        return {};
    }
    std::uint64_t epoch = 0;
    {
        std::lock_guard lock(m_Lock);
        if (auto it = m_Originals.find(native); it != m_Originals.end()) {
            it->second.lastUse = ++m_UseClock;
            return it->second.image;
        }
        epoch = m_ForgetEpoch;
        ++m_LoadCount;
    }
    // Read without the lock: a slow disk must not hold up another thread's repaint. Only a
    // regular file of a picture's size: a name from the server may point at a device.
    QImage image;
    std::string bytes;
    if (platform::ReadRegularFile(native, kMaxFileBytes, bytes)) {
        image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                           static_cast<int>(bytes.size()));
    }
    if (!image.isNull()) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    std::lock_guard lock(m_Lock);
    if (auto it = m_Originals.find(native); it != m_Originals.end()) {
        return it->second.image;  // another thread read it meanwhile
    }
    if (epoch == m_ForgetEpoch) {
        KeepOriginalLocked(native, image);
    }
    return image;
}

void ImageCache::KeepOriginalLocked(const std::string& native, const QImage& image) {
    const std::size_t bytes = BytesOf(image);
    if (bytes > m_Limits.originalBytes) {
        return;  // larger than the whole budget: read again when a new size is needed
    }
    m_Originals[native] = Kept{image, bytes, ++m_UseClock};
    m_OriginalBytes += bytes;
    DropLeastRecent(m_Originals, m_OriginalBytes, m_Limits.originalBytes, m_Limits.entries, native);
}

QImage ImageCache::Scaled(const std::string& name, int width, int height) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    const std::string native = NativePath(name);
    if (native.empty()) {
        return {};
    }
    ScaledKey key{native, width, height};
    std::uint64_t epoch = 0;
    {
        std::lock_guard lock(m_Lock);
        if (auto it = m_Scaled.find(key); it != m_Scaled.end()) {
            it->second.lastUse = ++m_UseClock;
            return it->second.image;
        }
        epoch = m_ForgetEpoch;
    }
    const QImage original = Original(native);
    if (original.isNull()) {
        return {};
    }
    const QImage scaled =
        original.size() == QSize(width, height)
            ? original
            : original.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::lock_guard lock(m_Lock);
    if (epoch == m_ForgetEpoch && m_Scaled.find(key) == m_Scaled.end()) {
        KeepScaledLocked(key, scaled);
    }
    return scaled;
}

void ImageCache::KeepScaledLocked(const ScaledKey& key, const QImage& image) {
    const std::size_t bytes = BytesOf(image);
    if (bytes > m_Limits.scaledBytes) {
        return;
    }
    m_Scaled[key] = Kept{image, bytes, ++m_UseClock};
    m_ScaledBytes += bytes;
    DropLeastRecent(m_Scaled, m_ScaledBytes, m_Limits.scaledBytes, m_Limits.entries, key);
}

void ImageCache::Forget(const std::string& name) {
    const std::string native = NativePath(name);
    std::lock_guard lock(m_Lock);
    ++m_ForgetEpoch;
    if (auto it = m_Originals.find(native); it != m_Originals.end()) {
        m_OriginalBytes -= it->second.bytes;
        m_Originals.erase(it);
    }
    for (auto it = m_Scaled.lower_bound(ScaledKey{native, 0, 0});
         it != m_Scaled.end() && std::get<0>(it->first) == native;) {
        m_ScaledBytes -= it->second.bytes;
        it = m_Scaled.erase(it);
    }
}

void ImageCache::Clear() {
    std::lock_guard lock(m_Lock);
    ++m_ForgetEpoch;
    m_Originals.clear();
    m_Scaled.clear();
    m_OriginalBytes = 0;
    m_ScaledBytes = 0;
}

int ImageCache::LoadCount() const {
    std::lock_guard lock(m_Lock);
    return m_LoadCount;
}

std::size_t ImageCache::OriginalCount() const {
    std::lock_guard lock(m_Lock);
    return m_Originals.size();
}

std::size_t ImageCache::OriginalBytes() const {
    std::lock_guard lock(m_Lock);
    return m_OriginalBytes;
}

std::size_t ImageCache::ScaledBytes() const {
    std::lock_guard lock(m_Lock);
    return m_ScaledBytes;
}

}  // namespace velmora::controls
