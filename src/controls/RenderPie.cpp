// The pie chart (kind 10): slices from the caption's "[-" ... "-]" items.
#include <QPen>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "controls/RenderParts.h"
#include "controls/ShapeCache.h"
#include "controls/WidgetRenderer.h"
#include "net/TagText.h"

namespace velmora::controls::render {

void PaintPieChart(Frame& f) {
    const CPngSliderCtrl& w = f.w;
    std::vector<std::string> items;
    for (int n = 0; n < 10; ++n) {
        std::string item = net::GetTagText(w.caption, "[-", "-]", n);
        if (item.empty()) {
            break;
        }
        items.push_back(std::move(item));
    }
    // The face as it is, never rounded into integers a huge face would not fit.
    const QRectF square = f.face;
    if (!(square.width() > 0.0) || !(square.height() > 0.0)) {
        return;
    }
    // The disc and each slice go through the shape cache: a pie's curves cost far more to fill
    // than their pixels cost to copy. Each slice is drawn in its turn, its label over it.
    const QRectF bounds = square.adjusted(-1, -1, 1, 1);
    const std::uint32_t face = w.faceStyle.color1;
    ShapeCache::Draw(f.p, bounds,
                     ShapeKey("pie face").Add(face).Add(square.width()).Add(square.height()).Str(),
                     [&](QPainter& target) {
                         target.setPen(Qt::NoPen);
                         target.setBrush(ArgbColor(face));
                         target.drawEllipse(square);
                     });
    if (items.empty()) {
        return;
    }
    const double count = static_cast<double>(items.size());
    const double radius = square.width() / 2.0;
    const QPointF centre = square.center();
    double start = -90.0;  // degrees clockwise from three o'clock: twelve o'clock
    for (const std::string& item : items) {
        const double v = net::GetTagNumber(item, "[PieV:", "]");
        if (!std::isfinite(v) || v < 0.0 || v == net::kTagAbsent) {
            break;
        }
        // Slices beyond a whole turn would only paint over the turn again.
        const double sweep = std::min((v / count / 100.0) * 360.0, 360.0);
        const std::uint32_t color = RgbaTagToArgb(net::ParseRgbTag(item));
        // Qt counts angles counter-clockwise in sixteenths of a degree.
        const int from = static_cast<int>(std::lround(-start * 16.0));
        const int span = static_cast<int>(std::lround(-sweep * 16.0));
        const ShapeKey key = ShapeKey("pie slice")
                                 .Add(color)
                                 .Add(from)
                                 .Add(span)
                                 .Add(square.width())
                                 .Add(square.height());
        ShapeCache::Draw(f.p, bounds, key.Str(), [&](QPainter& target) {
            target.setPen(Qt::NoPen);
            target.setBrush(ArgbColor(color));
            target.drawPie(square, from, span);
        });
        const std::string label = net::GetTagText(item, "[PieT:", "]");
        if (!label.empty()) {
            const double mid = (start + sweep / 2.0) * std::numbers::pi / 180.0;
            const QPointF at = centre + QPointF(std::cos(mid), std::sin(mid)) * radius * 0.55;
            const QRectF box(at.x() - 20.0, at.y() - 10.0, 100.0, 20.0);
            DrawCaption(f.p, w, label, box, w.captionColor, 36);
        }
        start += sweep;
    }
}

}  // namespace velmora::controls::render
