// The stroke stream, as a ".tng" file or a drawing payload: whatever it reads is finite, within
// bounds, selectable without overflow, writes back to bytes that read the same again, and
// serves the canvas's model as a drawing.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "draw/DrawingModel.h"
#include "draw/StrokeSelection.h"
#include "draw/StrokeStream.h"
#include "net/ByteStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora::draw;
    velmora::net::ByteStream stream(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<Stroke> strokes = ReadStrokes(stream);
    for (const Stroke& stroke : strokes) {
        if (stroke.m_Thickness < kMinThickness || stroke.m_Thickness > kMaxThickness) {
            std::abort();
        }
        for (const StrokePoint& p : stroke.m_Points) {
            if (!(p.x >= kMinCoordinate && p.x <= kMaxCoordinate && p.y >= kMinCoordinate &&
                  p.y <= kMaxCoordinate)) {
                std::abort();
            }
        }
    }
    const std::string once = WriteStrokes(strokes);
    velmora::net::ByteStream again(once);
    if (ReadStrokes(again) != strokes || !again.AtEnd()) {
        std::abort();
    }
    for (const double at : {-20.0, 0.0, 0.5, 1.0, 20.0}) {
        const int selected = FindStrokeAt(strokes, at, 1.0 - at);
        if (selected < -1 || selected >= static_cast<int>(strokes.size())) {
            std::abort();
        }
    }
    // The canvas's model with that drawing: a selection, a deletion and a stroke drawn on top
    // keep the list whole, and what it sends is what it holds.
    DrawingModel model;
    model.Replace(strokes);
    model.SelectAt({200, 100}, 400, 200);
    model.DeleteSelected();
    model.SetMode(DrawMode::Curve);
    model.Press();
    model.Release();
    velmora::net::ByteStream sent;
    model.Serialize(sent);
    if (sent.bytes() != WriteStrokes(model.Strokes()) || model.StrokeCount() > strokes.size() + 1) {
        std::abort();
    }
    return 0;
}
