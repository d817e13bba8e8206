/*
 * Builds the text that announces this host's IPv4 addresses. LocalAddressList resolves the host
 * name, keeps each distinct dotted address in resolver order and hands the list to
 * FormatAddressList, which numbers the entries from 1.
 */
#include "net/LocalAddressList.h"

#include <algorithm>

#include "net/Socket.h"

namespace velmora::net {

std::string FormatAddressList(const std::vector<std::string>& addresses) {
    std::string text;
    int index = 0;
    for (const std::string& address : addresses) {
        text += ' ';
        text += std::to_string(++index);
        text += " [";
        text += address;
        text += "] ";
    }
    return text;
}

std::string LocalAddressList() {
    char name[256] = {};
    sock::Startup();
    // Passing one byte less than the buffer keeps its zeroed last byte as a terminator even when
    // the name is cut short.
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A resolver failure, like a host name failure, gives the empty text rather than an empty
    // numbered list.
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) {
        return {};
    }
    std::vector<std::string> addresses;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) {
            continue;
        }
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        char dotted[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &ipv4->sin_addr, dotted, sizeof dotted) == nullptr) {
            continue;
        }
        // The resolver may list an address once per protocol; the station has it once.
        if (std::find(addresses.begin(), addresses.end(), dotted) == addresses.end()) {
            addresses.emplace_back(dotted);
        }
    }
    ::freeaddrinfo(found);
    return FormatAddressList(addresses);
}

}  // namespace velmora::net
