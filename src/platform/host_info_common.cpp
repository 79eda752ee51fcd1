// The parts of the host information that are the same on every system: the
// host's name and the addresses that a name resolves to, both asked through
// the sockets interface that every system has. The adapters are each back
// end's own.
#include <algorithm>

#include "platform/host_info.h"
#include "platform/system_sockets.h"

namespace ovplat {

std::string HostName()
{
    char name[256] = {};
    if (!EnsureSocketsStarted() || ::gethostname(name, sizeof(name) - 1) != 0) {
        return {};
    }
    return name;
}

std::vector<IPv4> ResolveAllIPv4(const std::string& name)
{
    std::vector<IPv4> addresses;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (name.empty() || !EnsureSocketsStarted() || ::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0) {
        return addresses;
    }
    for (const addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
        const auto* sa = reinterpret_cast<const sockaddr_in*>(ai->ai_addr);
        const IPv4 address = ntohl(sa->sin_addr.s_addr);
        if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) {
            addresses.push_back(address);
        }
    }
    ::freeaddrinfo(list);
    return addresses;
}

}  // namespace ovplat
