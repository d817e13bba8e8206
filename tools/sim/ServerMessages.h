#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::sim {

// Messages of the server's side of the conversation, composed with the project's framing.
//
// The panel dispatches at most 34000 bytes of one message (longer ones are cut there), as a
// server's receiver of that size would: every message built here fits, and anything larger
// travels as numbered packets that each fit.
inline constexpr std::size_t kMaxMessage = 34000;

// Discovery-port answer to the station's announcement: bare tags, no command framing.
std::string DiscoveryReply(int dataPort, std::string_view shareFolder);

// The entries of the panel list: "[|name NN|]" per panel, NN its 1-based number in two digits.
std::string PanelListText(const std::vector<std::string>& names);
std::string PanelListMessage(const std::vector<std::string>& names);

// A panel name as the panel shows it back in its 127 request: the list entry's text. Strips the
// " NN" number that the list adds, when it matches `number`.
bool PanelNameMatches(std::string_view requested, std::string_view name, int number);

// The panel named in a 127 request "[name]" or "[name][Loaded:file]".
std::string RequestedPanelName(std::string_view text);

// Command 127 telling the panel to load a panel file of its own disk.
std::string PanelFileMessage(std::string_view path);

// Command 160 packets of a panel description, in order; each fits in kMaxMessage.
std::vector<std::string> PanelPackets(std::string_view description, int pageIndex = 0);

// Command 161 packets of a file stored under `fileName` in the panel's image folder. Empty when
// the name cannot travel in the "[fn:" tag (empty, a "]", or too long for the message head).
std::vector<std::string> FilePackets(std::string_view bytes, std::string_view fileName);

// Command 130 with an item-state payload (count + records).
std::string ItemStatesMessage(std::string_view payload);

// Command 151: show command, alpha, and the window rectangle.
struct Appearance {
    std::int32_t showCmd = 5;
    std::int32_t alpha = 255;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};
std::string AppearancePayload(const Appearance& appearance);
std::string AppearanceMessage(const Appearance& appearance);

// Command 158 with a schedule stream.
std::string SchedulesMessage(std::string_view payload);

// Command 165: play the sound file at `url`.
std::string SoundMessage(std::string_view url);

// Command 166 recording orders.
std::string StartRecordingMessage(std::string_view shareFolder, int itemId);
std::string StopRecordingMessage();
std::string PlayRecordingMessage(bool andPlay);

// Any command: a text command without payload, else a binary one.
std::string AnyMessage(int number, std::string_view text, std::optional<std::string_view> payload);

}  // namespace velmora::sim
