/*
 * Paints hosted sliders with QPainter. RenderWidget sets the render hints, turns the painter for a
 * rotated widget, fills a render::Frame with the widget's rectangles and the current tick, and
 * hands it to the paint function for its kind, or to the flat painting when style is not 1. The
 * helpers fill and edge rounded rectangles, sending fills through ShapeCache so a repeated shape
 * is copied rather than rasterised again. They also lay captions out once in a thread-local cache
 * and convert colours from COLORREF and RGBA tags into ARGB. The painter is saved and restored
 * around each widget.
 */
#include "controls/WidgetRenderer.h"

#include <QFont>
#include <QPainterPath>
#include <QStaticText>
#include <QString>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "controls/ImageCache.h"
#include "controls/RenderParts.h"
#include "controls/ShapeCache.h"
#include "platform/Tick.h"

namespace velmora::controls {

namespace render {

QRectF ToQRect(const BoxF& box) {
    return QRectF(box.x, box.y, box.w, box.h);
}

QRectF ToQRect(const IntRect& rect) {
    return QRectF(rect.left, rect.top, rect.Width(), rect.Height());
}

// An empty path gives a null image without a cache look-up. Sizes are clamped to 0..8192 and
// rounded, so a huge or negative rectangle asks the shared cache for at most 8192 pixels a side.
QImage Frame::FileImage(const std::string& path, QSizeF size) const {
    if (path.empty()) {
        return {};
    }
    const int width = static_cast<int>(std::lround(std::clamp(size.width(), 0.0, 8192.0)));
    const int height = static_cast<int>(std::lround(std::clamp(size.height(), 0.0, 8192.0)));
    return ImageCache::Shared().Scaled(path, width, height);
}

// Only indexes 0, 1 and 2 name a state image; any other gives a null image.
QImage Frame::StateImage(int index, QSizeF size) const {
    if (index < 0 || index > 2) {
        return {};
    }
    return FileImage(w.stateImages[static_cast<std::size_t>(index)], size);
}

// The path starts at the left end of the top-left arc and runs clockwise on screen through the
// four corner arcs; arcTo draws the straight edges between them, and closeSubpath adds the left
// one. A radius that is zero, negative or NaN gives a plain rectangle. For example, r 50 on a
// 100x30 rectangle becomes 15, with diameter 30.
QPainterPath RoundRectPath(double r, const QRectF& rect) {
    QPainterPath path;
    // Limited to half the height, and to half the width so narrow shapes stay convex.
    r = std::min({r, rect.height() / 2.0, rect.width() / 2.0});
    if (!(r > 0.0)) {
        path.addRect(rect);
        return path;
    }
    const double d = 2.0 * r;
    // Diameter 20 is widened by one pixel on the right and bottom arcs, which is how the
    // corners of the original look line up with its one-pixel edge.
    const double d2 = d == 20.0 ? 21.0 : d;
    const double shift = d == 20.0 ? 1.0 : 0.0;
    const double x = rect.x();
    const double y = rect.y();
    const double right = rect.right();
    const double bottom = rect.bottom();
    path.arcMoveTo(QRectF(x, y, d, d), 180.0);
    path.arcTo(QRectF(x, y, d, d), 180.0, -90.0);
    path.arcTo(QRectF(right - d2 - shift, y, d2, d2), 90.0, -90.0);
    path.arcTo(QRectF(right - d2 - shift, bottom - d2 - shift, d2, d2), 0.0, -90.0);
    path.arcTo(QRectF(x, bottom - d2 - shift, d2, d2), -90.0, -90.0);
    path.closeSubpath();
    return path;
}
namespace {

// Paints without the cache. The frame counts only with a positive width and a non-zero border
// alpha. When both colours are opaque, the frame colour fills the whole outer shape and the face
// fills its inset, radius less the width, and fillRect and fillRadius go unused. Otherwise the
// face is filled at its own rectangle and the frame drawn over it as a ring, so a translucent face
// never lies over border colour.
void FillFramedDirect(QPainter& p, std::uint32_t fill, double fillRadius, const QRectF& fillRect,
                      std::uint32_t border, double width, double outerRadius,
                      const QRectF& outerRect) {
    const bool framed = width > 0.0 && (border >> 24) != 0;
    if (framed && (border >> 24) == 0xFF && (fill >> 24) == 0xFF) {
        // Opaque on opaque: the frame's shape in its colour, then the face inside it.
        FillRoundRect(p, border, outerRadius, outerRect.x(), outerRect.y(), outerRect.width(),
                      outerRect.height());
        const QRectF inner = outerRect.adjusted(width, width, -width, -width);
        if (inner.width() > 0.0 && inner.height() > 0.0) {
            p.fillPath(RoundRectPath(std::max(0.0, outerRadius - width), inner), ArgbColor(fill));
        }
        return;
    }
    FillRoundRect(p, fill, fillRadius, fillRect.x(), fillRect.y(), fillRect.width(),
                  fillRect.height());
    if (framed) {
        // The ring is centred half a width inside the outer rectangle, so its outer edge meets
        // outerRect.
        const double half = width / 2.0;
        DrawRoundRectOutline(p, QPen(ArgbColor(border), width), std::max(0.0, outerRadius - half),
                             outerRect.adjusted(half, half, -half, -half));
    }
}

}  // namespace

// The key holds both colours, the radii, the width, both sizes and each rectangle's offset from
// bounds, but not where bounds lie, so the same frame elsewhere reuses its image. Bounds grow by a
// pixel each side for the antialiased edge.
void FillFramed(QPainter& p, std::uint32_t fill, double fillRadius, const QRectF& fillRect,
                std::uint32_t border, double width, double outerRadius, const QRectF& outerRect) {
    const QRectF bounds = fillRect.united(outerRect).adjusted(-1, -1, 1, 1);
    const ShapeKey key = ShapeKey("framed")
                             .Add(fill)
                             .Add(border)
                             .Add(fillRadius)
                             .Add(width)
                             .Add(outerRadius)
                             .Add(fillRect.x() - bounds.x())
                             .Add(fillRect.y() - bounds.y())
                             .Add(fillRect.width())
                             .Add(fillRect.height())
                             .Add(outerRect.x() - bounds.x())
                             .Add(outerRect.y() - bounds.y())
                             .Add(outerRect.width())
                             .Add(outerRect.height());
    ShapeCache::Draw(p, bounds, key.Str(), [&](QPainter& target) {
        FillFramedDirect(target, fill, fillRadius, fillRect, border, width, outerRadius, outerRect);
    });
}

}  // namespace render

namespace {

// Captions beyond these are cut anyway; the limits keep the layout of a strange description
// cheap.
constexpr double kMaxCaptionPixels = 2000.0;
constexpr double kMaxCaptionWidth = 16384.0;

// The drawing helpers return early unless every coordinate and size is finite.
bool Finite(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

// Windows-1252 characters 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Captions laid out once and kept: laying text out costs more than drawing it, and panel
// captions rarely change. A caption is laid out in the width of its rectangle, wrapped at word
// boundaries (inside a word where one word is wider than the rectangle) and at its line
// breaks, so it is kept per text, font, width and alignment. One cache per painting thread;
// when it is full it starts again empty.
struct CaptionEntry {
    // The prepared text, the font it was laid out in (set on the painter before drawing), and its
    // laid-out size, used for vertical placement and the fit test.
    QStaticText text;
    QFont font;
    QSizeF size;
};

// The low two bits choose the horizontal alignment: 1 centre, 2 right, and 0 or 3 left. Bits 4 and
// 8, the vertical placement, are read in DrawCaption.
Qt::Alignment CaptionAlignment(int textFormat) {
    switch (textFormat & 3) {
        case 1:
            return Qt::AlignHCenter;
        case 2:
            return Qt::AlignRight;
        default:
            return Qt::AlignLeft;
    }
}

// The caption as laid-out text: "\r\n" and "\n" break the line, as they do on the server's
// panels.
QString CaptionText(std::string_view text) {
    QString out = WidenText(text);
    // Carriage returns go first, so "\r\n" leaves a single break; each "\n" becomes
    // QChar::LineSeparator, which Qt's text layout takes as a line break in plain text.
    out.remove(QLatin1Char('\r'));
    out.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return out;
}

const CaptionEntry& CaptionLayoutEntry(const CaptionFont& captionFont, int pixels, double width,
                                       Qt::Alignment alignment, std::string_view text) {
    // A full map is cleared before the insert. A returned reference therefore stays valid only
    // until a later call misses on a full cache, and must not be kept across calls.
    constexpr std::size_t kMaxCaptions = 4096;
    thread_local std::unordered_map<std::string, CaptionEntry> cache;
    // The weight is clamped to QFont's 100..900 scale, and the clamped value goes into the key, so
    // 50 and 100 share an entry.
    const int weight = std::clamp(captionFont.weight, 100, 900);
    // The key holds every input to the layout, and each string is length-prefixed by ShapeKey, so
    // neighbouring fields cannot run together.
    ShapeKey key("caption");
    key.Add(captionFont.faceName)
        .Add(pixels)
        .Add(weight)
        .Add(captionFont.italic ? 1 : 0)
        .Add(width)
        .Add(static_cast<int>(alignment))
        .Add(text);
    if (auto it = cache.find(key.Str()); it != cache.end()) {
        return it->second;
    }
    if (cache.size() >= kMaxCaptions) {
        cache.clear();
    }
    // An empty face name falls back to DejaVu Sans.
    QFont font(captionFont.faceName.empty() ? QStringLiteral("DejaVu Sans")
                                            : QString::fromStdString(captionFont.faceName));
    font.setPixelSize(pixels);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(captionFont.italic);
    CaptionEntry entry;
    entry.font = font;
    entry.text.setTextFormat(Qt::PlainText);
    entry.text.setPerformanceHint(QStaticText::AggressiveCaching);
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    entry.text.setTextOption(option);
    entry.text.setTextWidth(width);
    entry.text.setText(CaptionText(text));
    // Prepared for an identity transform. The size is read afterwards, so it is the wrapped
    // layout's size in the given width.
    entry.text.prepare(QTransform(), font);
    entry.size = entry.text.size();
    // The key's string is moved into the map; the key is not used after this.
    return cache.emplace(std::move(key.Str()), std::move(entry)).first->second;
}

}  // namespace

// A COLORREF holds red in its low byte and blue in its third; they swap into ARGB order and the
// alpha is set opaque, ignoring the top input byte. 0x00336699 gives 0xFF996633.
std::uint32_t ColorRefToArgb(std::uint32_t colorRef) {
    const std::uint32_t r = colorRef & 0xFF;
    const std::uint32_t g = (colorRef >> 8) & 0xFF;
    const std::uint32_t b = (colorRef >> 16) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Rotates right by 8 bits, so the low byte, the alpha, moves to the top: 0x11223344 gives
// 0x44112233.
std::uint32_t RgbaTagToArgb(std::uint32_t rgba) {
    return (rgba >> 8) | (rgba << 24);
}

// Each of the four bytes is interpolated on its own and rounded. t is not clamped, but each
// channel is, so t outside 0..1 extrapolates up to the byte limits. t 0.5 between 0xFF000000 and
// 0xFF0000FF gives 0xFF000080.
std::uint32_t BlendArgb(std::uint32_t c0, std::uint32_t c1, double t) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double a = (c0 >> shift) & 0xFF;
        const double b = (c1 >> shift) & 0xFF;
        const double v = std::clamp(std::round(a + t * (b - a)), 0.0, 255.0);
        out |= static_cast<std::uint32_t>(v) << shift;
    }
    return out;
}

// The button looks pressed at a fade of exactly 1, while it is held, or within flashTime ms of the
// last press. A press stamped after now does not count, and the order check keeps the unsigned
// subtraction from wrapping; a negative flashTime counts as 0.
bool ButtonLooksPressed(const CPngSliderCtrl& w, std::uint64_t nowMs) {
    const auto& last = w.Interaction().lastPressTime;
    const bool flashing = last && nowMs >= *last &&
                          nowMs - *last <= static_cast<std::uint64_t>(std::max(0, w.flashTime));
    return w.fadeLevel == 1.0 || w.Interaction().pressed || flashing;
}

// The pressed look takes color2, a fade of 0 takes color1, and a fade strictly between 0 and 1
// blends the two. A negative fade, one above 1 or NaN gives opaque black.
std::uint32_t PushButtonColor(const CPngSliderCtrl& w, std::uint64_t nowMs) {
    const double fade = w.fadeLevel;
    if (ButtonLooksPressed(w, nowMs)) {
        return w.thumbStyle.color2;
    }
    if (fade == 0.0) {
        return w.thumbStyle.color1;
    }
    if (fade > 0.0 && fade < 1.0) {
        return BlendArgb(w.thumbStyle.color1, w.thumbStyle.color2, fade);
    }
    return 0xFF000000u;
}

// Each byte becomes one UTF-16 unit: bytes 0x80..0x9F go through the table, and all others become
// the code point of the same value. The length equals the byte count.
QString WidenText(std::string_view text) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte < 0xA0) {
            out.append(QChar(kCp1252High[byte - 0x80]));
        } else {
            out.append(QChar(static_cast<char16_t>(byte)));
        }
    }
    return out;
}

