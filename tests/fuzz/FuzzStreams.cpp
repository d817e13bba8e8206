// The other readers of received payloads and stored files: item states, schedules, settings,
// and the tag helpers over a received block.
#include <cstdint>
#include <string_view>

#include "app/PanelSettings.h"
#include "net/ByteStream.h"
#include "net/ReceivedMessage.h"
#include "net/TagText.h"
#include "panel/ItemStateList.h"
#include "panel/ItemStateStream.h"
#include "schedule/ScheduleModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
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
    const std::string_view head = net::MessageHead(bytes);
    net::ReceivedCommandNumber(head);
    net::GetTagText(head, "[fn:", "]", 1);
    net::GetTagInt(head, "[pack:", "]");
    net::ParseRgbTag(head);
    net::ByteStream payload;
    net::ReadSizedPayload(payload, bytes);
    return 0;
}
