// The pie chart (kind 10): slices from the caption's "[-" ... "-]" items.
#include <QPen>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "controls/RenderParts.h"
#include "controls/WidgetRenderer.h"
#include "net/TagText.h"

namespace velmora::render {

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
    const QRect square = f.face.toRect();
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(ArgbColor(w.faceStyle.color1));
    f.p.drawEllipse(square);
    if (items.empty()) {
        return;
    }
    const double count = static_cast<double>(items.size());
    const double radius = square.width() / 2.0;
    const QPointF centre = QRectF(square).center();
    double start = -90.0;  // degrees clockwise from three o'clock: twelve o'clock
    for (const std::string& item : items) {
        const double v = net::GetTagNumber(item, "[PieV:", "]");
        if (!std::isfinite(v) || v < 0.0 || v == net::kTagAbsent) {
            break;
        }
        // Slices beyond a whole turn would only paint over the turn again.
        const double sweep = std::min((v / count / 100.0) * 360.0, 360.0);
        f.p.setPen(Qt::NoPen);
        f.p.setBrush(ArgbColor(RgbaTagToArgb(net::ParseRgbTag(item))));
        // Qt counts angles counter-clockwise in sixteenths of a degree.
        f.p.drawPie(square, static_cast<int>(std::lround(-start * 16.0)),
                    static_cast<int>(std::lround(-sweep * 16.0)));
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

}  // namespace velmora::render
