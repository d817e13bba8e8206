#pragma once

#include <string>
#include <vector>

namespace velmora::net {

// The station's IPv4 addresses as the panel announces them: " 1 [a.b.c.d]  2 [e.f.g.h] ", each
// entry "%s %d [%s] " of the text so far, the index from 1 and the address. Empty when the host
// name cannot be resolved.
std::string LocalAddressList();

// The same text for a given list of dotted addresses.
std::string FormatAddressList(const std::vector<std::string>& addresses);

}  // namespace velmora::net
