/*
 * Builds and takes apart drag texts, which put an item tag "[PlexaBtnId:<id>]" in front of a
 * source text, and sorts source texts by the tags found anywhere in them. MakeDragText adds the
 * prefix; DragTextItemId and DragSourceText read it back. The remaining functions inspect only the
 * source part.
 */
#include "panel/DragText.h"

#include "net/TagText.h"

namespace velmora::panel {

namespace {

constexpr std::string_view kZerozi = "[Zerozi:";
constexpr std::string_view kQueId = "[QueId:";
constexpr std::string_view kItemTag = "[PlexaBtnId:";

}  // namespace

bool IsAssignableDragText(std::string_view sourceText) {
    return sourceText.find(kZerozi) != std::string_view::npos ||
           sourceText.find(kQueId) != std::string_view::npos;
}

bool IsTaskDragText(std::string_view sourceText) {
    return sourceText.find(kQueId) != std::string_view::npos;
}

std::string MakeDragText(int itemId, std::string_view sourceText) {
    // MakeDragText(7, "[QueId:3]") gives "[PlexaBtnId:7][QueId:3]".
    std::string text(kItemTag);
    text += std::to_string(itemId);
    text += ']';
    text += sourceText;
    return text;
}

int DragTextItemId(std::string_view dragText) {
    return net::GetTagInt(dragText, kItemTag, "]");
}

std::string_view DragSourceText(std::string_view dragText) {
    // The item tag counts only at the very start; any other text is returned whole as the source.
    if (dragText.substr(0, kItemTag.size()) != kItemTag) {
        return dragText;
    }
    const auto close = dragText.find(']');
    // The first ']' ends the item tag; with none, the source is empty.
    return close == std::string_view::npos ? std::string_view{} : dragText.substr(close + 1);
}

std::optional<std::string> AssignedTextOf(std::string_view sourceText) {
    // "[Zerozi:" is checked first, so a text holding both tags assigns its Zerozi value.
    if (sourceText.find(kZerozi) != std::string_view::npos) {
        return net::GetTagText(sourceText, kZerozi, "]");
    }
    // A cue text assigns only for logic device 9; other cue texts return nothing.
    if (sourceText.find(kQueId) != std::string_view::npos &&
        net::GetTagInt(sourceText, "[LogicDev:", "]") == 9) {
        return net::GetTagText(sourceText, "[Name:", "]");
    }
    return std::nullopt;
}

}  // namespace velmora::panel
