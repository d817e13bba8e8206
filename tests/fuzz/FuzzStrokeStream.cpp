// The stroke stream, as a ".tng" file or a drawing payload: whatever it reads is finite, within
// bounds, selectable without overflow, and writes back to bytes that read the same again.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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
    return 0;
}
