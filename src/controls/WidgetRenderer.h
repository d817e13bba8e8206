#pragma once

#include <QColor>
#include <QRectF>
#include <cstdint>
#include <string_view>

class QBrush;
class QImage;
class QPainter;
class QPen;
class QString;

namespace velmora::controls {

class CPngSliderCtrl;

// Paints one widget: style 1 by its kind, styles 0 and 2 flat with the value as text. Reads the
// widget only. The painter's state is restored before returning.
void RenderWidget(QPainter& painter, const CPngSliderCtrl& widget);

// The caption drawing shared by all kinds: the widget's font face at the face text fraction of
// the rectangle's height (at most that height), laid out in the rectangle: wrapped at word
// boundaries and line breaks (inside a word wider than the rectangle), aligned by `textFormat`
// (0/1/2 near, centre, far; +36 also centred vertically) and cut at the rectangle's edges.
// Nothing when the widget's captions are off.
void DrawCaption(QPainter& painter, const CPngSliderCtrl& widget, std::string_view text,
                 const QRectF& rect, std::uint32_t argb, int textFormat);

// A rounded rectangle filled (and edged by a 1-pixel pen of the same colour); the radius is
// limited to half the height, and 0 or less gives a plain rectangle.
void FillRoundRect(QPainter& painter, std::uint32_t argb, double radius, double x, double y,
                   double w, double h);
void DrawRoundRectOutline(QPainter& painter, const QPen& pen, double radius, const QRectF& rect);
void FillRoundRectBrush(QPainter& painter, const QBrush& brush, double radius, const QRectF& rect);

// Draws `image` at the widget's image opacity. `reveal` below 1 shows only part: horizontally
// the left part into the left of `rect`, vertically the bottom part anchored at the bottom.
void DrawStateImage(QPainter& painter, const QImage& image, const CPngSliderCtrl& widget,
                    double reveal, const QRectF& rect);

// Colours as the panel gives them.
inline QColor ArgbColor(std::uint32_t argb) {
    return QColor::fromRgba(argb);
}
// COLORREF (0x00BBGGRR) as opaque ARGB.
std::uint32_t ColorRefToArgb(std::uint32_t colorRef);
// The value of ParseRgbTag (red, green, blue, alpha from the high byte down) as ARGB.
std::uint32_t RgbaTagToArgb(std::uint32_t rgba);
// Each channel c0 + t × (c1 − c0), rounded.
std::uint32_t BlendArgb(std::uint32_t c0, std::uint32_t c1, double t);
// A push button or lamp shows its pressed colour: pressed, fully faded in, or within its flash
// time after a press.
bool ButtonLooksPressed(const CPngSliderCtrl& widget, std::uint64_t nowMs);
// The face colour of a push button or lamp (kinds 2 and 3) at time `nowMs`.
std::uint32_t PushButtonColor(const CPngSliderCtrl& widget, std::uint64_t nowMs);

// Protocol text (8-bit, Windows-1252) as drawable text.
QString WidenText(std::string_view text);

}  // namespace velmora::controls
