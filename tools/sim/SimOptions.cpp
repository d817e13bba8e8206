/*
 * Turns the command-line words into a SimOptions and builds the --help text. ParseSimOptions walks
 * the arguments from left to right. Flags without a value set a bool, and every other "--" option
 * takes the next word as its value. Numeric values are range-checked through ParseInt. The first
 * bad word stops parsing with a message in `error`. One check after the loop rejects an option
 * that needs another. SimHelpText joins the fixed option text with the script help and the panel
 * JSON help.
 */
#include "sim/SimOptions.h"

#include <charconv>

#include "sim/PanelJson.h"
#include "sim/ScriptCommands.h"

namespace velmora::sim {
namespace {

// A bound that catches typos; a real network's segments are about 1448 bytes.
constexpr int kMaxSegmentBytes = 1 << 20;

// from_chars must consume the whole text, so "12ab", " 12", "+5" and "" all fail. So does any
// value outside [low, high], or one that overflows int. `out` is written only on success, so a
// failed parse leaves the default in place.
bool ParseInt(const std::string& text, int low, int high, int& out) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args,
                                          std::string& error) {
    SimOptions options;
    bool segmentGapGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // --help only sets a flag and parsing goes on, so a bad argument later in the line still
        // fails the parse.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        // Any word that does not start with "--" is rejected here, apart from "-h": bare values
        // and other single-dash forms alike.
        if (!arg.starts_with("--")) {
            error = "unexpected argument \"" + arg + "\" (see --help)";
            return std::nullopt;
        }
        if (arg == "--coalesce") {
            options.coalesce = true;
            continue;
        }
        if (arg == "--quit-at-end-of-input") {
            options.quitAtEndOfInput = true;
            continue;
        }
        // Every option past this point takes a value. An option given last without one fails here
        // with "needs a value", even an unknown name, because the unknown-option check comes
        // later.
        if (i + 1 >= args.size()) {
            error = arg + " needs a value (see --help)";
            return std::nullopt;
        }
        // The next word is taken even when it starts with "--". For example, "--log --coalesce"
        // logs to a file named "--coalesce".
        const std::string& value = args[++i];
        // This is the shared port check. `low` is 0 where 0 lets the system choose the port, and 1
        // for --announce-port, where 0 means the real data port.
        auto port = [&](int& out, int low) {
            if (!ParseInt(value, low, 65535, out)) {
                error = arg + ": \"" + value + "\" is not a port number (" + std::to_string(low) +
                        " to 65535)";
                return false;
            }
            return true;
        };
        if (arg == "--port") {
            if (!port(options.discoveryPort, 0)) {
                return std::nullopt;
            }
        } else if (arg == "--data-port") {
            if (!port(options.dataPort, 0)) {
                return std::nullopt;
            }
        } else if (arg == "--control") {
            if (!port(options.controlPort, 0)) {
                return std::nullopt;
            }
        } else if (arg == "--bind") {
            // A single-valued option that is repeated keeps its last value.
            options.bindAddress = value;
        } else if (arg == "--share-folder") {
            options.shareFolder = value;
        } else if (arg == "--panel") {
            // Repeatable options collect their values in the order given, and for --panel that
            // order becomes the panels' list order.
            options.panelJsonFiles.push_back(value);
        } else if (arg == "--panels") {
            options.panelDirs.push_back(value);
        } else if (arg == "--panel-file") {
            // The value is split at the first '=', so the path may contain '=' but the name
            // cannot. Both sides must be non-empty. Example: "Mix=a=b" gives name "Mix" and path
            // "a=b".
            const std::size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == value.size()) {
                error = "--panel-file: expected NAME=PATH, found \"" + value + "\"";
                return std::nullopt;
            }
            options.panelFiles.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        } else if (arg == "--file") {
            options.sendFiles.push_back(value);
        } else if (arg == "--default-panel") {
            options.defaultPanel = value;
        } else if (arg == "--log") {
            options.logFile = value;
        } else if (arg == "--packet-gap") {
            // 0 is allowed, meaning no pause after each message.
            if (!ParseInt(value, 0, 10000, options.packetGapMs)) {
                error =
                    "--packet-gap: \"" + value + "\" is not a number of milliseconds (0 to 10000)";
                return std::nullopt;
            }
        } else if (arg == "--segment") {
            // The floor of 1 means segmentBytes is still 0 after parsing only when --segment was
            // never given, and the check after the loop relies on that.
            if (!ParseInt(value, 1, kMaxSegmentBytes, options.segmentBytes)) {
                error = "--segment: \"" + value + "\" is not a number of bytes (1 to " +
                        std::to_string(kMaxSegmentBytes) + ")";
                return std::nullopt;
            }
        } else if (arg == "--segment-gap") {
            if (!ParseInt(value, 0, 10000, options.segmentGapMs)) {
                error =
                    "--segment-gap: \"" + value + "\" is not a number of milliseconds (0 to 10000)";
                return std::nullopt;
            }
            segmentGapGiven = true;
        } else if (arg == "--announce-port") {
            if (!port(options.announcePort, 1)) {
                return std::nullopt;
            }
        } else if (arg == "--heartbeat") {
            // 0 turns the heartbeat off, and the Simulator constructor then never starts its
            // timer.
            if (!ParseInt(value, 0, 600000, options.heartbeatMs)) {
                error = "--heartbeat: \"" + value + "\" is not a number of milliseconds";
                return std::nullopt;
            }
        } else {
            error = "unknown option " + arg + " (see --help)";
            return std::nullopt;
        }
    }
    // The check runs after the loop, so --segment and --segment-gap may come in either order.
    if (segmentGapGiven && options.segmentBytes == 0) {
        error = "--segment-gap: only with --segment (there is nothing to pause between)";
        return std::nullopt;
    }
    return options;
}

