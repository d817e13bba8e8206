#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/ByteStream.h"
#include "panel/ItemStateStream.h"
#include "panel/PanelModel.h"

namespace velmora::panel {

// Counts of pages, items and labels at or above this read no records.
inline constexpr std::int32_t kMaxRecordCount = 100;

// Reads a panel description and appends its pages and extra entries to `model`; the header
// fields and the panel name are overwritten. Nothing is cleared: the caller empties the model
// first. A description cut short leaves the unread fields at their defaults and reads no
// further records once the stream is used up; a string whose length runs past the end reads
// as empty. Returns false when any field could not be read.
bool ReadPanel(net::ByteStream& stream, PanelModel& model);

// Largest panel file read: the same bound as a description sent in packets.
inline constexpr std::size_t kMaxPanelFileBytes = std::size_t{64} << 20;

// Reads a panel file (the same binary form) into `model` as ReadPanel does. Returns false only
// when the file cannot be read or is refused: anything but a regular file of at most
// kMaxPanelFileBytes, said in `why`. A cut-short file is read as far as it goes.
bool ReadPanelFile(const std::string& nativePath, PanelModel& model, std::string* why = nullptr);

}  // namespace velmora::panel
