#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::platform {

// Reads the whole of a file named from outside into `bytes`, but only a regular file of at most
// `maxBytes`: a device such as /dev/zero would never end, and opening a FIFO would wait for a
// writer for good. The kind is checked before opening (opening some devices does something),
// the open never waits, and kind and size are checked again on what was opened. False when the
// file is refused or cannot be read; `why` then says why when it was refused.
bool ReadRegularFile(const std::string& nativePath, std::size_t maxBytes, std::string& bytes,
                     std::string* why = nullptr);

// Writes `bytes` to a new file beside `target` and renames it over `target` once every byte is
// written, so nobody ever sees half a file. On any failure the old file stays as it was and the
// new one is removed.
bool ReplaceFileWhole(const std::string& target, std::string_view bytes);

}  // namespace velmora::platform
