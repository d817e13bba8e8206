#pragma once

// Qt resource paths of the program's own images.
namespace velmora::resources {

inline constexpr const char* kAppIcon = ":/velmora/velmora.png";
// The small window icon while the data connection is up, and while it is not.
inline constexpr const char* kStationConnected = ":/velmora/station-connected.png";
inline constexpr const char* kStationDisconnected = ":/velmora/station-disconnected.png";
// The paint tool's mode buttons: freehand curves (picture 138) and filled shapes (picture 137).
inline constexpr const char* kDrawCurveIcon = ":/velmora/draw-curve.png";
inline constexpr const char* kDrawShapeIcon = ":/velmora/draw-shape.png";

// True when the compiled-in images are reachable (they are linked into every program that
// links the resources library).
bool Available();

}  // namespace velmora::resources
