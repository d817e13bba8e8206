#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "panel/PanelModel.h"
#include "sim/DemoEcho.h"

namespace velmora::sim {

// A panel definition read from JSON: the name the panel list offers, the model that is sent as
// the panel description, and the demo links.
struct PanelDefinition {
    std::string name;
    panel::PanelModel model;
    std::vector<FollowLink> follows;
};

// Reads a panel definition. Every field of the model's records is written by its own name;
// what is left out keeps the record's default. On failure returns nothing and sets `error` to
// one line naming the file, and the line and column or the field that is wrong.
std::optional<PanelDefinition> ParsePanelJson(const QByteArray& json, const QString& fileName,
                                              std::string& error);
std::optional<PanelDefinition> LoadPanelJson(const QString& fileName, std::string& error);

// The line and column (both from 1) of a byte offset into `text`.
std::pair<int, int> LineAndColumn(const QByteArray& text, qsizetype offset);

// The text of the help that explains the panel file format.
const char* PanelJsonHelp();

}  // namespace velmora::sim
