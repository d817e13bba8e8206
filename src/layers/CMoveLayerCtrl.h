#pragma once

#include "platform/Geometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QObject;
class QPainter;

namespace velmora::layers {

// The editor's notification message (wParam: code, lParam: as the code says).
inline constexpr std::uint32_t WM_LAYER_NOTIFY = 0x720;

enum LayerNotifyCode : int {
    kLayerDisplaySettings = 0x203,  // lParam: the handle code at the last right press, or -1
    kLayerRightPress = 0x204,       // a right press where no menu is offered
    kLayerWheel = 0x20A,
    kLayerAligned = 0x721,  // other layers changed by an alignment
    kLayerMoved = 0x722,    // a drag of layers or handles ended, or a stick/scale/copy landed
    kLayerPress = 0x723,    // every left press
    kLayerRequest = 0x724,
    kLayerMenuEntry8 = 0x725,
    kLayerMenuEntry5 = 0x726,
    kLayerNudged = 0x728,         // arrow keys moved the selection
    kLayerCopyGeometry = 0x729,   // lParam: the layer index
    kLayerPasteGeometry = 0x72A,  // lParam: the layer index
};

// The entries of the editor's context menu.
namespace layer_menu {
inline constexpr int kStickTo = 1;      // on a corner: move the layer, size kept
inline constexpr int kOwnerEntry5 = 5;  // named by the owner, who acts on 0x726
inline constexpr int kDisplaySettings = 6;
inline constexpr int kDelete = 7;
inline constexpr int kOwnerEntry8 = 8;  // named by the owner, who acts on 0x725
inline constexpr int kCopyGeometry = 9;
inline constexpr int kPasteGeometry = 10;
inline constexpr int kScaleEdgeTo = 11;     // on an edge: move that edge
inline constexpr int kScaleCornerTo = 12;   // on a corner: move that corner's two edges
inline constexpr int kCopyWidthFrom = 13;   // on a left or right edge
inline constexpr int kCopyHeightFrom = 14;  // on a top or bottom edge
inline constexpr int kAlignLeft = 20;
inline constexpr int kAlignRight = 21;
inline constexpr int kAlignTop = 22;
inline constexpr int kSameWidth = 23;
inline constexpr int kSameHeight = 24;
inline constexpr int kSameSize = 25;
inline constexpr int kCopyBlending = 28;
}  // namespace layer_menu

// What a pending "Stick To", "Scale to" or copy does with the next press.
enum class PendingMode : int {
    kStick = 0,       // the source moves so that its handle lands on the target's
    kCopyWidth = 1,   // the source takes the target's width
    kCopyHeight = 2,  // the source takes the target's height
    kScale = 4,       // the source's handle alone moves onto the target's
};

struct LayerMenuEntry {
    int id = 0;
    std::string caption;
    bool separator = false;
    friend bool operator==(const LayerMenuEntry&, const LayerMenuEntry&) = default;
};

// Layer rectangle in fractions of the editor's area, in the order the panel stores item
// rectangles.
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
// layer in pixels, clockwise from the top-left corner: 0 top-left, 1 top, 2 top-right, 3 right,
// 4 bottom-right, 5 bottom, 6 bottom-left, 7 left.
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
    // The two blending values kept before `blendValue`; what all three mean is the owner's.
    std::array<float, 2> blendParams{};
    float blendValue = 0.0f;
    int pageId = 0;
    int deleteKey = 0;  // negative: the context menu offers to delete the layer
    bool selected = false;
    bool hasBlendValue = false;
    int rotation = 0;  // degrees; carried for the item the layer stands for
};

// The layers of one editor with their selection, the mouse and key gestures that move and size
// them, the context menu, and the overlay painting. The editor has no window: its host gives it
// its size, feeds it input in its own pixels, paints it, and repaints what TakeDirtyRects
// names. Not thread-safe: the window thread alone uses it.
class CMoveLayerCtrl {
public:
    // A handle test result: 0 to 7 a handle, kBody inside the layer, kNone outside.
    static constexpr int kBody = 9;
    static constexpr int kNone = -1;
    // Pixels: a press closer than this to a handle takes the handle.
    static constexpr int kHandleReach = 7;

    // Picks one of the entries (0 for none); `at` is the right press in editor pixels.
    using MenuChooser = std::function<int(const std::vector<LayerMenuEntry>&, LayerPoint at)>;

    explicit CMoveLayerCtrl(QObject* notifyTarget = nullptr);

