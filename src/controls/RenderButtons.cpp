// Buttons, lamps, labels, panels, level bars, pictures and keyboard keys.
#include <QPen>
#include <algorithm>

#include "controls/ImageCache.h"
#include "controls/RenderParts.h"
#include "controls/WidgetRenderer.h"

namespace velmora::controls::render {

namespace {

// The rect is inset by half the pen width so the stroke stays inside it, and the radius shrinks by
// the same half. Example: width 2 and radius 6 draw at an inset of 1 with radius 5.
void Outline(Frame& f, std::uint32_t argb, double width, double radius, const QRectF& rect) {
    if (width <= 0.0 || (argb >> 24) == 0) {
        return;  // nothing to see, nothing to pay for
    }
    const double half = width / 2.0;
    DrawRoundRectOutline(f.p, QPen(ArgbColor(argb), width), std::max(0.0, radius - half),
                         rect.adjusted(half, half, -half, -half));
}

}  // namespace

void PaintPushButton(Frame& f) {
    const CPngSliderCtrl& w = f.w;
    const bool pressedLooking = ButtonLooksPressed(w, f.now);
    // A state image replaces the whole face: image 1 while the button looks pressed at f.now,
    // image 0 otherwise. Without an image the face is filled and framed, then the caption is
    // drawn.
    const QImage image = f.StateImage(pressedLooking ? 1 : 0, f.rect.size());
    if (!image.isNull()) {
        DrawStateImage(f.p, image, w, 1.0, f.rect);
        return;
    }
    const double border = w.faceStyle.borderWidth;
    const double radius = w.faceStyle.cornerRadius - border;
    // The corner radius is reduced by the border width and passed as at least 0, and the border
    // passed is at least 1.
    FillFramed(f.p, PushButtonColor(w, f.now), radius, f.rect, w.faceStyle.border,
               std::max(1.0, border), std::max(0.0, radius), f.rect);
    DrawCaption(f.p, w, w.caption, f.rect, w.captionColor, w.textFormat);
}

void PaintLabel(Frame& f) {
    DrawCaption(f.p, f.w, f.w.caption, f.rect, f.w.captionColor, f.w.textFormat);
}

void PaintPanel(Frame& f) {
    const CPngSliderCtrl& w = f.w;
    const QImage image = f.StateImage(0, f.innerFace.size());
    if (!image.isNull()) {
        DrawStateImage(f.p, image, w, 1.0, f.innerFace);
    } else {
        const double border = w.faceStyle.borderWidth;
        const double radius = w.faceStyle.cornerRadius - border;
        // Without an image the frame is drawn on innerFace grown by the border on every side, with
        // the radius plus the border. A border below 1 is passed as 0.
        FillFramed(f.p, w.faceStyle.color1, radius, f.innerFace, w.faceStyle.border,
                   border >= 1.0 ? border : 0.0, radius + border,
                   f.innerFace.adjusted(-border, -border, border, border));
    }
    // Only the captioned panel kind draws its caption, and it spans the full rect rather than
    // innerFace.
    if (w.EffectiveKind() == WidgetKind::CaptionedPanel) {
        DrawCaption(f.p, w, w.caption, f.rect, w.captionColor, w.textFormat);
    }
}

void PaintLevelBar(Frame& f) {
    const CPngSliderCtrl& w = f.w;
    const double fraction = w.Fraction();
    const QImage back = f.StateImage(0, f.rect.size());
    if (!back.isNull()) {
        DrawStateImage(f.p, back, w, 1.0, f.rect);
        // With a back image, image 1 is drawn over it with the fraction, and the drawn fill and
        // outline below are skipped.
        DrawStateImage(f.p, f.StateImage(1, f.rect.size()), w, fraction, f.rect);
        return;
    }
    f.p.fillRect(f.rect, ArgbColor(w.thumbStyle.color1));
    if (w.showThumb && fraction > 0.0) {
        QRectF part = f.rect;
        if (w.Vertical()) {
            // A vertical bar fills upward from the bottom, any other from the left. Example:
            // fraction 0.25 on a 200-high bar puts the top 50 above the bottom.
            part.setTop(f.rect.bottom() - fraction * f.rect.height());
        } else {
            part.setWidth(fraction * f.rect.width());
        }
        f.p.fillRect(part, ArgbColor(w.thumbStyle.color2));
    }
    if (w.faceStyle.borderWidth > 0) {
        Outline(f, w.faceStyle.border, w.faceStyle.borderWidth, 0.0, f.rect);
    }
}

void PaintPicture(Frame& f) {
    const CPngSliderCtrl& w = f.w;
    // A press in progress selects the second state image.
    const int index = w.Interaction().pressed ? 1 : 0;
    const std::string& path = w.stateImages[static_cast<std::size_t>(index)];
    const QImage original = ImageCache::Shared().Get(path);
    if (!original.isNull()) {
        // Centred and whole: the picture keeps its proportions inside the widget.
        const QSizeF size = QSizeF(original.size()).scaled(f.rect.size(), Qt::KeepAspectRatio);
        // Fitted with its proportions kept, then centred. Example: a 200x100 picture in a 100x100
        // rect draws at 100x50, 25 pixels down.
        const QRectF target(f.rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
        DrawStateImage(f.p, f.FileImage(path, size), w, 1.0, target);
    }
    // The outline uses the thumb style and is drawn only when the widget is not vertical.
    if (!w.Vertical() && w.thumbStyle.borderWidth > 0) {
        Outline(f, w.thumbStyle.border, w.thumbStyle.borderWidth, w.thumbStyle.cornerRadius,
                f.rect);
    }
}

void PaintKey(Frame& f) {
    // Only a caption containing "KeyBoard" is drawn; any other key paints nothing here.
    if (f.w.caption.find("KeyBoard") != std::string::npos) {
        DrawCaption(f.p, f.w, f.w.caption, f.rect, f.w.captionColor, f.w.textFormat);
    }
}

}  // namespace velmora::controls::render