void DrawCaption(QPainter& p, const CPngSliderCtrl& w, std::string_view text, const QRectF& rect,
                 std::uint32_t argb, int textFormat) {
    // Nothing is drawn with captions off, empty text, a non-finite rectangle, or a width under one
    // pixel, which also catches a NaN width.
    if (!w.showCaption || text.empty() || !Finite(rect) || !(rect.width() >= 1.0)) {
        return;
    }
    // The text size follows the rectangle's height, and never outgrows it, nor what it is
    // painted on: letters larger than that cost much and show no more.
    double em = std::min(double(w.faceStyle.textSizeFraction), 1.0) * rect.height();
    em = std::min(em, kMaxCaptionPixels);
    if (const QPaintDevice* device = p.device(); device != nullptr && device->height() > 0) {
        em = std::min(em, double(device->height()));
    }
    // Letters under a pixel draw nothing, and so does a NaN size from a non-finite fraction, which
    // the min calls pass through. A height of 30 with fraction 0.4 gives 12-pixel letters.
    if (!(em >= 1.0)) {
        return;
    }
    const int pixels = static_cast<int>(std::lround(em));
    const double width = std::min(rect.width(), kMaxCaptionWidth);
    const CaptionEntry& laidOut =
        CaptionLayoutEntry(w.font, pixels, width, CaptionAlignment(textFormat), text);
    double y = rect.y();
    // Bit 4 centres the text block vertically and bit 8 puts it at the bottom, with bit 4 winning
    // when both are set; otherwise the block starts at the top.
    if (textFormat & 4) {
        y = rect.center().y() - laidOut.size.height() / 2.0;
    } else if (textFormat & 8) {
        y = rect.bottom() - laidOut.size.height();
    }
    // Lines are placed within the width; what does not fit the rectangle is cut at its edges.
    // Most captions fit, and they are drawn without the cost of a clip.
    const bool fits = laidOut.size.height() <= rect.height() + 0.5 &&
                      laidOut.size.width() <= rect.width() + 0.5 && y >= rect.y() - 0.5;
    // The half-pixel slack stops rounding in the layout size from forcing a clip. A centred block
    // taller than the rectangle starts above it, fails the last test and is clipped.
    if (!fits) {
        p.save();
        p.setClipRect(rect, Qt::IntersectClip);
    }
    // The font and pen stay set on the painter after return; the save covers only the clip.
    p.setFont(laidOut.font);
    p.setPen(ArgbColor(argb));
    p.drawStaticText(QPointF(rect.x(), y), laidOut.text);
    if (!fits) {
        p.restore();
    }
}