    void SetNotifyTarget(QObject* target) { m_NotifyTarget = target; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::string& Name() const { return m_Name; }

    // The editor covers `width` x `height` pixels of its host; layers follow.
    void SetSize(int width, int height);
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

    // Appends a layer (0.3 x 0.15 of the area at most) and returns its index. `x` and `y` are
    // fractions of the area; a position that is not positive places the layer at the last right
    // press, else at 10 pixels.
    int AddLayer(const std::string& name, double x, double y, int flags);
    void SetLayerBounds(int index, const LayerBounds& bounds);
    // Removes the layer; the selection, the current layer and a pending stick no longer name it.
    void RemoveLayer(int index);
    void Clear();
    // The index of the layer standing for `pageId`, -1 when none.
    int FindLayer(int pageId) const;

    void SetBlendValue(int index, float value);
    float GetBlendValue(int index) const;

    // Without `add` the selection becomes this layer alone; with it the layer joins the
    // selection. Either way it becomes the current layer.
    void Select(int index, bool add);
    void ClearSelection();
    int Current() const { return m_Current; }
    const std::string& CurrentName() const { return m_CurrentName; }
    const std::vector<int>& Selection() const { return m_Selection; }
    const std::vector<SMovLyRect>& Layers() const { return m_Layers; }
    // The layer at `index` for the owner to fill in; null when there is none. A change of its
    // bounds goes through SetLayerBounds.
    SMovLyRect* Layer(int index) {
        return index >= 0 && index < static_cast<int>(m_Layers.size()) ? &m_Layers[index] : nullptr;
    }

    // Recomputes every layer's pixels from its bounds (after a resize).
    void Relayout();
    // Fractions in pixels of this editor, truncated toward zero.
    LayerRect PixelRect(const LayerBounds& bounds) const;

    // 0..7 the handle within 7 pixels of the point, kBody inside the layer, else kNone.
    int HandleTest(int index, double x, double y) const;
    // The topmost layer containing the point, -1 when none.
    int LayerAt(double x, double y) const;

    // --- Input in the host's pixels ---
    void OnLeftDown(int x, int y, bool ctrl, bool shift);
    // True when the overlay needs repainting.
    bool OnMouseMove(int x, int y, bool leftDown);
    bool OnLeftUp(int x, int y);
    // The context menu, or 0x204 to the notify target where none is offered.
    void OnRightDown(int x, int y);
    // Arrow keys move the selection by a pixel (five with Shift); true when something moved.
    bool OnKeyDown(int qtKey, bool shift);
    // A drag label's message at the point: a drop first presses there, then the message goes on
    // to the notify target with the same parameters.
    void OnDragMessage(std::intptr_t wParam, std::intptr_t lParam, int x, int y);
    // Ends a drag or rubber band without a result and forgets a pending stick (the host left
    // the editor).
    void CancelGesture();

    // --- Context menu ---
    // By default no menu is shown and nothing is chosen; the host sets one.
    void SetMenuChooser(MenuChooser chooser) { m_Chooser = std::move(chooser); }
    // Entries 5 and 8 belong to the owner: offered under the caption given, never without one.
    void SetOwnerEntry(int entry, std::string caption);
    // Whether a window titled "Display Map" exists; by default the application's top-level
    // windows are asked.
    void SetDisplayMapProbe(std::function<bool()> probe) { m_DisplayMapOpen = std::move(probe); }
    // The entries a right press at the point would offer; empty when it posts 0x204 instead.
    std::vector<LayerMenuEntry> MenuEntriesAt(int x, int y) const;
    // Carries out a chosen entry (the handle code is that of the right press on `current`).
    void RunMenuEntry(int id, int handle);
    bool menuDisabled = false;

    int PendingSource() const { return m_PendingSource; }
    int PendingHandle() const { return m_PendingHandle; }
    PendingMode Pending() const { return m_PendingMode; }
    double StepFactor() const { return m_StepFactor; }
    void SetNumberOffset(int offset) { m_NumberOffset = offset; }

    // --- Painting ---
    // The areas changed since the last call, in editor pixels, with room for outlines, handles
    // and labels; a repaint of these is a repaint of everything that changed.
    std::vector<LayerRect> TakeDirtyRects();
    // The room around a layer's rectangle that its painting may cover.
    static constexpr int kPaintMargin = 6;
    // Paints the layers that meet `clip` (all when it is empty).
    void Paint(QPainter& painter, const LayerRect& clip = LayerRect{}) const;
    // The label of a layer: "%s %d\n%s\n%s", or the short "\n%s %d" on a layer too low for
    // three lines.
    std::string LabelOf(const SMovLyRect& layer, bool shortForm) const;

private:
    void UpdatePixels(SMovLyRect& layer) const;
    void Notify(int code, std::intptr_t lParam) const;
    bool Valid(int index) const { return index >= 0 && index < static_cast<int>(m_Layers.size()); }
    void MoveSelection(double dxPixels, double dyPixels);
    void DragHandle(SMovLyRect& layer, int handle, double dxPixels, double dyPixels);
    // Sets the bounds, recomputes the pixels and marks the old and new area dirty.
    void Reshape(SMovLyRect& layer, const LayerBounds& bounds);
    void MarkDirty(const LayerRect& pixels);
    void MarkLayerDirty(const SMovLyRect& layer) { MarkDirty(layer.screenRect); }
    void MarkAllDirty();
    // The press that picks the target of a pending stick, scale or copy.
    void ApplyPending(int x, int y);
    void Align(int entry);
    bool DisplayMapOpen() const;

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
    // The editor is not panned: a stick's pan offset is always 0.
    LayerPoint m_PanOffset;
    int m_PendingSource = -1;
    int m_PendingHandle = kNone;
    PendingMode m_PendingMode = PendingMode::kStick;
    bool m_HasMenuPoint = false;
    LayerPoint m_LastMenuPoint;
    MenuChooser m_Chooser;
    std::string m_OwnerEntry5;
    std::string m_OwnerEntry8;
    std::function<bool()> m_DisplayMapOpen;
    // Drag state.
    bool m_Dragging = false;
    bool m_Moved = false;
    int m_PressHandle = kNone;
    LayerPoint m_PressPoint;
    bool m_RubberBand = false;
    LayerRect m_Band;
    std::vector<LayerRect> m_Dirty;
};

}  // namespace velmora::layers
