#pragma once

// Shared by the renderer's files: one frame of painting and the painters per group of kinds.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <cstdint>

#include "controls/CPngSliderCtrl.h"

namespace velmora::controls::render {

struct Frame {
    QPainter& p;
    const CPngSliderCtrl& w;
    int state = 0;  // 0 normal, 1 pressed, 2 hover
    QRectF rect{};
    QRectF face{};
    QRectF innerFace{};
    QRectF thumb{};
    std::uint64_t now = 0;

    // The colour of `index` in a style block.
    static std::uint32_t Color(const WidgetStyle& style, int index) {
        return index == 1 ? style.color2 : index == 2 ? style.color3 : style.color1;
    }
    // A state image scaled to `size`; null when there is none.
    QImage StateImage(int index, QSizeF size) const;
    QImage FileImage(const std::string& path, QSizeF size) const;
};

QRectF ToQRect(const BoxF& box);

// The round-rectangle outline of FillRoundRect (radius limited to half the height and width).
QPainterPath RoundRectPath(double radius, const QRectF& rect);

// A face filled over `fillRect` and framed by a band `width` wide inside the edge of
// `outerRect`, as a fill followed by an outline paints it. Opaque colours take two plain fills.
void FillFramed(QPainter& p, std::uint32_t fill, double fillRadius, const QRectF& fillRect,
                std::uint32_t border, double width, double outerRadius, const QRectF& outerRect);
QRectF ToQRect(const IntRect& rect);

void PaintFader(Frame& f);         // kinds 0 and 1
void PaintPushButton(Frame& f);    // kinds 2 and 3
void PaintLabel(Frame& f);         // kind 5
void PaintPanel(Frame& f);         // kinds 6, 17, 18
void PaintLevelBar(Frame& f);      // kind 8
void PaintPicture(Frame& f);       // kind 9
void PaintKey(Frame& f);           // kind 333
void PaintKnob(Frame& f);          // kind 4
void PaintRingGauge(Frame& f);     // kind 12
void PaintNeedle(Frame& f);        // kind 13
void PaintPolarPad(Frame& f);      // kind 14
void PaintTimeDisplay(Frame& f);   // kind 7
void PaintPieChart(Frame& f);      // kind 10
void PaintPictureStrip(Frame& f);  // kinds 15 and 16
void PaintFlat(Frame& f);          // styles 0 and 2

}  // namespace velmora::controls::render
