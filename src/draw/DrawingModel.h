#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "draw/Stroke.h"

namespace velmora::net {
class ByteStream;
}

namespace velmora::draw {

// What a press on the canvas does.
enum class DrawMode : std::int32_t { Curve = 0, Shape = 1, Select = 2 };

// The canvas without the window: the stroke list, the pen, the stroke being drawn with its point
// thinning, and the selection. The widget feeds it pointer positions in client pixels with the
// client size, and paints what VisitStrokes shows it.
//
// Threads: every call comes from the window thread. The stroke list alone is also guarded by
// m_StrokesLock, held by each operation that walks or replaces the whole list (visit, selection
// test, delete, clear, replace, load, save, serialise), so a list handed to a send or a file is
// always one whole drawing. No call holds it across a file access: a file is read before the
// lock is taken and written after it is released.
class DrawingModel {
public:
    static constexpr std::uint32_t kDefaultColor = 255;  // red, as 0x00BBGGRR
    static constexpr std::int32_t kDefaultThickness = 3;
    static constexpr std::int32_t kDefaultResolution = 9;
    // A pointer move is looked at only when more than this has passed since the last one that
    // was, and a point is kept only beyond kSpacingFactor x resolution pixels in x or in y, so
    // that the whole drawing streamed after every new point stays small.
    static constexpr std::uint64_t kPointIntervalMs = 20;
    static constexpr std::int64_t kSpacingFactor = 3;
    // Stroke files larger than this are refused unread.
    static constexpr std::size_t kMaxFileBytes = 64u << 20;

    struct PixelPoint {
        std::int32_t x = 0;
        std::int32_t y = 0;
    };

    // Pen and mode: a new stroke takes them at its press.
    void SetColor(std::uint32_t color) { m_Color = color; }
    std::uint32_t Color() const { return m_Color; }
    void SetThickness(std::int32_t thickness) { m_Thickness = thickness; }
    std::int32_t Thickness() const { return m_Thickness; }
    void SetMode(DrawMode mode) { m_Mode = mode; }
    DrawMode Mode() const { return m_Mode; }
    void SetResolution(std::int32_t resolution) { m_Resolution = resolution; }
    std::int32_t Resolution() const { return m_Resolution; }

    // A left press. In Curve or Shape mode it begins a stroke without points (a tap alone leaves
    // it so) and returns true; in Select mode it changes nothing and returns false.
    bool Press();
    // A pointer move while drawing, at platform::TickMs(). True when a point was added to the
    // stroke being drawn (the canvas then says so to its parent); false when no stroke is being
    // drawn, the move came too soon, or it stayed within the spacing of the last kept point. The
    // last kept point is not reset by a new stroke: the first point of a stroke begun near the
    // end of the previous one waits until the pointer leaves that old point's spacing.
    bool Move(PixelPoint at, std::int32_t clientWidth, std::int32_t clientHeight);
    // A left release: ends the stroke being drawn. True when one was.
    bool Release();
    bool IsDrawing() const { return m_DrawingIndex >= 0; }
    // The stroke being drawn (always the last of the list), or -1.
    int DrawingIndex() const { return m_DrawingIndex; }
    // Counts the changes a painter that keeps the strokes it drew cannot follow by drawing more
    // on top: a deletion, a replaced list and a change of the selection. A new stroke at the end
    // and points added to the stroke being drawn leave it as it is.
    std::uint64_t Revision() const { return m_Revision; }

    // The selection test at the cursor in client pixels. While a stroke is being drawn it only
    // clears the selection. True when the selection changed.
    bool SelectAt(PixelPoint at, std::int32_t clientWidth, std::int32_t clientHeight);
    int Selected() const { return m_Selected; }
    // Deletes the selected stroke, if any; true when one went.
    bool DeleteSelected();

    // Clear, Replace and a successful LoadFile first end the stroke being drawn, so later moves
    // of that press add nothing to the new list, and reset the selection.
    void Clear();
    void Replace(std::vector<Stroke> strokes);
    // False, with the drawing unchanged, when the file cannot be read. A cut or corrupt file
    // loads the whole strokes it holds and says in one line what it dropped.
    bool LoadFile(const std::string& nativePath);
    // Writes the stroke stream to the file whole (never half a file); false when it cannot.
    bool SaveFile(const std::string& nativePath) const;
    // Appends the stroke stream of the whole drawing.
    void Serialize(net::ByteStream& out) const;

    // Calls `visit` with the list and the selected index under the lock; for painting.
    void VisitStrokes(
        const std::function<void(const std::vector<Stroke>&, int selected)>& visit) const;
    std::vector<Stroke> Strokes() const;
    std::size_t StrokeCount() const;

private:
    void EndStroke() { m_DrawingIndex = -1; }

    std::uint32_t m_Color = kDefaultColor;
    std::int32_t m_Thickness = kDefaultThickness;
    DrawMode m_Mode = DrawMode::Select;
    std::int32_t m_Resolution = kDefaultResolution;

    mutable std::mutex m_StrokesLock;
    std::vector<Stroke> m_Strokes;  // guarded by m_StrokesLock
    int m_Selected = -1;
    std::uint64_t m_Revision = 0;
    // The stroke being drawn, an index into m_Strokes, or -1. It follows deletions before it, so
    // points always go to the stroke their press began, never to a stroke of a replaced list.
    int m_DrawingIndex = -1;
    PixelPoint m_LastPoint;
    std::uint64_t m_LastPointTick = 0;
};

}  // namespace velmora::draw
