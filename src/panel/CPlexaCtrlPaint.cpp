// Painting of the panel control: background, grid, widgets, the layer editor and the drag
// label.
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QResizeEvent>
#include <cmath>

#include "controls/WidgetRenderer.h"
#include "net/TagText.h"
#include "panel/CPlexaCtrl.h"
#include "panel/DragText.h"

namespace velmora::panel {

// ---------------------------------------------------------------- painting

void CPlexaCtrl::paintEvent(QPaintEvent* event) {
    // Qt calls this for each repaint, and the event's rectangle is passed on as the dirty area
    // that widgets and layers may limit themselves to.
    QPainter painter(this);
    Render(painter, event->rect());
}

void CPlexaCtrl::SetTransparentBackground(bool on) {
    // exchange returns the old setting, so a repaint is posted only when the setting actually
    // changes.
    if (m_TransparentBackground.exchange(on) != on) {
        PostRepaint();
    }
}

void CPlexaCtrl::Render(QPainter& painter, const QRect& dirty) const {
    const int width = m_Width;
    const int height = m_Height;
    const QRect all(0, 0, width, height);
    // The painter's state is saved here and restored at the end, so render hints and composition
    // modes set below never reach the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (m_TransparentBackground.load()) {
        // The background colour is the window's colour key: where the desktop composites,
        // the panel's background lets what lies behind the window show through.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Source mode replaces the destination pixels, so this fill really clears them; under
        // SourceOver a transparent fill would leave them as they were.
        painter.fillRect(all, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else if (m_BackImage.isNull()) {
        // A fixed back colour, when set, wins over m_BackColor.
        painter.fillRect(
            all,
            controls::ArgbColor(controls::ColorRefToArgb(m_FixedBackColor.value_or(m_BackColor))));
    } else {
        // The scaled image is cached and rebuilt only when the control's size differs from the
        // cached image's size, stretched without keeping the aspect ratio.
        if (m_BackScaled.size() != all.size()) {
            m_BackScaled =
                m_BackImage.scaled(all.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        painter.drawImage(0, 0, m_BackScaled);
    }
    // The grid needs both spacings at least 11; smaller ones, zero included, draw no grid. Lines
    // start one spacing in, so with spacing 20 and width 65 they fall at x 20, 40 and 60.
    if (m_GridX >= 11 && m_GridY >= 11) {
        painter.setPen(QPen(controls::ArgbColor(controls::ColorRefToArgb(m_GridColor)), 1.0));
        for (int x = m_GridX; x < width; x += m_GridX) {
            painter.drawLine(x, 0, x, height);
        }
        for (int y = m_GridY; y < height; y += m_GridY) {
            painter.drawLine(0, y, width, y);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_Container.Paint(painter, dirty);
    if (m_EditMode) {
        // LayerRect takes exclusive right and bottom edges while QRect's are inclusive, hence +1:
        // a 10-pixel-wide rect at 0 has right() 9 and passes 10.
        m_Layers.Paint(painter, layers::LayerRect{dirty.left(), dirty.top(), dirty.right() + 1,
                                                  dirty.bottom() + 1});
    }
    // The drag label is drawn last, so it lies above widgets and layers.
    DrawDragLabel(painter);
    painter.restore();
}

void CPlexaCtrl::DrawDragLabel(QPainter& painter) const {
    if (m_DragHoverId < 0 || m_DragText.empty()) {
        return;
    }
    const ShownItem* shown = FindShown(m_DragHoverId);
    if (shown == nullptr) {
        return;
    }
    const panel::WidgetItem& item = shown->item;
    const std::string_view source = panel::DragSourceText(m_DragText);
    // A task text without an assigned value falls back to its "[Name:" value.
    std::string text = panel::AssignedTextOf(source).value_or(std::string{});
    if (panel::IsTaskDragText(source)) {
        if (text.empty()) {
            text = net::GetTagText(source, "[Name:", "]");
        }
        text += " Task In";
    }
    const QString label = controls::WidenText(text);
    // Item edges are fractions of the control's size; with left 0.2, right 0.4 and width 500 the
    // centre is x 150.
    const double cx = (item.left + item.right) / 2.0 * m_Width;
    const double cy = (item.top + item.bottom) / 2.0 * m_Height;
    const QFontMetricsF metrics(painter.font());
    const double w = metrics.horizontalAdvance(label) + 16.0;
    const double h = metrics.height() + 8.0;
    // A tip half the box height makes the point's edges meet at a right angle.
    const double tip = h / 2.0;
    // A tag-shaped label: a box with a point on its left end.
    const QPolygonF shape({QPointF(-w / 2.0 - tip, 0.0), QPointF(-w / 2.0, -h / 2.0),
                           QPointF(w / 2.0, -h / 2.0), QPointF(w / 2.0, h / 2.0),
                           QPointF(-w / 2.0, h / 2.0)});
    painter.save();
    painter.translate(cx, cy);
    // Translating first makes the label turn about the item's centre by the item's rotation.
    painter.rotate(item.rotation);
    painter.setPen(QPen(controls::ArgbColor(0xFF969696), 1.0));
    painter.setBrush(controls::ArgbColor(0xC8282828));
    painter.drawPolygon(shape);
    painter.setPen(controls::ArgbColor(0xFFFFFFFF));
    painter.drawText(QRectF(-w / 2.0, -h / 2.0, w, h), Qt::AlignCenter, label);
    painter.restore();
}

void CPlexaCtrl::resizeEvent(QResizeEvent* event) {
    // The new size is stored before Relayout, since Render reads m_Width and m_Height.
    m_Width = event->size().width();
    m_Height = event->size().height();
    Relayout();
}

}  // namespace velmora::panel
