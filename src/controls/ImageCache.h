#pragma once

#include <QImage>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace velmora {

// Pictures of the panel, read once from their files and kept, also at the sizes they were last
// drawn at, so a repaint never goes to the disk. Paths are in the system's form (Windows
// paths the server names, resolved through PathMap) or native. Shared by all threads.
class ImageCache {
public:
    static ImageCache& Shared();

    // The picture of `path` in premultiplied ARGB; a null image when there is none or it
    // cannot be read (also remembered, until Forget).
    QImage Get(const std::string& path);
    // The picture scaled smoothly to `width` x `height`.
    QImage Scaled(const std::string& path, int width, int height);

    // Drops what is kept for `path` (a file that was replaced) or everything.
    void Forget(const std::string& path);
    void Clear();

    // Files read so far (tests make sure repaints do not read again).
    int LoadCount() const;

private:
    QImage GetLocked(const std::string& path);

    mutable std::mutex m_Lock;
    std::map<std::string, QImage> m_Originals;
    std::map<std::tuple<std::string, int, int>, QImage> m_Scaled;
    int m_LoadCount = 0;
};

}  // namespace velmora
