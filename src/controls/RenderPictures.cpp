// The picture strip (kinds 15 and 16): square pictures side by side, scrolled by dragging, the
// selected one framed.
#include <QPen>
#include <QTransform>
#include <cmath>

#include "controls/RenderParts.h"
#include "controls/WidgetRenderer.h"

namespace velmora::controls::render {

namespace {

// Opacity factor for unselected pictures in the flat strip while some picture is selected.
constexpr double kDimOpacity = 0.55;

}  // namespace

// Everything is drawn inside a save/restore that holds the clip to the rect, so the early return
// for an empty list must restore as well.
void PaintPictureStrip(Frame& f) {
    const CPngSliderCtrl& w = f.w;
    f.p.save();
    f.p.setClipRect(f.rect, Qt::IntersectClip);
    FillRoundRect(f.p, w.faceStyle.color1, w.faceStyle.cornerRadius, f.rect.x(), f.rect.y(),
                  f.rect.width(), f.rect.height());
    if (!w.pictureList || w.pictureList->files.empty()) {
        f.p.restore();
        return;
    }
    const PictureList& list = *w.pictureList;
    const bool perspective = w.EffectiveKind() == WidgetKind::PictureStrip;
    const double cell = PictureCellWidth(f.rect.height());
    const double pad = std::max(2.0, cell * 0.06);
    const double picture = cell - 2.0 * pad;
    const auto count = static_cast<int>(list.files.size());
    // Starting at floor(scroll) keeps a partly scrolled-off picture. With scroll 2.4 and cell 50,
    // picture 2 starts 20 left of the rect.
    const int first = std::max(0, static_cast<int>(std::floor(list.scroll)));
    for (int i = first; i < count; ++i) {
        const double x = f.rect.x() + (i - list.scroll) * cell;
        // The loop stops at the first cell starting past the right edge; later cells lie further
        // right.
        if (x > f.rect.right()) {
            break;
        }
        const QRectF box(x + pad, f.rect.y() + pad, picture, picture);
        const bool selected = i == list.selected;
        const QImage image = f.FileImage(list.files[static_cast<std::size_t>(i)], box.size());
        if (perspective) {
            // A parallelogram: the top edge leans right, as pictures standing in a row.
            const double lean = picture * 0.12;
            f.p.save();
            // A shear combined with the current transform: x' = x - y*lean/picture + box.x + lean.
            // The top edge starts at box.x + lean and the bottom at box.x.
            f.p.setTransform(QTransform(1.0, 0.0, -lean / picture, 1.0, box.x() + lean, box.y()),
                             true);
            const QRectF local(0, 0, picture, picture);
            if (image.isNull()) {
                FillRoundRect(f.p, w.faceStyle.color2, pad, 0, 0, picture, picture);
            } else {
                DrawStateImage(f.p, image, w, 1.0, local);
            }
            // In the leaning strip the frame is inset half a pen, so it stays on the picture; the
            // flat strip outsets it around the box instead.
            if (selected) {
                DrawRoundRectOutline(f.p, QPen(ArgbColor(w.thumbStyle.color3), pad), 0.0,
                                     local.adjusted(pad / 2, pad / 2, -pad / 2, -pad / 2));
            }
            f.p.restore();
        } else {
            const double oldOpacity = f.p.opacity();
            if (!selected && list.selected >= 0) {
                f.p.setOpacity(oldOpacity * kDimOpacity);
            }
            if (image.isNull()) {
                FillRoundRect(f.p, w.faceStyle.color2, pad, box.x(), box.y(), box.width(),
                              box.height());
            } else {
                DrawStateImage(f.p, image, w, 1.0, box);
            }
            // Opacity is restored before the frame, so the frame is never dimmed.
            f.p.setOpacity(oldOpacity);
            if (selected) {
                DrawRoundRectOutline(f.p, QPen(ArgbColor(w.thumbStyle.color3), pad), pad,
                                     box.adjusted(-pad / 2, -pad / 2, pad / 2, pad / 2));
            }
        }
    }
    f.p.restore();
}

}  // namespace velmora::controls::render