// The defaults named in this text (1200, 30, 2000, 0) match those of SimOptions.
std::string SimHelpText() {
    std::string text = R"TXT(Usage: velmora-sim [OPTIONS]

A Velmora server simulator on TCP: answers the panel's announcement on the discovery port,
serves panel lists, panel descriptions and files on the data port, logs every command the panel
sends as one JSON line, and takes script commands on standard input.

Options:
  --port N               discovery port (default 1200; 0 = chosen by the system)
  --data-port N          data port named to the panel (default 0 = chosen by the system)
  --bind ADDR            listen on this address only (default: every IPv4 address)
  --share-folder DIR     share folder named to the panel with the data port
  --panel FILE           a panel definition (JSON); repeatable
  --panels DIR           every *.json file in DIR, in name order; repeatable
  --panel-file NAME=PATH answer a request for panel NAME with "[Filie:PATH]" (a panel file on
                         the panel's own disk) instead of sending the description; repeatable
  --default-panel NAME   the panel served when the request names none (default: the first)
  --file PATH            send this file (161) to each data connection once, after its first
                         panel list, so the pictures a panel names are there; repeatable
  --control PORT         also take script commands on a TCP socket on 127.0.0.1 (0 = chosen by
                         the system); each command line is answered with "ok ..." or "error ..."
  --log FILE             write the log to FILE instead of standard output
  --packet-gap MS        pause after each message sent on the data port (default 30)
  --segment BYTES        cut every write on the data port into pieces of this many bytes, each
                         sent on its own, as a network cuts a stream into segments (1448 is
                         a typical Ethernet segment)
  --segment-gap MS       pause between those pieces (default 0; needs --segment)
  --coalesce             send every message queued on a data connection together in one write,
                         without the packet gap, as a busy server or network joins them
  --announce-port N      name port N instead of the data port in the discovery answer, for a
                         relay in front of the data port
  --heartbeat MS         send a message the panel ignores (command 000) on every quiet data
                         connection this often (default 2000; 0 = never): the panel closes a
                         data connection that has been silent for over 6 seconds
  --quit-at-end-of-input end when standard input ends (after its last script line), so a
                         program that drives the simulator through a pipe never leaves it
                         running behind, even when that program dies
  --help                 this text

The first line on standard output is a JSON object with the ports in use:
  {"event":"listening","discoveryPort":1200,"dataPort":40123,"controlPort":-1}
Each following log line is one JSON object: "command" (number, text, decoded payload of 129,
158 and 148), "keepalive", "connected", "disconnected", "sent", "error" and "script" events.

By default every message goes out on its own, waits until the socket has passed it on, and is
followed by the packet gap; a panel file order (127) is followed by a longer pause because the
panel stops reading for two seconds after it. That keeps one message per receive call for a
panel that does not reassemble TCP. A network gives no such promise: --segment, --segment-gap
and --coalesce cut and join the messages as it may, to check that the panel reassembles them.

)TXT";
    // The script help follows the option text directly, and a blank line separates it from the
    // panel JSON help.
    text += ScriptHelpText();
    text += "\n";
    text += PanelJsonHelp();
    return text;
}

}  // namespace velmora::sim
