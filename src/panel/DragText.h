#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::panel {

// The dynamic property of a drag source object that holds the text it drags (the drawing tool's
// drag label sets it).
inline constexpr const char* kDragTextProperty = "dragText";

// Only cue and "Zerozi" texts can be assigned to an item.
bool IsAssignableDragText(std::string_view sourceText);
// A cue text ("[QueId:") gets " Task In" after it on the drag label.
bool IsTaskDragText(std::string_view sourceText);

// "[PlexaBtnId:%d]%s": the item a drop would go to, followed by the source text.
std::string MakeDragText(int itemId, std::string_view sourceText);
// The item id of a drag text; -989 when it names none.
int DragTextItemId(std::string_view dragText);
// The source text part of a drag text.
std::string_view DragSourceText(std::string_view dragText);

// What a drop assigns to the item: the "[Zerozi:" value, or for a "[QueId:" text of logic
// device 9 its "[Name:" value. Nothing for other texts.
std::optional<std::string> AssignedTextOf(std::string_view sourceText);

}  // namespace velmora::panel
