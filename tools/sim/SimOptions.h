#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::sim {

// What the command line asks of the simulator.
struct SimOptions {
    int discoveryPort = 1200;  // 0: chosen by the system
    int dataPort = 0;          // 0: chosen by the system
    int controlPort = -1;      // -1: no control socket
    std::string bindAddress;   // empty: every local address
    std::string shareFolder;
    std::vector<std::string> panelJsonFiles;                      // --panel, in order
    std::vector<std::string> panelDirs;                           // --panels
    std::vector<std::pair<std::string, std::string>> panelFiles;  // --panel-file NAME=PATH
    std::string defaultPanel;
    std::vector<std::string> sendFiles;  // --file: sent once to each data connection
    std::string logFile;                 // empty: standard output
    int packetGapMs = 30;
    // How the data port's sends reach the network: a real server's messages are cut into
    // segments and joined on the way, and a panel that reassembles must not care.
    int segmentBytes = 0;    // 0: every write whole
    int segmentGapMs = 0;    // pause between the segments of one write
    bool coalesce = false;   // queued messages go out together in one write, without gaps
    int announcePort = 0;    // data port named in the discovery answer; 0: the real one
    int heartbeatMs = 2000;  // 0: never
    bool quitAtEndOfInput = false;
    bool help = false;
};

// Parses argv (without the program name). On failure returns nothing and sets `error`.
std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args, std::string& error);

// The text of --help, options and script commands.
std::string SimHelpText();

}  // namespace velmora::sim
