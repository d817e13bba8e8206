/*
 * Holds the stroke list and the pen, and turns pointer events into strokes: Press opens a stroke
 * with the current pen, Move appends thinned, normalised points to it, and Release ends it. Each
 * list access shown here takes m_StrokesLock. The revision rises on selection changes, deletion
 * and whole-list replacement, but not on Press or Move.
 */
#include "draw/DrawingModel.h"

#include <cstdlib>
#include <utility>

#include "draw/StrokeSelection.h"
#include "draw/StrokeStream.h"
#include "net/ByteStream.h"
#include "platform/FileAccess.h"
#include "platform/Log.h"
#include "platform/Tick.h"

namespace velmora::draw {

bool DrawingModel::Press() {
    // Select mode draws nothing. The new stroke's kind is the mode's numeric value, and its index
    // becomes the one that Move appends to.
    if (m_Mode == DrawMode::Select) {
        return false;
    }
    Stroke stroke;
    stroke.m_Color = m_Color;
    stroke.m_Thickness = ClampThickness(m_Thickness);
    stroke.m_Kind = static_cast<std::int32_t>(m_Mode);
    std::lock_guard lock(m_StrokesLock);
    m_Strokes.push_back(std::move(stroke));
    m_DrawingIndex = static_cast<int>(m_Strokes.size()) - 1;
    return true;
}

bool DrawingModel::Move(PixelPoint at, std::int32_t clientWidth, std::int32_t clientHeight) {
    if (!IsDrawing()) {
        return false;
    }
    const std::uint64_t now = platform::TickMs();
    // Points closer in time than kPointIntervalMs are dropped; the now >= check keeps a tick that
    // went backwards from underflowing the unsigned difference.
    if (now >= m_LastPointTick && now - m_LastPointTick <= kPointIntervalMs) {
        return false;
    }
    // The tick is stored before the spacing test, so even a point the spacing rejects restarts the
    // interval.
    m_LastPointTick = now;
    // A point is kept only when it is more than spacing pixels from the last kept point on x or y;
    // the 64-bit differences cannot overflow.
    const std::int64_t spacing = kSpacingFactor * m_Resolution;
    const std::int64_t dx = std::llabs(std::int64_t{at.x} - m_LastPoint.x);
    const std::int64_t dy = std::llabs(std::int64_t{at.y} - m_LastPoint.y);
    if ((dx <= spacing && dy <= spacing) || clientWidth <= 0 || clientHeight <= 0) {
        return false;
    }
    m_LastPoint = at;
    // Stored as fractions of the client size, so x = 250 on a 500-pixel-wide canvas is kept as
    // 0.5.
    const StrokePoint point{ClampCoordinate(static_cast<float>(at.x) / clientWidth),
                            ClampCoordinate(static_cast<float>(at.y) / clientHeight)};
    std::lock_guard lock(m_StrokesLock);
    m_Strokes[static_cast<std::size_t>(m_DrawingIndex)].m_Points.push_back(point);
    return true;
}

bool DrawingModel::Release() {
    const bool drawing = IsDrawing();
    EndStroke();
    return drawing;
}

bool DrawingModel::SelectAt(PixelPoint at, std::int32_t clientWidth, std::int32_t clientHeight) {
    const int before = m_Selected;
    // The selection is cleared first and stays empty while a stroke is open or the client area is
    // empty; the revision rises only when the index actually changes.
    m_Selected = -1;
    if (!IsDrawing() && clientWidth > 0 && clientHeight > 0) {
        const double x = static_cast<double>(at.x) / clientWidth;
        const double y = static_cast<double>(at.y) / clientHeight;
        std::lock_guard lock(m_StrokesLock);
        m_Selected = FindStrokeAt(m_Strokes, x, y);
    }
    if (m_Selected == before) {
        return false;
    }
    ++m_Revision;
    return true;
}

bool DrawingModel::DeleteSelected() {
    std::lock_guard lock(m_StrokesLock);
    if (m_Selected < 0 || static_cast<std::size_t>(m_Selected) >= m_Strokes.size()) {
        return false;
    }
    m_Strokes.erase(m_Strokes.begin() + m_Selected);
    // Erasing shifts the later strokes down. Deleting the open stroke ends it, and deleting an
    // earlier one moves the drawing index back one, so it still names the same stroke.
    if (m_Selected == m_DrawingIndex) {
        EndStroke();
    } else if (m_Selected < m_DrawingIndex) {
        --m_DrawingIndex;
    }
    m_Selected = -1;
    ++m_Revision;
    return true;
}

void DrawingModel::Clear() {
    Replace({});
}

void DrawingModel::Replace(std::vector<Stroke> strokes) {
    std::lock_guard lock(m_StrokesLock);
    // Any open stroke is ended first, because the drawing index would otherwise name a stroke in
    // the old list.
    EndStroke();
    m_Strokes = std::move(strokes);
    m_Selected = -1;
    ++m_Revision;
}

bool DrawingModel::LoadFile(const std::string& nativePath) {
    std::string bytes;
    std::string why;
    // An unreadable file leaves the drawing as it was; a warning is logged only when the reader
    // gives a reason.
    if (!platform::ReadRegularFile(nativePath, kMaxFileBytes, bytes, &why)) {
        if (!why.empty()) {
            platform::LogWarning("draw", "stroke file " + nativePath + " not loaded: " + why);
        }
        return false;
    }
    net::ByteStream stream(bytes);
    StrokeReadReport report;
    std::vector<Stroke> strokes = ReadStrokes(stream, &report);
    // A cut-off file still loads with its whole strokes; only the warnings record what was lost.
    if (report.cut) {
        platform::LogWarning("draw", "stroke file " + nativePath + " ends inside its strokes: " +
                                         std::to_string(strokes.size()) + " whole strokes kept");
    }
    if (report.nonFiniteDrops > 0) {
        platform::LogWarning("draw", "stroke file " + nativePath + ": " +
                                         std::to_string(report.nonFiniteDrops) +
                                         " strokes with non-finite points dropped");
    }
    Replace(std::move(strokes));
    return true;
}

bool DrawingModel::SaveFile(const std::string& nativePath) const {
    net::ByteStream stream;
    Serialize(stream);
    if (!platform::ReplaceFileWhole(nativePath, stream.bytes())) {
        platform::LogWarning("draw", "stroke file " + nativePath + " not written");
        return false;
    }
    return true;
}

void DrawingModel::Serialize(net::ByteStream& out) const {
    std::lock_guard lock(m_StrokesLock);
    WriteStrokes(out, m_Strokes);
}

void DrawingModel::VisitStrokes(
    const std::function<void(const std::vector<Stroke>&, int selected)>& visit) const {
    std::lock_guard lock(m_StrokesLock);
    visit(m_Strokes, m_Selected);
}

std::vector<Stroke> DrawingModel::Strokes() const {
    std::lock_guard lock(m_StrokesLock);
    return m_Strokes;
}

std::size_t DrawingModel::StrokeCount() const {
    std::lock_guard lock(m_StrokesLock);
    return m_Strokes.size();
}

}  // namespace velmora::draw
