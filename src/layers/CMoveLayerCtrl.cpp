// The layers, their selection and the press, drag and key gestures of the layer editor.
#include "layers/CMoveLayerCtrl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "winmsg/DragNotify.h"
#include "winmsg/PostedMessage.h"

namespace velmora::layers {

namespace {

constexpr double kMinPixels = 2.0;    // the least width or height a handle drag leaves
constexpr int kLeftKey = 0x01000012;  // Qt::Key_Left .. Qt::Key_Down
constexpr int kUpKey = 0x01000013;
constexpr int kRightKey = 0x01000014;
constexpr int kDownKey = 0x01000015;

int ToPixel(double fraction, int size) {
    const double v = fraction * size;
    if (!std::isfinite(v)) {
        return 0;
    }
    // Keeps absurd fractions from overflowing the conversion.
    return static_cast<int>(std::clamp(v, -1.0e6, 1.0e6));
}

// The fraction for an edge `pixels` from the origin (an edge at press plus a drag), stored as
// the float that truncates to the same pixel. The nearest float may lie a hair below a whole
// pixel (0.301f x 1000 is 300.99999): a one-pixel nudge would then not move the edge at all,
// and the two edges of a moved layer would land unevenly.
float StoredFraction(double pixels, int size) {
    if (!std::isfinite(pixels)) {
        return 0.0f;
    }
    const double clamped = std::clamp(pixels, -1.0e6, 1.0e6);
    const auto want = static_cast<int>(clamped);
    auto f = static_cast<float>(clamped / size);
    for (int i = 0; i < 4 && ToPixel(f, size) < want; ++i) {
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    }
    for (int i = 0; i < 4 && ToPixel(f, size) > want; ++i) {
        f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    }
    return f;
}

// Which edges a handle moves: corners two, edge midpoints one.
struct HandleEdges {
    bool top = false;
    bool right = false;
    bool bottom = false;
    bool left = false;
};

HandleEdges EdgesOf(int handle) {
    return HandleEdges{
        handle == 0 || handle == 1 || handle == 2, handle == 2 || handle == 3 || handle == 4,
        handle == 4 || handle == 5 || handle == 6, handle == 6 || handle == 7 || handle == 0};
}

// A handle's point in fractions of the area, as UpdatePixels places it in pixels.
LayerPoint HandleFraction(const LayerBounds& b, int handle) {
    const double mx = (static_cast<double>(b.left) + b.right) / 2.0;
    const double my = (static_cast<double>(b.top) + b.bottom) / 2.0;
    const HandleEdges e = EdgesOf(handle);
    const double x = e.left ? b.left : (e.right ? b.right : mx);
    const double y = e.top ? b.top : (e.bottom ? b.bottom : my);
    return LayerPoint{x, y};
}

// Moves and resizes in pixels of a `width` x `height` area, kept as fractions.
struct PixelMover {
    int width;
    int height;

