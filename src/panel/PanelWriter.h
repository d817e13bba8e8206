#pragma once

#include <string>

#include "net/ByteStream.h"
#include "panel/ItemStateStream.h"
#include "panel/PanelModel.h"

namespace velmora::panel {

// The binary panel description of `model`, as ReadPanel reads it: reading it back gives an
// equal model, except for what the binary form does not carry (the station name, an item's
// `style` and `flagD`) and for counts of kMaxRecordCount or more, which are written as they
// are and which the reader then refuses.
std::string WritePanel(const PanelModel& model);
void WritePanel(net::ByteStream& stream, const PanelModel& model);

}  // namespace velmora::panel
