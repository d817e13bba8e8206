// The other readers of received payloads and stored files: item states, schedules, settings,
// command 129's value record, length-prefixed strings in files, the message framing, the tag
// helpers and the file names the server gives, over a received block.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "app/PanelSettings.h"
#include "app/TransferAssembly.h"
#include "net/ByteStream.h"
#include "net/ControlValueRecord.h"
#include "net/LengthPrefixedString.h"
#include "net/MessageFrame.h"
#include "net/ReceivedMessage.h"
#include "net/TagText.h"
#include "panel/ItemStateList.h"
#include "panel/ItemStateStream.h"
#include "platform/PathMap.h"
#include "schedule/ScheduleModel.h"

namespace {

using namespace velmora;

// What it reads writes back to bytes that read the same again.
void ValueRecord(std::string_view bytes) {
    net::ControlValueRecord record;
    if (!record.FromBytes(bytes)) {
        return;
    }
    const auto once = record.ToBytes();
    net::ControlValueRecord again;
    if (!again.FromBytes(
            std::string_view(reinterpret_cast<const char*>(once.data()), once.size())) ||
        again.ToBytes() != once) {
        std::abort();
    }
}

void FileStrings(std::string_view bytes) {
    std::istringstream in{std::string(bytes)};
    std::string text;
    for (int i = 0; i < 64 && net::ReadLengthPrefixedString(in, text); ++i) {
    }
}

// The framing of a message that starts with these bytes never points past them.
void Framing(std::string_view bytes) {
    const std::string message = std::string(net::kCommandMark) + std::string(bytes);
    const net::MessageFrame frame = net::FrameMessage(message);
    if ((frame.complete && frame.end > message.size()) ||
        (frame.kind == net::MessageFrame::Kind::Binary && frame.payloadStart > message.size())) {
        std::abort();
    }
}

// A name the server gives for a stored picture becomes a plain name or nothing.
void Names(std::string_view head) {
    const std::string name = PlainImageFileName(net::GetTagText(head, "[fn:", "]"));
    if (name.find_first_of("/\\:") != std::string::npos || name == "." || name == "..") {
        std::abort();
    }
    platform::PathMap::ToNative(net::GetTagText(head, "[Filie:", "]"));
    platform::PathMap::ToNative(net::GetTagText(head, "[[Url:", "]]"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    {
        net::ByteStream stream(bytes);
        panel::ItemStateList list;
        for (const panel::ItemState& state : panel::ReadItemStates(stream)) {
            list.Merge(state);
        }
    }
    {
        net::ByteStream stream(bytes);
        schedule::ReadScheduleRows(stream);
    }
    {
        PanelSettings settings;
        DecodeSettings(bytes, settings);
    }
    ValueRecord(bytes);
    FileStrings(bytes);
    Framing(bytes);
    const std::string_view head = net::MessageHead(bytes);
    net::ReceivedCommandNumber(head);
    net::GetTagText(head, "[fn:", "]", 1);
    net::GetTagText(head, "[[ShareFolder:", "]]");
    net::GetTagText(head, "[PieV:", "");
    net::GetTagInt(head, "[pack:", "]");
    net::ParseRgbTag(head);
    Names(head);
    net::ByteStream payload;
    net::ReadSizedPayload(payload, bytes);
    return 0;
}
