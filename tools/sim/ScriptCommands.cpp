/*
 * Runs one line of the simulator's control script. RunScriptLine splits the line into words,
 * ignores blank lines and lines whose first word starts with '#', and picks a handler by the first
 * word; the handlers check their arguments, build messages with the ServerMessages builders and
 * pass them to Deliver, which honours mute and counts the connections that took them. Every
 * outcome comes back as a ScriptResult holding a success flag and a text to show. The word,
 * item-state and hex parsers are the public helpers the handlers build on.
 */
#include "sim/ScriptCommands.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "net/CommandNumbers.h"
#include "panel/PanelWriter.h"
#include "schedule/ScheduleModel.h"
#include "sim/ScheduleJson.h"
#include "sim/ServerMessages.h"

namespace velmora::sim {
namespace {

// Shorthand for a failed result carrying its message.
ScriptResult Fail(std::string message) {
    return {false, std::move(message)};
}

// Accepts only a full decimal integer within [low, high]: from_chars takes no leading '+' or
// blanks, trailing characters fail the end check, and an empty string fails with an error code.
// Example: "12" passes, "12x" and " 12" do not.
bool ParseInt(const std::string& text, long long low, long long high, long long& out) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

// Same full-match rule as ParseInt for floats, also refusing infinities and NaN, which from_chars
// parses from "inf" and "nan".
bool ParseFloat(const std::string& text, float& out) {
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

// Reads the file as raw bytes; a file that cannot be opened gives an error naming the path.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Common end of every sending command. When muted the messages are discarded and the result is
// still a success; when Push reports zero connections it is a failure; otherwise the label in what
// is reported as sent.
ScriptResult Deliver(ScriptTarget& target, const std::vector<std::string>& messages,
                     const std::string& what) {
    if (target.Muted()) {
        return {true, "muted: " + what + " not sent"};
    }
    const int connections = target.Push(messages);
    if (connections == 0) {
        return Fail("no data connection: " + what + " not sent");
    }
    return {true, what + " sent"};
}

// Looks up the usage line of a verb; a verb without an entry gets a pointer to help.
std::string Usage(const std::string& verb) {
    static const std::pair<const char*, const char*> kUsage[] = {
        {"states", "states NAME=X[,Y][:TEXT] ..."},
        {"send", "send N [TEXT [HEX|@FILE]]"},
        {"appearance", "appearance SHOW ALPHA LEFT TOP RIGHT BOTTOM"},
        {"file", "file PATH [NAME]"},
        {"sound", "sound URL"},
        {"record", "record start SHARE [ITEM_ID] | record stop | record play | record and-play"},
        {"schedule", "schedule FILE.json"},
        {"panel", "panel NAME"},
        {"mute", "mute on|off"},
    };
    for (const auto& [name, usage] : kUsage) {
        if (verb == name) {
            return std::string("usage: ") + usage;
        }
    }
    return "usage: see help";
}

// Every word is parsed before anything is sent, so one bad word sends nothing; all states go out
// together in one item-states message.
ScriptResult RunStates(const std::vector<std::string>& args, ScriptTarget& target) {
    if (args.empty()) {
        return Fail(Usage("states"));
    }
    std::string error;
    const auto states = ParseStateWords(args, error);
    if (!states) {
        return Fail(error);
    }
    return Deliver(target, {ItemStatesMessage(panel::WriteItemStates(*states))},
                   std::to_string(states->size()) + " item state(s)");
}

ScriptResult RunSend(const std::vector<std::string>& args, ScriptTarget& target) {
    long long number = 0;
    // N must be 0 to 999, and at most two more words follow: text, then payload.
    if (args.empty() || args.size() > 3 || !ParseInt(args[0], 0, 999, number)) {
        return Fail(Usage("send"));
    }
    // Text defaults to empty when only N is given.
    const std::string text = args.size() > 1 ? args[1] : std::string();
    std::optional<std::string> payload;
    if (args.size() > 2) {
        std::string error;
        // A leading '@' names a file whose raw bytes become the payload; anything else is read as
        // hex. An empty quoted word still counts as a payload of zero bytes, unlike leaving the
        // word out.
        payload = args[2].starts_with('@') ? ReadWholeFile(args[2].substr(1), error)
                                           : ParseHexBytes(args[2], error);
        if (!payload) {
            return Fail(error);
        }
    }
    return Deliver(target,
                   {AnyMessage(static_cast<int>(number), text,
                               payload ? std::optional<std::string_view>(*payload) : std::nullopt)},
                   "command " + std::to_string(number));
}

// Takes exactly six 32-bit signed integers in the order show command, alpha, left, top, right,
// bottom; the first word that fails is named in the error.
ScriptResult RunAppearance(const std::vector<std::string>& args, ScriptTarget& target) {
    long long v[6] = {};
    if (args.size() != 6) {
        return Fail(Usage("appearance"));
    }
    for (std::size_t i = 0; i < 6; ++i) {
        if (!ParseInt(args[i], INT32_MIN, INT32_MAX, v[i])) {
            return Fail("appearance: \"" + args[i] + "\" is not a whole number");
        }
    }
    Appearance a;
    a.showCmd = static_cast<std::int32_t>(v[0]);
    a.alpha = static_cast<std::int32_t>(v[1]);
    a.left = static_cast<std::int32_t>(v[2]);
    a.top = static_cast<std::int32_t>(v[3]);
    a.right = static_cast<std::int32_t>(v[4]);
    a.bottom = static_cast<std::int32_t>(v[5]);
    return Deliver(target, {AppearanceMessage(a)}, "appearance");
}

ScriptResult RunFile(const std::vector<std::string>& args, ScriptTarget& target) {
    if (args.empty() || args.size() > 2) {
        return Fail(Usage("file"));
    }
    std::string error;
    const auto bytes = ReadWholeFile(args[0], error);
    if (!bytes) {
        return Fail(error);
    }
    // Without NAME the file's last path part is used: "img/logo.png" is sent as "logo.png".
    const std::string name =
        args.size() > 1 ? args[1] : std::filesystem::path(args[0]).filename().string();
    const std::vector<std::string> packets = FilePackets(*bytes, name);
    // An empty packet list is how FilePackets refuses the name, so nothing is sent.
    if (packets.empty()) {
        return Fail("file: the name \"" + name + "\" cannot be sent (empty, \"]\" or too long)");
    }
    // The report counts bytes and packets: a 5000-byte file split into 3 packets reads "file NAME
    // (5000 bytes, 3 packet(s)) sent".
    return Deliver(target, packets,
                   "file " + name + " (" + std::to_string(bytes->size()) + " bytes, " +
                       std::to_string(packets.size()) + " packet(s))");
}

ScriptResult RunRecord(const std::vector<std::string>& args, ScriptTarget& target) {
    if (args.empty()) {
        return Fail(Usage("record"));
    }
    const std::string& what = args[0];
    // Start takes a share and an optional item id; without the id, 0 is sent.
    if (what == "start" && (args.size() == 2 || args.size() == 3)) {
        long long id = 0;
        if (args.size() == 3 && !ParseInt(args[2], INT32_MIN, INT32_MAX, id)) {
            return Fail("record start: \"" + args[2] + "\" is not an item id");
        }
        return Deliver(target, {StartRecordingMessage(args[1], static_cast<int>(id))},
                       "record start");
    }
    if (args.size() == 1 && what == "stop") {
        return Deliver(target, {StopRecordingMessage()}, "record stop");
    }
    // "and-play" builds the play message with its flag set, "play" with it clear.
    if (args.size() == 1 && (what == "play" || what == "and-play")) {
        return Deliver(target, {PlayRecordingMessage(what == "and-play")}, "record " + what);
    }
    // A known subcommand with the wrong number of words also ends here with the usage line.
    return Fail(Usage("record"));
}

// The schedule file is read and checked in full before anything is sent; the message carries the
// rows as encoded by schedule::WriteScheduleRows.
ScriptResult RunSchedule(const std::vector<std::string>& args, ScriptTarget& target) {
    if (args.size() != 1) {
        return Fail(Usage("schedule"));
    }
    std::string error;
    const auto rows = LoadScheduleJson(QString::fromStdString(args[0]), error);
    if (!rows) {
        return Fail(error);
    }
    return Deliver(target, {SchedulesMessage(schedule::WriteScheduleRows(*rows))},
                   "schedule of " + std::to_string(rows->size()) + " row(s)");
}

}  // namespace

// Splits on spaces, tabs, CR and LF. Double quotes keep blanks inside a word and can join onto
// unquoted text: a"b c"d gives the single word ab cd.
std::optional<std::vector<std::string>> SplitScriptWords(const std::string& line,
                                                         std::string& error) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes a backslash escapes only a double quote or another backslash; any
            // other backslash is kept as it is.
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                word += line[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == '"') {
            quoted = true;
            // Marking the word started here makes an empty pair "" yield an empty word.
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    // An unclosed quote fails the whole line, so no partial word list is returned.
    if (quoted) {
        error = "unterminated quote";
        return std::nullopt;
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

// Parses each NAME=X[,Y][:TEXT] word into an item state; the first bad word fails the whole list.
std::optional<std::vector<panel::ItemState>> ParseStateWords(const std::vector<std::string>& words,
                                                             std::string& error) {
    std::vector<panel::ItemState> states;
    for (const std::string& word : words) {
        // Names may hold ':' ("[PageId:3]Lamp"), so the name ends at the first '='.
        const std::size_t eq = word.find('=');
        if (eq == std::string::npos || eq == 0) {
            error = "states: expected NAME=X[,Y][:TEXT], found \"" + word + "\"";
            return std::nullopt;
        }
        panel::ItemState state;
        state.name = word.substr(0, eq);
        std::string rest = word.substr(eq + 1);
        // The text starts after the first ':' following '=', so it may hold commas and more
        // colons: Lamp=1:(RGB:255,000,000,255) gives x 1 and text (RGB:255,000,000,255).
        const std::size_t colon = rest.find(':');
        if (colon != std::string::npos) {
            state.text = rest.substr(colon + 1);
            rest.resize(colon);
        }
        // Only the part before the text is split at the comma: Lamp=0.5,2 gives x 0.5 and y 2;
        // without a comma y keeps its ItemState default.
        const std::size_t comma = rest.find(',');
        const std::string x = rest.substr(0, comma);
        if (!ParseFloat(x, state.x)) {
            error = "states: \"" + x + "\" in \"" + word + "\" is not a number";
            return std::nullopt;
        }
        if (comma != std::string::npos && !ParseFloat(rest.substr(comma + 1), state.y)) {
            error =
                "states: \"" + rest.substr(comma + 1) + "\" in \"" + word + "\" is not a number";
            return std::nullopt;
        }
        // The integer value is x clamped to ±1e9, which keeps it within int32, then rounded half
        // away from zero: 2.5 gives 3, -2.5 gives -3, 5e9 gives 1000000000.
        state.value = static_cast<std::int32_t>(std::lround(std::clamp(state.x, -1e9f, 1e9f)));
        states.push_back(std::move(state));
    }
    return states;
}

// Reads pairs of hex digits, either case, into bytes. Spaces and colons are allowed only between
// bytes: "0A:ff 10" gives the three bytes 0x0A, 0xFF, 0x10, while "0 A" fails because the blank
// falls inside a byte.
std::optional<std::string> ParseHexBytes(const std::string& hex, std::string& error) {
    std::string bytes;
    int high = -1;
    for (char c : hex) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if ((c == ' ' || c == ':') && high < 0) {
            continue;
        }
        if (digit < 0) {
            error = "payload: \"" + hex + "\" is not hex bytes (or @FILE)";
            return std::nullopt;
        }
        if (high < 0) {
            high = digit;
        } else {
            // high holds the first digit of a pair until its second arrives.
            bytes += static_cast<char>(high * 16 + digit);
            high = -1;
        }
    }
    // A lone digit left over means an odd digit count.
    if (high >= 0) {
        error = "payload: \"" + hex + "\" has an odd number of hex digits";
        return std::nullopt;
    }
    return bytes;
}

// Returns an empty result for blank and comment lines, a failure for a bad quote, an unknown verb
// or a wrong argument count, and otherwise the handler's result.
ScriptResult RunScriptLine(const std::string& line, ScriptTarget& target) {
    std::string error;
    const auto words = SplitScriptWords(line, error);
    if (!words) {
        return Fail(error);
    }
    // A '#' at the start of the first word marks a comment, even when that word was quoted.
    if (words->empty() || (*words)[0].starts_with('#')) {
        return {};
    }
    const std::string& verb = (*words)[0];
    // Words after the verb become the handler's arguments.
    const std::vector<std::string> args(words->begin() + 1, words->end());
    namespace cmd = net::cmd;

    if (verb == "states") {
        return RunStates(args, target);
    }
    if (verb == "send") {
        return RunSend(args, target);
    }
    if (verb == "appearance") {
        return RunAppearance(args, target);
    }
    if (verb == "file") {
        return RunFile(args, target);
    }
    if (verb == "sound") {
        if (args.size() != 1) {
            return Fail(Usage("sound"));
        }
        return Deliver(target, {SoundMessage(args[0])}, "sound");
    }
    if (verb == "record") {
        return RunRecord(args, target);
    }
    if (verb == "schedule") {
        return RunSchedule(args, target);
    }
    // Handled here rather than through Deliver because PushPanel can fail with its own error,
    // reported apart from reaching no connection; mute is checked first so PushPanel is not
    // called.
    if (verb == "panel") {
        if (args.size() != 1) {
            return Fail(Usage("panel"));
        }
        if (target.Muted()) {
            return {true, "muted: panel " + args[0] + " not sent"};
        }
        const std::optional<int> connections = target.PushPanel(args[0], error);
        if (!connections) {
            return Fail(error);
        }
        if (*connections == 0) {
            return Fail("no data connection: panel " + args[0] + " not sent");
        }
        return {true, "panel " + args[0] + " sent"};
    }
    // These verbs take no arguments; with any they fall through to the unknown-command failure.
    if (verb == "list" && args.empty()) {
        return Deliver(target, {PanelListMessage(target.PanelNames())}, "panel list");
    }
    if (verb == "identify" && args.empty()) {
        return Deliver(target, {AnyMessage(cmd::kIdentityRequest, "", std::nullopt)},
                       "identity request");
    }
    if (verb == "paint" && args.empty()) {
        return Deliver(target, {AnyMessage(cmd::kOpenPaint, "", std::nullopt)}, "paint order");
    }
    if (verb == "drop" && args.empty()) {
        // Reports how many data connections were dropped; zero is still a success.
        const int dropped = target.DropDataConnections();
        return {true, std::to_string(dropped) + " data connection(s) dropped"};
    }
    if (verb == "mute") {
        if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) {
            return Fail(Usage("mute"));
        }
        // Mute only sets the target's state; Deliver and the panel command read it on every later
        // command.
        target.SetMuted(args[0] == "on");
        return {true, "mute " + args[0]};
    }
    if (verb == "quit" && args.empty()) {
        target.Quit();
        return {true, "quitting"};
    }
    if (verb == "help" && args.empty()) {
        return {true, ScriptHelpText()};
    }
    // The message quotes the whole line, arguments included.
    return Fail("unknown command \"" + line + "\" (try help)");
}

// Text returned by the help command; a raw string, so quotes and brackets need no escaping.
const char* ScriptHelpText() {
    return R"TXT(Script commands (one per line on standard input or the --control socket;
words with blanks go in double quotes):
  states NAME=X[,Y][:TEXT] ...   send item states (130): value X, pad Y, state text
                                 (e.g. Lamp=1:"(RGB:255,000,000,255)")
  send N [TEXT [HEX|@FILE]]      send command N with TEXT; with a payload (hex bytes or the
                                 bytes of FILE) as a sized binary command
  appearance SHOW ALPHA L T R B  window appearance (151): show command, alpha, rectangle
  file PATH [NAME]               send a file in packets (161), stored by the panel as NAME
                                 (default: the file's own name) in its panel image folder
  sound URL                      play a sound file (165)
  record start SHARE [ITEM_ID]   start recording into the share folder (166)
  record stop | play | and-play  stop recording; stop and play it back
  schedule FILE.json             send schedules (158); see the schedule file format below
  panel NAME                     send a panel description (160 packets) or file order (127)
  list                           send the panel list (128)
  identify                       ask the panel for its panel name (131)
  paint                          open the panel's drawing tool (164)
  drop                           drop the data connection(s)
  mute on|off                    stop (or resume) answering and sending anything, to try the
                                 panel's watchdog
  quit                           stop the simulator
Schedule files: {"rows": [{"name": "Stage", "items": [{"start": "2026-03-04 09:05",
  "repeat": 0, "weekdays": [0,1,0,1,0,1,0], "overrides": [], "caption": "Doors open",
  "text1": "", "text2": "", "text3": "", "text4": "", "tag1": 0, "tag2": 0,
  "opaque8": [0,0,0,0,0,0,0,0]}]}]}
)TXT";
}

}  // namespace velmora::sim
