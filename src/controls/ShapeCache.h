#pragma once

#include <QRectF>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

class QPainter;

namespace velmora::controls {

// A key for the caches of painted things, built from a tag and numbers without formatting them
// as text (formatting cost more than the look-up it keys). Numbers count to 1/10000 of a pixel
// or degree: shapes that differ by less are one shape.
class ShapeKey {
public:
    explicit ShapeKey(std::string_view tag) : m_Key(tag) {}

    ShapeKey& Add(double v) {
        std::int64_t bits = 0;
        if (std::isfinite(v) && std::abs(v) < 1e14) {
            bits = std::llround(v * 1e4);
        } else {
            std::memcpy(&bits, &v, sizeof bits);
        }
        return Raw(&bits, sizeof bits);
    }
    ShapeKey& Add(std::uint32_t v) { return Raw(&v, sizeof v); }
    ShapeKey& Add(int v) { return Raw(&v, sizeof v); }
    ShapeKey& Add(std::string_view text) {
        const auto size = static_cast<std::uint32_t>(text.size());
        Raw(&size, sizeof size);
        m_Key.append(text);
        return *this;
    }

    const std::string& Str() const { return m_Key; }
    std::string& Str() { return m_Key; }

private:
    ShapeKey& Raw(const void* bytes, std::size_t size) {
        m_Key.append(static_cast<const char*>(bytes), size);
        return *this;
    }

    std::string m_Key;
};

// Rasterised shapes kept for reuse. Antialiased fills of large rounded shapes cost far more
// than copying their pixels, and a panel repeats the same few shapes: a shape is drawn once
// into an image at its sub-pixel offset, and later copied. Only for painters that merely
// translate; anything else is drawn directly. One cache per painting thread.
class ShapeCache {
public:
    // Draws what `draw` paints inside `bounds` (painter coordinates), through the cache when
    // the painter allows it. `key` must name everything `draw` depends on except position.
    static void Draw(QPainter& painter, const QRectF& bounds, const std::string& key,
                     const std::function<void(QPainter&)>& draw);

    // Drops every kept shape of this thread (benchmarks of a first paint).
    static void Clear();
};

}  // namespace velmora::controls
