// Faders and toggles (kinds 0 and 1), and the flat painting of styles 0 and 2.
#include <QPen>
#include <cstdio>

#include "controls/RenderParts.h"
#include "controls/SliderLayout.h"
#include "controls/WidgetRenderer.h"

namespace velmora::controls::render {

void PaintFader(Frame& f) {
    const CPngSliderCtrl& w = f.w;
    const bool toggle = w.EffectiveKind() == WidgetKind::Toggle;
    // A toggle is a fader without the image set: its background picture is drawn all the same.
    const QImage background = f.FileImage(w.backgroundImage, f.rect.size());
    DrawStateImage(f.p, background, w, 1.0, f.rect);
    const double thumbBorder = w.thumbStyle.borderWidth;
    const QRectF thumbInset =
        f.thumb.adjusted(thumbBorder, thumbBorder, -thumbBorder, -thumbBorder);
    if (!toggle) {
        const QImage fromSet =
            f.FileImage(w.imageSet[static_cast<std::size_t>(f.state)], thumbInset.size());
        if (!fromSet.isNull()) {
            DrawStateImage(f.p, fromSet, w, 1.0, thumbInset);
            return;
        }
    }
    const QImage stateImage = f.StateImage(f.state, thumbInset.size());
    if (!stateImage.isNull()) {
        DrawStateImage(f.p, stateImage, w, 1.0, thumbInset);
        return;
    }

    // The face outline is centred on the face's edge, as a pen of that width draws it.
    const double half = thumbBorder >= 1.0 ? thumbBorder / 2.0 : 0.0;
    FillFramed(f.p, w.faceStyle.color1, w.faceStyle.cornerRadius, f.face, w.faceStyle.border,
               2.0 * half, w.faceStyle.cornerRadius + half,
               f.face.adjusted(-half, -half, half, half));
    if (w.showThumb) {
        std::uint32_t color = Frame::Color(w.thumbStyle, f.state);
        if (toggle) {
            color = w.Fraction() <= 0.5 ? w.thumbStyle.color2 : w.thumbStyle.color1;
        }
        FillRoundRect(f.p, color, w.thumbStyle.cornerRadius - thumbBorder / 2.0, f.thumb.x(),
                      f.thumb.y(), f.thumb.width(), f.thumb.height());
    }
}

void PaintFlat(Frame& f) {
    const CPngSliderCtrl& w = f.w;
    const FlatColors& c = w.flatColors;
    f.p.fillRect(f.rect, ArgbColor(c.track));
    if (w.showThumb) {
        const QRectF thumb = ToQRect(FlatThumbBox(w.Geometry(), w.ValueState()));
        f.p.setPen(QPen(ArgbColor(c.thumbEdge), 1.0));
        f.p.setBrush(ArgbColor(c.thumb));
        f.p.drawRect(thumb.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    char text[64];
    std::snprintf(text, sizeof text, w.FractionalStep() ? "%.2f" : "%.0f", w.Value());
    DrawCaption(f.p, w, text, f.rect, c.text[0], 37);
}

}  // namespace velmora::controls::render