void FillRoundRect(QPainter& p, std::uint32_t argb, double r, double x, double y, double w,
                   double h) {
    const QRectF rect(x, y, w, h);
    // Non-finite or empty rectangles and a non-finite radius draw nothing. A radius that limits to
    // zero or less fills the plain rectangle without the cache.
    if (!Finite(rect) || w <= 0.0 || h <= 0.0 || !std::isfinite(r)) {
        return;
    }
    const QColor color = ArgbColor(argb);
    if (std::min({r, h / 2.0, w / 2.0}) <= 0.0) {
        p.fillRect(rect, color);
        return;
    }
    // Filled and edged with a 1-pixel pen of the same colour: the same pixels as the shape
    // grown by half a pixel, filled without the cost of stroking.
    r = std::min(r, h / 2.0);
    // The radius is limited to half the height here, and RoundRectPath also limits it to half the
    // width. A 40x20 shape at r 15 becomes r 10, drawn as radius 10.5 on a 41x21 rectangle.
    const QRectF grown = rect.adjusted(-0.5, -0.5, 0.5, 0.5);
    const ShapeKey key = ShapeKey("round").Add(argb).Add(r);
    ShapeCache::Draw(p, grown.adjusted(-1, -1, 1, 1), key.Str(), [&](QPainter& target) {
        target.fillPath(render::RoundRectPath(r + 0.5, grown), color);
    });
}

