/*
 * Draws shapes by rasterising them once into an image and copying that image on later calls. The
 * image is keyed by the caller's key plus the bounds' size and the subpixel offset of its corner.
 * Any transform beyond translation, opacity other than 1, a non-default composition mode, bounds
 * outside 0 to 1024, or a device pixel ratio other than 1 makes it draw directly instead. Each
 * thread has its own map, and Clear empties only the calling thread's.
 */
#include "controls/ShapeCache.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <unordered_map>

namespace velmora::controls {

namespace {

constexpr std::size_t kMaxShapes = 512;
constexpr double kMaxSide = 1024.0;

std::unordered_map<std::string, QImage>& Shapes() {
    thread_local std::unordered_map<std::string, QImage> shapes;
    return shapes;
}

}  // namespace

void ShapeCache::Draw(QPainter& p, const QRectF& bounds, const std::string& key,
                      const std::function<void(QPainter&)>& draw) {
    const QTransform& t = p.transform();
    const bool plain = t.type() <= QTransform::TxTranslate && p.opacity() == 1.0 &&
                       p.compositionMode() == QPainter::CompositionMode_SourceOver &&
                       bounds.width() > 0.0 && bounds.height() > 0.0 &&
                       bounds.width() <= kMaxSide && bounds.height() <= kMaxSide;
    if (!plain || p.device() == nullptr || p.device()->devicePixelRatio() != 1.0) {
        draw(p);
        return;
    }
    const QPointF at = t.map(bounds.topLeft());
    if (!std::isfinite(at.x()) || !std::isfinite(at.y())) {
        return;
    }
    // Only the subpixel part enters the key, so shapes at x 10.3 and 20.3 share an image while
    // 10.7 does not.
    const double ix = std::floor(at.x());
    const double iy = std::floor(at.y());
    const double fx = at.x() - ix;
    const double fy = at.y() - iy;
    ShapeKey fullKey(key);
    fullKey.Add(bounds.width()).Add(bounds.height()).Add(fx).Add(fy);

    auto& shapes = Shapes();
    auto it = shapes.find(fullKey.Str());
    if (it == shapes.end()) {
        // At 512 entries the whole map is emptied rather than evicting single shapes.
        if (shapes.size() >= kMaxShapes) {
            shapes.clear();
        }
        // One pixel of margin on each side takes the antialiased edges.
        const int w = static_cast<int>(std::ceil(bounds.width() + fx)) + 2;
        const int h = static_cast<int>(std::ceil(bounds.height() + fy)) + 2;
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter ip(&image);
            ip.setRenderHints(p.renderHints());
            // Maps bounds.topLeft to (1+fx, 1+fy), reproducing the subpixel placement after the
            // one-pixel margin.
            ip.translate(1.0 + fx - bounds.x(), 1.0 + fy - bounds.y());
            draw(ip);
        }
        it = shapes.emplace(std::move(fullKey.Str()), std::move(image)).first;
    }
    p.save();
    // The copy position is already in device pixels, so the transform is dropped; at ix-1 the
    // margin cancels out.
    p.resetTransform();
    p.drawImage(QPointF(ix - 1.0, iy - 1.0), it->second);
    p.restore();
}

void ShapeCache::Clear() {
    Shapes().clear();
}

}  // namespace velmora::controls
