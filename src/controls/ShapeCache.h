#pragma once

#include <QRectF>
#include <functional>
#include <string>

class QPainter;

namespace velmora {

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

}  // namespace velmora
