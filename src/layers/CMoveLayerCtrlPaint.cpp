// The layer editor's overlay and the areas a change leaves to repaint.
//
// The palette: every layer is filled with the translucent 0x64646464 (a marked layer with the
// opaque 0xFF282828) so that what it stands for shows through; an unselected layer is outlined
// with a 1-pixel 0xFFFFFFDC pen, a selected one with the 2-pixel 0xFFC82846 pen; the current
// layer carries 1-pixel green 0xFF00FF00 lines through its handles with an 8-pixel dot on each
// handle (filled 0xFFFFFFFF, the handle a pending stick waits with in green); labels are white
// 0xFFFFFFFF; the rubber band is a dotted 1-pixel green line.
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "controls/WidgetRenderer.h"
#include "layers/CMoveLayerCtrl.h"

namespace velmora::layers {

namespace {

constexpr std::size_t kMaxDirtyRects = 16;

QColor Argb(std::uint32_t argb) {
    return QColor::fromRgba(argb);
}

bool Meets(const LayerRect& a, const LayerRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

LayerRect Normalized(const LayerRect& r) {
    return LayerRect{std::min(r.left, r.right), std::min(r.top, r.bottom),
                     std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

LayerRect Inflated(const LayerRect& r, int by) {
    return LayerRect{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

}  // namespace

// ---------------------------------------------------------------- what to repaint

void CMoveLayerCtrl::MarkDirty(const LayerRect& pixels) {
    const LayerRect r = Inflated(Normalized(pixels), kPaintMargin);
    const LayerRect area{0, 0, m_Width, m_Height};
    const LayerRect clipped{std::max(r.left, area.left), std::max(r.top, area.top),
                            std::min(r.right, area.right), std::min(r.bottom, area.bottom)};
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) {
        return;
    }
    for (const LayerRect& kept : m_Dirty) {
        if (kept.left <= clipped.left && kept.top <= clipped.top && kept.right >= clipped.right &&
            kept.bottom >= clipped.bottom) {
            return;
        }
    }
    if (m_Dirty.size() >= kMaxDirtyRects) {
        // Past a handful of areas one box around them all is cheaper to carry.
        LayerRect box = clipped;
        for (const LayerRect& kept : m_Dirty) {
            box = LayerRect{std::min(box.left, kept.left), std::min(box.top, kept.top),
                            std::max(box.right, kept.right), std::max(box.bottom, kept.bottom)};
        }
        m_Dirty.assign(1, box);
        return;
    }
    m_Dirty.push_back(clipped);
}

void CMoveLayerCtrl::MarkAllDirty() {
    m_Dirty.assign(1, LayerRect{0, 0, m_Width, m_Height});
}

std::vector<LayerRect> CMoveLayerCtrl::TakeDirtyRects() {
    std::vector<LayerRect> dirty;
    dirty.swap(m_Dirty);
    return dirty;
}

// ---------------------------------------------------------------- painting

std::string CMoveLayerCtrl::LabelOf(const SMovLyRect& layer, bool shortForm) const {
    const std::string number = std::to_string(layer.pageId + m_NumberOffset);
    if (shortForm) {
        return "\n" + layer.name + " " + number;
    }
    return layer.name + " " + number + "\n" + layer.line2 + "\n" + layer.line3;
}

void CMoveLayerCtrl::Paint(QPainter& painter, const LayerRect& clip) const {
    const bool clipped = clip.right > clip.left && clip.bottom > clip.top;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    painter.setFont(font);
    const double lineHeight = QFontMetricsF(font).lineSpacing();
    for (std::size_t i = 0; i < m_Layers.size(); ++i) {
        const SMovLyRect& layer = m_Layers[i];
        const LayerRect& r = layer.screenRect;
        if (clipped && !Meets(Inflated(r, kPaintMargin), clip)) {
            continue;
        }
        const QRectF rect(r.left, r.top, static_cast<double>(r.Width()),
                          static_cast<double>(r.Height()));
        painter.fillRect(rect, Argb(layer.marked ? 0xFF282828 : 0x64646464));
        painter.setBrush(Qt::NoBrush);
        if (layer.selected) {
            painter.setPen(QPen(Argb(0xFFC82846), 2.0));
            painter.drawRect(rect);
        } else {
            // A 1-pixel line on pixel centres stays one crisp pixel wide.
            painter.setPen(QPen(Argb(0xFFFFFFDC), 1.0));
            painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        painter.setPen(QPen(Argb(0xFFFFFFFF), 1.0));
        const bool shortForm = rect.height() < 3.0 * lineHeight + 4.0;
        const QString label = controls::WidenText(LabelOf(layer, shortForm));
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
        painter.drawText(rect.adjusted(3, 2, -3, -2), Qt::AlignLeft | Qt::AlignTop, label);
        painter.restore();
        const bool current = static_cast<int>(i) == m_Current;
        const bool pending = static_cast<int>(i) == m_PendingSource;
        if (current || pending) {
            const QPen green(Argb(0xFF00FF00), 1.0);
            if (current) {
                painter.setPen(green);
                const double cx = std::floor(layer.handles[1].x) + 0.5;
                const double cy = std::floor(layer.handles[7].y) + 0.5;
                painter.drawLine(QPointF(layer.handles[7].x, cy), QPointF(layer.handles[3].x, cy));
                painter.drawLine(QPointF(cx, layer.handles[1].y), QPointF(cx, layer.handles[5].y));
            }
            for (int h = 0; h < 8; ++h) {
                const bool waiting = pending && h == m_PendingHandle;
                if (!current && !waiting) {
                    continue;
                }
                painter.setPen(green);
                painter.setBrush(Argb(waiting ? 0xFF00FF00 : 0xFFFFFFFF));
                painter.drawEllipse(QPointF(layer.handles[h].x, layer.handles[h].y), 4.0, 4.0);
            }
            painter.setBrush(Qt::NoBrush);
        }
    }
    if (m_RubberBand) {
        painter.setPen(QPen(Argb(0xFF00FF00), 1.0, Qt::DotLine));
        const LayerRect band = Normalized(m_Band);
        painter.drawRect(QRectF(band.left, band.top, static_cast<double>(band.Width()),
                                static_cast<double>(band.Height())));
    }
    painter.restore();
}

}  // namespace velmora::layers
