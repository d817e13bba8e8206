#pragma once

// Qt resource paths of the program's own images.
namespace velmora::resources {

inline constexpr const char* kAppIcon = ":/velmora/velmora.png";

// True when the compiled-in images are reachable (they are linked into every program that
// links the resources library).
bool Available();

}  // namespace velmora::resources
