#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace velmora::net {

// The length-prefixed string on files (ByteStream has the in-memory form): int32 length, the
// bytes and one 0 byte; a length of 0 or below is an empty string with nothing after it.

bool WriteLengthPrefixedString(std::ostream& out, std::string_view text);

// Reads one string. A length that runs past the end of the file gives an empty string and
// leaves the stream at the end of the file (nothing is allocated for it); the call then
// returns false, as it does when the length itself cannot be read.
bool ReadLengthPrefixedString(std::istream& in, std::string& out);

}  // namespace velmora::net
