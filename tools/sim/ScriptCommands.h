#pragma once

#include <optional>
#include <string>
#include <vector>

#include "panel/ItemState.h"

namespace velmora::sim {

// What the script commands act on: the running simulator.
class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;

    // Queues the messages on every data connection; returns how many connections took them.
    virtual int Push(const std::vector<std::string>& messages) = 0;
    // Serves the named panel on every data connection (description packets or a panel file
    // order); returns how many connections took it, or nothing, with `error` set, for an
    // unknown name.
    virtual std::optional<int> PushPanel(const std::string& name, std::string& error) = 0;
    virtual std::vector<std::string> PanelNames() const = 0;
    // Drops every data connection; returns how many there were.
    virtual int DropDataConnections() = 0;
    virtual void SetMuted(bool muted) = 0;
    virtual bool Muted() const = 0;
    virtual void Quit() = 0;
};

struct ScriptResult {
    bool ok = true;
    std::string message;  // what was done, or what is wrong
};

// Carries out one script line ("states Fader1=50 ...", "send 164", "quit", ...). Empty lines and
// lines starting with "#" do nothing.
ScriptResult RunScriptLine(const std::string& line, ScriptTarget& target);

// Splits a line into words at blanks; double quotes keep blanks inside a word, and within them
// a backslash before a quote or a backslash stands for that character. Nothing on an
// unterminated quote.
std::optional<std::vector<std::string>> SplitScriptWords(const std::string& line,
                                                         std::string& error);

// "NAME=X[,Y][:TEXT]" per word: the item states of the "states" command.
std::optional<std::vector<panel::ItemState>> ParseStateWords(const std::vector<std::string>& words,
                                                             std::string& error);

// Hex digits (blanks and ':' allowed between byte pairs) as bytes.
std::optional<std::string> ParseHexBytes(const std::string& hex, std::string& error);

// The script part of --help.
const char* ScriptHelpText();

}  // namespace velmora::sim
