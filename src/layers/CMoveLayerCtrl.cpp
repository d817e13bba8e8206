#include "layers/CMoveLayerCtrl.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "winmsg/PostedMessage.h"

namespace velmora::layers {

namespace {

constexpr int kHandleReach = 7;  // pixels: a press closer than this takes the handle
constexpr float kMinSpan = 0.002f;

int ToPixel(double fraction, int size) {
    const double v = fraction * size;
    if (!std::isfinite(v)) {
        return 0;
    }
    // Keeps absurd fractions from overflowing the conversion.
    return static_cast<int>(std::clamp(v, -1.0e6, 1.0e6));
}

}  // namespace

CMoveLayerCtrl::CMoveLayerCtrl(QObject* notifyTarget) : m_NotifyTarget(notifyTarget) {}

void CMoveLayerCtrl::SetSize(int width, int height) {
    m_Width = std::max(1, width);
    m_Height = std::max(1, height);
    Relayout();
}

LayerRect CMoveLayerCtrl::PixelRect(const LayerBounds& b) const {
    return LayerRect{ToPixel(b.left, m_Width), ToPixel(b.top, m_Height), ToPixel(b.right, m_Width),
                     ToPixel(b.bottom, m_Height)};
}

void CMoveLayerCtrl::UpdatePixels(SMovLyRect& layer) const {
    layer.screenRect = PixelRect(layer.bounds);
    const LayerRect& r = layer.screenRect;
    const double l = r.left;
    const double t = r.top;
    const double rt = r.right;
    const double b = r.bottom;
    const double mx = (l + rt) / 2.0;
    const double my = (t + b) / 2.0;
    layer.handles = {LayerPoint{l, t},  LayerPoint{mx, t}, LayerPoint{rt, t}, LayerPoint{rt, my},
                     LayerPoint{rt, b}, LayerPoint{mx, b}, LayerPoint{l, b},  LayerPoint{l, my}};
}

int CMoveLayerCtrl::AddLayer(const std::string& name, double x, double y, int flags) {
    (void)flags;
    SMovLyRect layer;
    layer.name = name;
    const double w = std::min(1920.0 / m_Zoom, 0.3);
    const double h = std::min(1080.0 / (m_Zoom * m_Aspect), 0.15);
    if (!(x > 0.0) || !(y > 0.0)) {
        const LayerPoint at = m_HasMenuPoint ? m_LastMenuPoint : LayerPoint{10.0, 10.0};
        x = at.x / m_Width;
        y = at.y / m_Height;
    }
    layer.bounds = LayerBounds{static_cast<float>(y), static_cast<float>(y + h),
                               static_cast<float>(x), static_cast<float>(x + w)};
    UpdatePixels(layer);
    m_Layers.push_back(std::move(layer));
    return static_cast<int>(m_Layers.size()) - 1;
}

void CMoveLayerCtrl::SetLayerBounds(int index, const LayerBounds& bounds) {
    if (index < 0 || index >= static_cast<int>(m_Layers.size())) {
        return;
    }
    m_Layers[index].bounds = bounds;
    UpdatePixels(m_Layers[index]);
}

void CMoveLayerCtrl::RemoveLayer(int index) {
    if (index < 0 || index >= static_cast<int>(m_Layers.size())) {
        return;
    }
    m_Layers.erase(m_Layers.begin() + index);
    // Indices after the removed layer shift down by one.
    std::vector<int> kept;
    for (int i : m_Selection) {
        if (i != index) {
            kept.push_back(i > index ? i - 1 : i);
        }
    }
    m_Selection = std::move(kept);
    if (m_Current == index) {
        m_Current = -1;
        m_CurrentName.clear();
    } else if (m_Current > index) {
        --m_Current;
    }
}

void CMoveLayerCtrl::Clear() {
    m_Layers.clear();
    m_Selection.clear();
    m_Current = -1;
    m_CurrentName.clear();
    m_Dragging = false;
    m_RubberBand = false;
}

int CMoveLayerCtrl::FindLayer(int pageId) const {
    for (std::size_t i = 0; i < m_Layers.size(); ++i) {
        if (m_Layers[i].pageId == pageId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CMoveLayerCtrl::SetBlendValue(int index, float value) {
    if (index >= 0 && index < static_cast<int>(m_Layers.size()) && m_Layers[index].hasBlendValue) {
        m_Layers[index].blendValue = value;
    }
}

float CMoveLayerCtrl::GetBlendValue(int index) const {
    if (index < 0 || index >= static_cast<int>(m_Layers.size())) {
        return 0.0f;
    }
    return m_Layers[index].blendValue;
}

void CMoveLayerCtrl::Select(int index, bool add) {
    if (index < 0 || index >= static_cast<int>(m_Layers.size())) {
        return;
    }
    if (!add) {
        ClearSelection();
    }
    if (std::find(m_Selection.begin(), m_Selection.end(), index) == m_Selection.end()) {
        m_Selection.push_back(index);
    }
    m_Layers[index].selected = true;
    m_Current = index;
    m_CurrentName = m_Layers[index].name;
}

void CMoveLayerCtrl::ClearSelection() {
    for (auto& layer : m_Layers) {
        layer.selected = false;
    }
    m_Selection.clear();
    m_Current = -1;
    m_CurrentName.clear();
}

void CMoveLayerCtrl::Relayout() {
    for (auto& layer : m_Layers) {
        UpdatePixels(layer);
    }
}

int CMoveLayerCtrl::HandleTest(int index, double x, double y) const {
    if (index < 0 || index >= static_cast<int>(m_Layers.size())) {
        return kNone;
    }
    const SMovLyRect& layer = m_Layers[index];
    for (int h = 0; h < 8; ++h) {
        const auto d = static_cast<int>(std::hypot(x - layer.handles[h].x, y - layer.handles[h].y));
        if (d < kHandleReach) {
            return h;
        }
    }
    const LayerRect& r = layer.screenRect;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
        return kBody;
    }
    return kNone;
}

int CMoveLayerCtrl::LayerAt(double x, double y) const {
    for (int i = static_cast<int>(m_Layers.size()) - 1; i >= 0; --i) {
        const LayerRect& r = m_Layers[i].screenRect;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            return i;
        }
    }
    return -1;
}

void CMoveLayerCtrl::Notify(int code, std::intptr_t lParam) const {
    winmsg::PostMessageTo(m_NotifyTarget, WM_LAYER_NOTIFY, code, lParam);
}

void CMoveLayerCtrl::OnLeftDown(int x, int y, bool ctrl, bool shift) {
    m_RubberBand = false;
    m_PressPoint = LayerPoint{static_cast<double>(x), static_cast<double>(y)};
    m_StepFactor = shift ? 5.0 : 1.0;
    m_Moved = false;
    m_PressHandle = m_Current >= 0 ? HandleTest(m_Current, x, y) : kNone;
    if (m_PressHandle == kNone) {
        const int under = LayerAt(x, y);
        if (under < 0) {
            ClearSelection();
            m_RubberBand = true;
            m_Band = LayerRect{x, y, x, y};
        } else {
            const bool selected = m_Layers[under].selected;
            Select(under, ctrl || selected);
            m_PressHandle = kBody;
        }
    }
    m_Dragging = m_PressHandle != kNone;
    Notify(kLayerPress, 0);
    for (auto& layer : m_Layers) {
        layer.handlesAtPress = layer.handles;
        layer.boundsAtPress = layer.bounds;
    }
}

void CMoveLayerCtrl::MoveSelection(double dx, double dy) {
    const auto fx = static_cast<float>(dx / m_Width);
    const auto fy = static_cast<float>(dy / m_Height);
    for (int i : m_Selection) {
        SMovLyRect& layer = m_Layers[i];
        const LayerBounds& from = layer.boundsAtPress;
        layer.bounds =
            LayerBounds{from.top + fy, from.bottom + fy, from.left + fx, from.right + fx};
        UpdatePixels(layer);
    }
}

void CMoveLayerCtrl::DragHandle(SMovLyRect& layer, int handle, double dx, double dy) {
    const auto fx = static_cast<float>(dx / m_Width);
    const auto fy = static_cast<float>(dy / m_Height);
    LayerBounds b = layer.boundsAtPress;
    // Corners move two edges, edge midpoints one.
    const bool top = handle == 0 || handle == 1 || handle == 2;
    const bool right = handle == 2 || handle == 3 || handle == 4;
    const bool bottom = handle == 4 || handle == 5 || handle == 6;
    const bool left = handle == 6 || handle == 7 || handle == 0;
    if (top) {
        b.top = std::min(b.top + fy, b.bottom - kMinSpan);
    }
    if (bottom) {
        b.bottom = std::max(b.bottom + fy, b.top + kMinSpan);
    }
    if (left) {
        b.left = std::min(b.left + fx, b.right - kMinSpan);
    }
    if (right) {
        b.right = std::max(b.right + fx, b.left + kMinSpan);
    }
    layer.bounds = b;
    UpdatePixels(layer);
}

bool CMoveLayerCtrl::OnMouseMove(int x, int y, bool leftDown) {
    if (!leftDown) {
        return false;
    }
    if (m_RubberBand) {
        m_Band.right = x;
        m_Band.bottom = y;
        return true;
    }
    if (!m_Dragging) {
        return false;
    }
    const double dx = x - m_PressPoint.x;
    const double dy = y - m_PressPoint.y;
    if (dx == 0.0 && dy == 0.0 && !m_Moved) {
        return false;
    }
    m_Moved = true;
    if (m_PressHandle == kBody) {
        MoveSelection(dx, dy);
    } else if (m_Current >= 0) {
        DragHandle(m_Layers[m_Current], m_PressHandle, dx, dy);
    }
    return true;
}

bool CMoveLayerCtrl::OnLeftUp(int x, int y) {
    bool repaint = false;
    if (m_RubberBand) {
        const int l = std::min(m_Band.left, x);
        const int r = std::max(m_Band.left, x);
        const int t = std::min(m_Band.top, y);
        const int b = std::max(m_Band.top, y);
        for (std::size_t i = 0; i < m_Layers.size(); ++i) {
            const LayerRect& s = m_Layers[i].screenRect;
            if (s.left < r && s.right > l && s.top < b && s.bottom > t) {
                Select(static_cast<int>(i), true);
            }
        }
        m_RubberBand = false;
        repaint = true;
    }
    if (m_Dragging && m_Moved) {
        Notify(kLayerMoved, 0);
        repaint = true;
    }
    m_Dragging = false;
    m_Moved = false;
    return repaint;
}

void CMoveLayerCtrl::OnRightDown(int x, int y) {
    m_HasMenuPoint = true;
    m_LastMenuPoint = LayerPoint{static_cast<double>(x), static_cast<double>(y)};
    if (menuDisabled) {
        return;
    }
    // The context menu's entries come with the full editor; until then every right press is a
    // press where no menu is offered, which the host reports on.
    Notify(kLayerRightPress, 0);
}

bool CMoveLayerCtrl::OnKeyDown(int qtKey, bool shift) {
    constexpr int kLeft = 0x01000012;  // Qt::Key_Left .. Qt::Key_Down
    constexpr int kUp = 0x01000013;
    constexpr int kRight = 0x01000014;
    constexpr int kDown = 0x01000015;
    if (m_Selection.empty()) {
        return false;
    }
    const double step = shift ? 5.0 : 1.0;
    double dx = 0.0;
    double dy = 0.0;
    switch (qtKey) {
        case kLeft:
            dx = -step;
            break;
        case kRight:
            dx = step;
            break;
        case kUp:
            dy = -step;
            break;
        case kDown:
            dy = step;
            break;
        default:
            return false;
    }
    for (int i : m_Selection) {
        m_Layers[i].boundsAtPress = m_Layers[i].bounds;
    }
    MoveSelection(dx, dy);
    Notify(kLayerNudged, 0);
    return true;
}

void CMoveLayerCtrl::Paint(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    painter.setFont(font);
    for (std::size_t i = 0; i < m_Layers.size(); ++i) {
        const SMovLyRect& layer = m_Layers[i];
        const LayerRect& r = layer.screenRect;
        const QRectF rect(r.left, r.top, r.Width(), r.Height());
        painter.fillRect(rect, QColor::fromRgba(0x64646464));
        if (layer.selected) {
            painter.setPen(QPen(QColor::fromRgba(0xFFC82846), 2.0));
        } else {
            painter.setPen(QPen(QColor::fromRgba(0xFFFFFFDC), 1.0));
        }
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
        painter.setPen(QPen(QColor::fromRgba(0xFFFFFFFF), 1.0));
        const QString label =
            QStringLiteral("%1 %2\n%3\n%4")
                .arg(QString::fromStdString(layer.name))
                .arg(layer.pageId + m_NumberOffset)
                .arg(QString::fromStdString(layer.line2), QString::fromStdString(layer.line3));
        painter.drawText(rect.adjusted(3, 2, -3, -2), Qt::AlignLeft | Qt::AlignTop, label);
        if (static_cast<int>(i) == m_Current) {
            painter.setPen(QPen(QColor::fromRgba(0xFF00FF00), 1.0));
            painter.setBrush(QColor::fromRgba(0xFF00FF00));
            for (const LayerPoint& h : layer.handles) {
                painter.drawEllipse(QPointF(h.x, h.y), 4.0, 4.0);
            }
            painter.setBrush(Qt::NoBrush);
        }
    }
    if (m_RubberBand) {
        painter.setPen(QPen(QColor::fromRgba(0xFF00FF00), 1.0, Qt::DotLine));
        painter.drawRect(
            QRectF(QPointF(m_Band.left, m_Band.top), QPointF(m_Band.right, m_Band.bottom))
                .normalized());
    }
    painter.restore();
}

}  // namespace velmora::layers
