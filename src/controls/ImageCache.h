#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace velmora::controls {

// Pictures of the panel, read once from their files and kept, also at the sizes they were last
// drawn at, so a repaint seldom goes to the disk. Within a byte budget: what was drawn least
// recently goes first. Any thread; files are read and pictures scaled outside the lock.
//
// A picture is named as the panel names it: a Windows path the server sends, a bare file name
// (a picture the server transfers into the panel image folder), or a path of this machine.
// Every name is kept under the file it resolves to (NativePath), so the notice that a file
// was written, which names the file of this machine, drops what was kept for it however the
// panel named it.
class ImageCache {
public:
    struct Limits {
        std::size_t originalBytes = std::size_t{192} << 20;
        std::size_t scaledBytes = std::size_t{96} << 20;
        // Names remembered at most, a picture or the fact that there is none.
        std::size_t entries = 2048;
    };

    ImageCache();
    explicit ImageCache(Limits limits);
    static ImageCache& Shared();

    // The file a picture name stands for on this machine: a bare file name lies in the panel
    // image folder, a Windows path goes through PathMap, any other path stands as it is.
    static std::string NativePath(const std::string& name);

    // The picture in premultiplied ARGB; a null image when there is none or it cannot be read
    // (remembered too, until Forget: a missing file is asked for once).
    QImage Get(const std::string& name);
    // The picture scaled smoothly to `width` x `height`.
    QImage Scaled(const std::string& name, int width, int height);

    // Drops what is kept for a file that was written or replaced (any of its names), or
    // everything.
    void Forget(const std::string& name);
    void Clear();

    // Files read so far (tests make sure repaints do not read again).
    int LoadCount() const;
    // What is kept now: names with their original picture (or none), and the bytes of the
    // originals and of the scaled copies.
    std::size_t OriginalCount() const;
    std::size_t OriginalBytes() const;
    std::size_t ScaledBytes() const;

private:
    struct Kept {
        QImage image;
        std::size_t bytes = 0;
        std::uint64_t lastUse = 0;
    };
    using ScaledKey = std::tuple<std::string, int, int>;

    QImage Original(const std::string& native);
    void KeepOriginalLocked(const std::string& native, const QImage& image);
    void KeepScaledLocked(const ScaledKey& key, const QImage& image);

    const Limits m_Limits;
    mutable std::mutex m_Lock;  // guards everything below
    std::map<std::string, Kept> m_Originals;
    std::map<ScaledKey, Kept> m_Scaled;
    std::size_t m_OriginalBytes = 0;
    std::size_t m_ScaledBytes = 0;
    std::uint64_t m_UseClock = 0;
    // Counts Forget and Clear calls: a file read while one ran may be stale and is not kept.
    std::uint64_t m_ForgetEpoch = 0;
    int m_LoadCount = 0;
};

}  // namespace velmora::controls
