// POSIX back end of the host information (Linux: getifaddrs with AF_PACKET
// entries, and /sys/class/net to tell wireless adapters from wired ones).
#include "platform/host_info.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>

namespace ovplat {
namespace {

bool IsWireless(const std::string& name)
{
    // Wireless drivers report themselves as Ethernet; the kernel marks them
    // with one of these entries.
    const std::string base = "/sys/class/net/" + name;
    return ::access((base + "/wireless").c_str(), F_OK) == 0 || ::access((base + "/phy80211").c_str(), F_OK) == 0;
}

}  // namespace

std::string HostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof(name) - 1) != 0) {
        return {};
    }
    return name;
}

std::vector<IPv4> ResolveAllIPv4(const std::string& name)
{
    std::vector<IPv4> addresses;
    if (name.empty()) {
        return addresses;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0) {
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

std::vector<SNetAdapter> ListAdapters()
{
    std::vector<SNetAdapter> adapters;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return adapters;
    }
    // The AF_PACKET entries come one per interface, in interface index order.
    for (const ifaddrs* ifa = list; ifa != nullptr; ifa = ifa->ifa_next) {
        if (ifa->ifa_addr == nullptr || ifa->ifa_addr->sa_family != AF_PACKET || (ifa->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(ifa->ifa_addr);
        if (ll->sll_halen != 6) {
            continue;
        }
        SNetAdapter adapter;
        adapter.name = ifa->ifa_name;
        std::memcpy(adapter.address, ll->sll_addr, 6);
        adapter.operational = (ifa->ifa_flags & IFF_UP) != 0 && (ifa->ifa_flags & IFF_RUNNING) != 0;
        adapter.ethernet = ll->sll_hatype == ARPHRD_ETHER && !IsWireless(adapter.name);
        adapters.push_back(std::move(adapter));
    }
    ::freeifaddrs(list);
    return adapters;
}

}  // namespace ovplat