// A solid single-colour pen of positive width is drawn as a filled ring; any other pen, such as a
// dashed one, a gradient or width 0 (cosmetic in Qt), is stroked.
void DrawRoundRectOutline(QPainter& p, const QPen& pen, double r, const QRectF& rect) {
    if (!Finite(rect) || rect.width() <= 0.0 || rect.height() <= 0.0 || !std::isfinite(r)) {
        return;
    }
    const double width = pen.widthF();
    if (pen.style() == Qt::SolidLine && pen.brush().style() == Qt::SolidPattern && width > 0.0) {
        // A solid outline is the ring between the shape grown and shrunk by half the pen:
        // filled, it costs a fraction of a stroke.
        const double half = width / 2.0;
        const double limited = std::min({r, rect.height() / 2.0, rect.width() / 2.0});
        // A pen of 4 at r 10 on 100x40 gives an outer radius of 12 on 104x44 and an inner radius
        // of 8 on 96x36; odd-even filling makes the inner path a hole.
        QPainterPath ring = render::RoundRectPath(std::max(0.0, limited) + half,
                                                  rect.adjusted(-half, -half, half, half));
        const QRectF inner = rect.adjusted(half, half, -half, -half);
        if (inner.width() > 0.0 && inner.height() > 0.0) {
            // The hole is added only when half the pen leaves room inside; otherwise the whole
            // grown shape is filled.
            ring.addPath(render::RoundRectPath(std::max(0.0, limited - half), inner));
        }
        ring.setFillRule(Qt::OddEvenFill);
        p.fillPath(ring, pen.brush());
        return;
    }
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(render::RoundRectPath(r, rect));
}

