#pragma once

#include <string>
#include <vector>

#include "net/ByteStream.h"
#include "panel/ItemState.h"

namespace velmora::panel {

// Reads one item state record into `state`. Fields the stream is too short for keep the value
// they had. Returns false when any field could not be read.
bool ReadItemState(net::ByteStream& stream, ItemState& state);

// Reads the payload of command 130: an int32 count, then that many records. A negative count
// reads none; reading stops early when the stream runs out, so a count larger than the
// payload neither loops nor allocates for records that are not there.
std::vector<ItemState> ReadItemStates(net::ByteStream& stream);

// The inverse of ReadItemState. The flag byte is written as 1 exactly when `extra` is not 0,
// so `extra` travels only when it carries something.
void WriteItemState(net::ByteStream& stream, const ItemState& state);

// The payload of command 130 for these states.
std::string WriteItemStates(const std::vector<ItemState>& states);

}  // namespace velmora::panel
