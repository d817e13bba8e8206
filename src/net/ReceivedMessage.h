#pragma once

#include <cstddef>
#include <string_view>

namespace velmora::net {

// Largest block one receive hands over; longer or empty blocks are discarded unread.
inline constexpr std::size_t kMaxBlock = 34000;
// How much of a block the tag searches look at.
inline constexpr std::size_t kHeadSize = 500;

// The first min(n, 500) bytes of a block, up to its first 0 byte: the text that every tag
// search of a received message runs on. Payloads are taken from the whole block.
std::string_view MessageHead(std::string_view block);

// The command number of a data-port message: the three characters after the head's first
// "Cmd:", converted as atoi does (leading non-digits give 0). 0 when there is no "Cmd:".
int ReceivedCommandNumber(std::string_view head);

}  // namespace velmora::net