// Unlike FillRoundRect, this takes any brush, bypasses the cache and adds no half-pixel growth.
void FillRoundRectBrush(QPainter& p, const QBrush& brush, double r, const QRectF& rect) {
    if (!Finite(rect) || rect.width() <= 0.0 || rect.height() <= 0.0 || !std::isfinite(r)) {
        return;
    }
    p.fillPath(render::RoundRectPath(r, rect), brush);
}

// reveal is the share shown: values above 1 count as 1, and zero, negatives and NaN draw nothing.
// A vertical widget shows the bottom part of both image and rectangle, growing upward; a
// horizontal one shows the left part. Reveal 0.25 on a 100-high rectangle draws the image's lowest
// quarter into the lowest 25 pixels. The widget's opacity multiplies the painter's, which is put
// back afterwards.
void DrawStateImage(QPainter& p, const QImage& image, const CPngSliderCtrl& w, double reveal,
                    const QRectF& rect) {
    if (image.isNull() || !Finite(rect) || !(reveal > 0.0)) {
        return;
    }
    reveal = std::min(reveal, 1.0);
    const double opacity =
        std::isfinite(w.imageOpacity) ? std::clamp(w.imageOpacity, 0.0, 1.0) : 1.0;
    const double oldOpacity = p.opacity();
    p.setOpacity(oldOpacity * opacity);
    const double iw = image.width();
    const double ih = image.height();
    if (reveal >= 1.0) {
        p.drawImage(rect, image, QRectF(0, 0, iw, ih));
    } else if (w.Vertical()) {
        const QRectF target(rect.x(), rect.bottom() - rect.height() * reveal, rect.width(),
                            rect.height() * reveal);
        p.drawImage(target, image, QRectF(0, ih * (1.0 - reveal), iw, ih * reveal));
    } else {
        const QRectF target(rect.x(), rect.y(), rect.width() * reveal, rect.height());
        p.drawImage(target, image, QRectF(0, 0, iw * reveal, ih));
    }
    p.setOpacity(oldOpacity);
}

