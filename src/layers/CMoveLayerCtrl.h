#pragma once

#include "platform/Geometry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QObject;
class QPainter;

namespace velmora::layers {

// The editor's notification message (wParam: code, lParam: as the code says).
inline constexpr std::uint32_t WM_LAYER_NOTIFY = 0x720;

enum LayerNotifyCode : int {
    kLayerDisplaySettings = 0x203,
    kLayerRightPress = 0x204,  // a right press where no menu is offered
    kLayerWheel = 0x20A,
    kLayerAligned = 0x721,  // other layers changed by an alignment
    kLayerMoved = 0x722,    // a drag of layers or handles ended
    kLayerPress = 0x723,    // every left press
    kLayerRequest = 0x724,
    kLayerMenuEntry8 = 0x725,
    kLayerMenuEntry5 = 0x726,
    kLayerNudged = 0x728,  // arrow keys moved the selection
    kLayerCopyGeometry = 0x729,
    kLayerPasteGeometry = 0x72A,
};

// Layer rectangle in canvas fractions, in the order the panel stores item rectangles.
struct LayerBounds {
    float top = 0.0f;
    float bottom = 0.15f;
    float left = 0.0f;
    float right = 0.3f;
    friend bool operator==(const LayerBounds&, const LayerBounds&) = default;
};

// Pixels of the editor.
using LayerRect = platform::Rect;
using LayerPoint = platform::PointF;

// One layer. The handles are the corners (even indices) and edge midpoints (odd indices) of the
// layer in pixels, clockwise from the top-left corner.
struct SMovLyRect {
    LayerBounds bounds;
    LayerRect screenRect;
    std::array<LayerPoint, 8> handles{};
    std::array<LayerPoint, 8> handlesAtPress{};
    LayerBounds boundsAtPress;
    std::string name;
    std::string line2;
    std::string line3;
    bool marked = false;
    float blendValue = 0.0f;
    int pageId = 0;
    int deleteKey = 0;
    bool selected = false;
    bool hasBlendValue = false;
    int rotation = 0;  // degrees; carried for the item the layer stands for
};

// The layers of one editor with their selection, the mouse and key gestures that move and size
// them, and the overlay painting. The editor has no window: its host gives it its size, feeds it
// input in its own pixels and paints it. Not thread-safe: the host guards it.
class CMoveLayerCtrl {
public:
    // A handle test result: 0 to 7 a handle, kBody inside the layer, kNone outside.
    static constexpr int kBody = 9;
    static constexpr int kNone = -1;

    explicit CMoveLayerCtrl(QObject* notifyTarget = nullptr);

    void SetNotifyTarget(QObject* target) { m_NotifyTarget = target; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::string& Name() const { return m_Name; }

    // The editor covers `width` x `height` pixels of its host; layers follow.
    void SetSize(int width, int height);
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

    // Appends a layer (0.3 x 0.15 of the canvas at most) and returns its index. A position that
    // is not positive places it at the last right press, else at 10 pixels.
    int AddLayer(const std::string& name, double x, double y, int flags);
    void SetLayerBounds(int index, const LayerBounds& bounds);
    void RemoveLayer(int index);
    void Clear();
    // The index of the layer standing for `pageId`, -1 when none.
    int FindLayer(int pageId) const;

    void SetBlendValue(int index, float value);
    float GetBlendValue(int index) const;

    void Select(int index, bool add);
    void ClearSelection();
    int Current() const { return m_Current; }
    const std::vector<int>& Selection() const { return m_Selection; }
    const std::vector<SMovLyRect>& Layers() const { return m_Layers; }
    // The layer at `index` for the owner to fill in; null when there is none.
    SMovLyRect* Layer(int index) {
        return index >= 0 && index < static_cast<int>(m_Layers.size()) ? &m_Layers[index] : nullptr;
    }

    // Recomputes every layer's pixels from its bounds (after a resize).
    void Relayout();
    // Canvas fractions in pixels of this editor, truncated toward zero.
    LayerRect PixelRect(const LayerBounds& bounds) const;

    // 0..7 the handle within 7 pixels of the point, kBody inside the layer, else kNone.
    int HandleTest(int index, double x, double y) const;
    // The topmost layer containing the point, -1 when none.
    int LayerAt(double x, double y) const;

    // Input in the host's pixels.
    void OnLeftDown(int x, int y, bool ctrl, bool shift);
    // True when the overlay needs repainting.
    bool OnMouseMove(int x, int y, bool leftDown);
    bool OnLeftUp(int x, int y);
    void OnRightDown(int x, int y);
    // Arrow keys move the selection by a pixel (five with Shift); true when something moved.
    bool OnKeyDown(int qtKey, bool shift);

    bool menuDisabled = false;

    void Paint(QPainter& painter) const;

private:
    void UpdatePixels(SMovLyRect& layer) const;
    void Notify(int code, std::intptr_t lParam) const;
    void MoveSelection(double dxPixels, double dyPixels);
    void DragHandle(SMovLyRect& layer, int handle, double dxPixels, double dyPixels);

    QObject* m_NotifyTarget = nullptr;
    std::string m_Name;
    int m_Width = 1;
    int m_Height = 1;
    std::vector<SMovLyRect> m_Layers;
    int m_Current = -1;
    std::vector<int> m_Selection;
    std::string m_CurrentName;
    double m_Zoom = 100.0;
    double m_Aspect = 1.0;
    int m_NumberOffset = 0;
    double m_StepFactor = 1.0;
    bool m_HasMenuPoint = false;
    LayerPoint m_LastMenuPoint;
    // Drag state.
    bool m_Dragging = false;
    bool m_Moved = false;
    int m_PressHandle = kNone;
    LayerPoint m_PressPoint;
    bool m_RubberBand = false;
    LayerRect m_Band;
};

}  // namespace velmora::layers
