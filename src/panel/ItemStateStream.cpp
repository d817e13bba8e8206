/*
 * Encodes and decodes the item state records of command 130: floats x and y, int32 value and
 * flags, a flag byte with an optional int32 extra, then the text and name strings. ReadItemStates
 * and WriteItemStates wrap these records in an int32 count, and the writer's flag byte mirrors
 * what the reader tests.
 */
#include "panel/ItemStateStream.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/Log.h"

namespace velmora::panel {

bool ReadItemState(net::ByteStream& stream, ItemState& state) {
    // Each later read sits before the && so it runs even after an earlier one failed; a short
    // record fills as many fields as the stream allows.
    bool ok = stream.ReadFloat(state.x);
    ok = stream.ReadFloat(state.y) && ok;
    ok = stream.ReadInt32(state.value) && ok;
    ok = stream.ReadInt32(state.flags) && ok;
    std::uint8_t hasExtra = 0;
    ok = stream.ReadUInt8(hasExtra) && ok;
    // A flag byte of 0 leaves state.extra as it was.
    if (hasExtra != 0) {
        ok = stream.ReadInt32(state.extra) && ok;
    }
    ok = stream.ReadString(state.text) && ok;
    ok = stream.ReadString(state.name) && ok;
    return ok;
}

std::vector<ItemState> ReadItemStates(net::ByteStream& stream) {
    std::vector<ItemState> states;
    std::int32_t count = 0;
    if (!stream.ReadInt32(count)) {
        return states;
    }
    // A count of 0 or less runs no iteration; otherwise the loop stops at count or when the stream
    // is at its end.
    for (std::int32_t i = 0; i < count && !stream.AtEnd(); ++i) {
        const std::size_t before = stream.position();
        ItemState state;
        // The result is ignored: a partly read record that consumed bytes is still kept, and only
        // a record that took nothing ends the loop.
        ReadItemState(stream, state);
        if (stream.position() == before) {
            break;  // a few stray bytes that hold no field: nothing more will be read
        }
        states.push_back(std::move(state));
    }
    // std::max keeps a negative count from becoming a huge size_t. Example: count 5 with 3 records
    // read logs "5 announced, 3 in the payload".
    if (static_cast<std::size_t>(std::max(count, 0)) > states.size()) {
        platform::LogWarning("panel", "item states: " + std::to_string(count) + " announced, " +
                                          std::to_string(states.size()) + " in the payload");
    }
    return states;
}

void WriteItemState(net::ByteStream& stream, const ItemState& state) {
    stream.AppendFloat(state.x);
    stream.AppendFloat(state.y);
    stream.AppendInt32(state.value);
    stream.AppendInt32(state.flags);
    stream.AppendUInt8(state.extra != 0 ? 1 : 0);
    if (state.extra != 0) {
        stream.AppendInt32(state.extra);
    }
    stream.AppendString(state.text);
    stream.AppendString(state.name);
}

std::string WriteItemStates(const std::vector<ItemState>& states) {
    net::ByteStream stream;
    stream.AppendInt32(static_cast<std::int32_t>(states.size()));
    for (const ItemState& state : states) {
        WriteItemState(stream, state);
    }
    return std::string(stream.bytes());
}

}  // namespace velmora::panel