// Invisible widgets and those with an empty laid-out rectangle paint nothing. The save and restore
// around the widget undo its render hints and rotation before the next one.
void RenderWidget(QPainter& p, const CPngSliderCtrl& w) {
    if (!w.visible) {
        return;
    }
    const SliderGeometry& g = w.Geometry();
    if (g.rect.Width() <= 0 || g.rect.Height() <= 0) {
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A rotated widget's geometry lies around the origin, so the painter moves to the given
    // rectangle's centre, found by integer division, and turns by rotation degrees.
    if (w.rotation != -1) {
        const IntRect& given = g.givenRect;
        p.translate(given.left + given.Width() / 2, given.top + given.Height() / 2);
        p.rotate(w.rotation);
    }
    render::Frame f{p, w};
    f.state = w.StateIndex();
    f.rect = render::ToQRect(g.rect);
    f.face = render::ToQRect(g.faceRect);
    const double border = w.faceStyle.borderWidth;
    // The inner face is the face inset on each side by faceStyle.borderWidth.
    f.innerFace = f.face.adjusted(border, border, -border, -border);
    f.thumb = render::ToQRect(g.thumbRect);
    // The tick is read once per paint, so every part of the widget sees the same time.
    f.now = platform::TickMs();

    // A negative backColor means no background fill.
    if (w.backColor >= 0) {
        p.fillRect(f.rect, ArgbColor(static_cast<std::uint32_t>(w.backColor)));
    }
    // Every style other than 1 goes to the flat painting whatever the kind; only style 1
    // dispatches by kind.
    if (w.style != 1) {
        render::PaintFlat(f);
    } else {
        switch (w.EffectiveKind()) {
            case WidgetKind::Fader:
            case WidgetKind::Toggle:
                render::PaintFader(f);
                break;
            case WidgetKind::Lamp:
            case WidgetKind::PushButton:
                render::PaintPushButton(f);
                break;
            case WidgetKind::Knob:
                render::PaintKnob(f);
                break;
            case WidgetKind::Label:
                render::PaintLabel(f);
                break;
            case WidgetKind::Panel:
            case WidgetKind::CaptionedPanel:
            case WidgetKind::PicturePanel:
                render::PaintPanel(f);
                break;
            case WidgetKind::TimeDisplay:
                render::PaintTimeDisplay(f);
                break;
            case WidgetKind::LevelBar:
                render::PaintLevelBar(f);
                break;
            case WidgetKind::Picture:
                render::PaintPicture(f);
                break;
            case WidgetKind::PieChart:
                render::PaintPieChart(f);
                break;
            case WidgetKind::RingGauge:
                render::PaintRingGauge(f);
                break;
            case WidgetKind::NeedleClock:
                render::PaintNeedle(f);
                break;
            case WidgetKind::PolarPad:
                render::PaintPolarPad(f);
                break;
            case WidgetKind::PictureStrip:
            case WidgetKind::FlatPictureStrip:
                render::PaintPictureStrip(f);
                break;
            case WidgetKind::KeyboardKey:
                render::PaintKey(f);
                break;
            default:  // text entries, kind 19 and unknown kinds draw nothing
                break;
        }
    }
    p.restore();
}

}  // namespace velmora::controls