    float X(float fraction, double dx) const {
        return StoredFraction(static_cast<double>(fraction) * width + dx, width);
    }
    float Y(float fraction, double dy) const {
        return StoredFraction(static_cast<double>(fraction) * height + dy, height);
    }
    LayerBounds Shifted(const LayerBounds& b, double dx, double dy) const {
        return LayerBounds{Y(b.top, dy), Y(b.bottom, dy), X(b.left, dx), X(b.right, dx)};
    }
    // `b` with the handle's edges moved; an edge stays kMinPixels away from its opposite.
    LayerBounds MoveHandle(LayerBounds b, int handle, double dx, double dy) const {
        const HandleEdges e = EdgesOf(handle);
        if (e.top) {
            b.top = std::min(Y(b.top, dy), Y(b.bottom, -kMinPixels));
        }
        if (e.bottom) {
            b.bottom = std::max(Y(b.bottom, dy), Y(b.top, kMinPixels));
        }
        if (e.left) {
            b.left = std::min(X(b.left, dx), X(b.right, -kMinPixels));
        }
        if (e.right) {
            b.right = std::max(X(b.right, dx), X(b.left, kMinPixels));
        }
        return b;
    }
};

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

void CMoveLayerCtrl::Reshape(SMovLyRect& layer, const LayerBounds& bounds) {
    MarkLayerDirty(layer);
    layer.bounds = bounds;
    UpdatePixels(layer);
    MarkLayerDirty(layer);
}

int CMoveLayerCtrl::AddLayer(const std::string& name, double x, double y, int flags) {
    (void)flags;
    SMovLyRect layer;
    layer.name = name;
    // The reference map is 1920 x 1080 units at zoom 100: at that zoom the size caps bite.
    const double w = std::min(1920.0 / m_Zoom, 0.3);
    const double h = std::min(1080.0 / (m_Zoom * m_Aspect), 0.15);
    if (!(x > 0.0) || !(y > 0.0)) {
        const LayerPoint at = m_HasMenuPoint ? m_LastMenuPoint : LayerPoint{10.0, 10.0};
        x = at.x / m_Width;
        y = at.y / m_Height;
    }
    layer.bounds = LayerBounds{
        StoredFraction(y * m_Height, m_Height), StoredFraction((y + h) * m_Height, m_Height),
        StoredFraction(x * m_Width, m_Width), StoredFraction((x + w) * m_Width, m_Width)};
    UpdatePixels(layer);
    MarkLayerDirty(layer);
    m_Layers.push_back(std::move(layer));
    return static_cast<int>(m_Layers.size()) - 1;
}

void CMoveLayerCtrl::SetLayerBounds(int index, const LayerBounds& bounds) {
    if (!Valid(index)) {
        return;
    }
    SMovLyRect& layer = m_Layers[index];
    if (layer.bounds == bounds && layer.screenRect == PixelRect(bounds)) {
        return;  // the host re-applies unchanged items often; nothing to repaint then
    }
    Reshape(layer, bounds);
}

void CMoveLayerCtrl::RemoveLayer(int index) {
    if (!Valid(index)) {
        return;
    }
    MarkLayerDirty(m_Layers[index]);
    m_Layers.erase(m_Layers.begin() + index);
    // Whatever named the removed layer forgets it; later indices shift down by one.
    auto shifted = [index](int i) { return i > index ? i - 1 : i; };
    std::vector<int> kept;
    for (int i : m_Selection) {
        if (i != index) {
            kept.push_back(shifted(i));
        }
    }
    m_Selection = std::move(kept);
    if (m_Current == index) {
        m_Current = -1;
        m_CurrentName.clear();
    } else {
        m_Current = shifted(m_Current);
    }
    if (m_PendingSource == index) {
        m_PendingSource = -1;
    } else {
        m_PendingSource = shifted(m_PendingSource);
    }
    // A drag that held the layer cannot go on with shifted indices.
    m_Dragging = false;
    m_Moved = false;
}

void CMoveLayerCtrl::Clear() {
    m_Layers.clear();
    m_Selection.clear();
    m_Current = -1;
    m_CurrentName.clear();
    m_PendingSource = -1;
    m_Dragging = false;
    m_Moved = false;
    m_RubberBand = false;
    MarkAllDirty();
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
    if (Valid(index) && m_Layers[index].hasBlendValue) {
        m_Layers[index].blendValue = value;
    }
}

float CMoveLayerCtrl::GetBlendValue(int index) const {
    return Valid(index) ? m_Layers[index].blendValue : 0.0f;
}

void CMoveLayerCtrl::Select(int index, bool add) {
    if (!Valid(index)) {
        return;
    }
    if (!add) {
        ClearSelection();
    }
    if (std::find(m_Selection.begin(), m_Selection.end(), index) == m_Selection.end()) {
        m_Selection.push_back(index);
    }
    if (Valid(m_Current)) {
        MarkLayerDirty(m_Layers[m_Current]);  // its handles go
    }
    m_Layers[index].selected = true;
    MarkLayerDirty(m_Layers[index]);
    m_Current = index;
    m_CurrentName = m_Layers[index].name;
}

void CMoveLayerCtrl::ClearSelection() {
    for (auto& layer : m_Layers) {
        if (layer.selected) {
            MarkLayerDirty(layer);
        }
        layer.selected = false;
    }
    if (Valid(m_Current)) {
        MarkLayerDirty(m_Layers[m_Current]);
    }
    m_Selection.clear();
    m_Current = -1;
    m_CurrentName.clear();
}

void CMoveLayerCtrl::Relayout() {
    for (auto& layer : m_Layers) {
        UpdatePixels(layer);
    }
    MarkAllDirty();
}

int CMoveLayerCtrl::HandleTest(int index, double x, double y) const {
    if (!Valid(index)) {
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

// ---------------------------------------------------------------- left press and drag

void CMoveLayerCtrl::OnLeftDown(int x, int y, bool ctrl, bool shift) {
    if (m_RubberBand) {
        MarkDirty(m_Band);
    }
    m_RubberBand = false;
    m_PressPoint = LayerPoint{static_cast<double>(x), static_cast<double>(y)};
    m_StepFactor = shift ? 5.0 : 1.0;
    m_Moved = false;
    m_Dragging = false;
    if (m_PendingSource >= 0) {
        // This press only picks the target; the selection stays as it is.
        ApplyPending(x, y);
        m_PressHandle = kNone;
    } else {
        m_PressHandle = Valid(m_Current) ? HandleTest(m_Current, x, y) : kNone;
        if (m_PressHandle == kNone) {
            const int under = LayerAt(x, y);
            if (under < 0) {
                ClearSelection();
                m_RubberBand = true;
                m_Band = LayerRect{x, y, x, y};
            } else {
                // Ctrl adds the layer; a press on a layer already selected keeps the selection
                // so that the whole of it can be dragged.
                Select(under, ctrl || m_Layers[under].selected);
                m_PressHandle = kBody;
            }
        }
        m_Dragging = m_PressHandle != kNone;
    }
    Notify(kLayerPress, 0);
    for (auto& layer : m_Layers) {
        layer.handlesAtPress = layer.handles;
        layer.boundsAtPress = layer.bounds;
    }
}

void CMoveLayerCtrl::ApplyPending(int x, int y) {
    const int source = m_PendingSource;
    const int handle = m_PendingHandle;
    const PendingMode mode = m_PendingMode;
    m_PendingSource = -1;
    m_PendingHandle = kNone;
    // The target is the topmost layer the press is on or within a handle's reach of: a
    // handle on the outline reaches out of the layer.
    int target = -1;
    for (int i = static_cast<int>(m_Layers.size()) - 1; i >= 0 && target < 0; --i) {
        if (i != source && HandleTest(i, x, y) != kNone) {
            target = i;
        }
    }
    if (!Valid(source) || target < 0) {
        if (Valid(source)) {
            MarkLayerDirty(m_Layers[source]);  // its pending mark goes
        }
        return;
    }
    SMovLyRect& moved = m_Layers[source];
    const LayerBounds& to = m_Layers[target].bounds;
    LayerBounds b = moved.bounds;
    switch (mode) {
        case PendingMode::kCopyWidth:
            b.right = b.left + (to.right - to.left);
            break;
        case PendingMode::kCopyHeight:
            b.bottom = b.top + (to.bottom - to.top);
            break;
        case PendingMode::kStick:
        case PendingMode::kScale: {
            // Only a handle of the target says where to go: a press on its body or beside it
            // cancels the stick.
            const int toHandle = HandleTest(target, x, y);
            if (toHandle < 0 || toHandle > 7 || handle < 0 || handle > 7) {
                MarkLayerDirty(moved);
                return;
            }
            const LayerPoint from = HandleFraction(b, handle);
            const LayerPoint onto = HandleFraction(to, toHandle);
            const double dx = (onto.x - from.x) * m_Width + m_PanOffset.x;
            const double dy = (onto.y - from.y) * m_Height + m_PanOffset.y;
            const PixelMover move{m_Width, m_Height};
            b = mode == PendingMode::kStick ? move.Shifted(b, dx, dy)
                                            : move.MoveHandle(b, handle, dx, dy);
            break;
        }
    }
    Reshape(moved, b);
    // The owner copies the geometry of the selection; the source was current when the entry was
    // chosen, and stays in the selection for this.
    if (std::find(m_Selection.begin(), m_Selection.end(), source) == m_Selection.end()) {
        Select(source, true);
    }
    Notify(kLayerMoved, 0);
}

void CMoveLayerCtrl::MoveSelection(double dx, double dy) {
    const PixelMover move{m_Width, m_Height};
    for (int i : m_Selection) {
        SMovLyRect& layer = m_Layers[i];
        Reshape(layer, move.Shifted(layer.boundsAtPress, dx, dy));
    }
}

void CMoveLayerCtrl::DragHandle(SMovLyRect& layer, int handle, double dx, double dy) {
    Reshape(layer, PixelMover{m_Width, m_Height}.MoveHandle(layer.boundsAtPress, handle, dx, dy));
}

bool CMoveLayerCtrl::OnMouseMove(int x, int y, bool leftDown) {
    if (!leftDown) {
        return false;
    }
    if (m_RubberBand) {
        MarkDirty(m_Band);
        m_Band.right = x;
        m_Band.bottom = y;
        MarkDirty(m_Band);
        return true;
    }
    if (!m_Dragging) {
        return false;
    }
    // With Shift held at the press the drag goes in steps of five pixels.
    const double step = m_StepFactor > 0.0 ? m_StepFactor : 1.0;
    const double dx = std::round((x - m_PressPoint.x) / step) * step;
    const double dy = std::round((y - m_PressPoint.y) / step) * step;
    if (dx == 0.0 && dy == 0.0 && !m_Moved) {
        return false;
    }
    m_Moved = true;
    if (m_PressHandle == kBody) {
        MoveSelection(dx, dy);
    } else if (Valid(m_Current)) {
        DragHandle(m_Layers[m_Current], m_PressHandle, dx, dy);
    }
    return true;
}

bool CMoveLayerCtrl::OnLeftUp(int x, int y) {
    bool repaint = false;
    if (m_RubberBand) {
        MarkDirty(m_Band);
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
        // The owner copies the geometry into what the layers stand for once, at the end.
        Notify(kLayerMoved, 0);
        repaint = true;
    }
    m_Dragging = false;
    m_Moved = false;
    return repaint;
}

void CMoveLayerCtrl::CancelGesture() {
    if (m_Dragging && m_Moved) {
        // The owner never heard of this drag: the layers go back to where it knows them.
        for (SMovLyRect& layer : m_Layers) {
            if (!(layer.bounds == layer.boundsAtPress)) {
                Reshape(layer, layer.boundsAtPress);
            }
        }
    }
    if (m_RubberBand) {
        MarkDirty(m_Band);
    }
    if (Valid(m_PendingSource)) {
        MarkLayerDirty(m_Layers[m_PendingSource]);
    }
    m_PendingSource = -1;
    m_PendingHandle = kNone;
    m_Dragging = false;
    m_Moved = false;
    m_RubberBand = false;
}

bool CMoveLayerCtrl::OnKeyDown(int qtKey, bool shift) {
    if (m_Selection.empty()) {
        return false;
    }
    const double step = shift ? 5.0 : 1.0;
    double dx = 0.0;
    double dy = 0.0;
    switch (qtKey) {
        case kLeftKey:
            dx = -step;
            break;
        case kRightKey:
            dx = step;
            break;
        case kUpKey:
            dy = -step;
            break;
        case kDownKey:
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

void CMoveLayerCtrl::OnDragMessage(std::intptr_t wParam, std::intptr_t lParam, int x, int y) {
    if (wParam == 1) {
        // The drop picks the layer under it as a press there would; the button is already up
        // (it was released over the drag label), so the press ends at once.
        OnLeftDown(x, y, false, false);
        OnLeftUp(x, y);
    }
    winmsg::PostMessageTo(m_NotifyTarget, winmsg::WM_DRAG_NOTIFY, wParam, lParam);
}

}  // namespace velmora::layers
