/*
 * Gives the head of a received block that tag searches read, and the command number parsed from
 * it.
 */
#include "net/ReceivedMessage.h"

#include "net/TagText.h"

namespace velmora::net {

std::string_view MessageHead(std::string_view block) {
    std::string_view head = block.substr(0, kHeadSize);
    const std::size_t nul = head.find('\0');
    if (nul != std::string_view::npos) {
        head = head.substr(0, nul);
    }
    return head;
}

int ReceivedCommandNumber(std::string_view head) {
    const std::size_t at = head.find("Cmd:");
    if (at == std::string_view::npos) {
        return 0;
    }
    // at + 4 skips the four bytes of "Cmd:".
    return AtoiField(head.substr(at + 4), 3);
}

}  // namespace velmora::net
