// POSIX back end of the host information (Linux: getifaddrs with AF_PACKET
// entries, and /sys/class/net to tell wireless adapters from wired ones).
#include "platform/host_info.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <unistd.h>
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
