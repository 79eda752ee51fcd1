// What the system says about this host: its name, the IPv4 addresses that the
// name resolves to, and its network adapters. The library reads them once, to
// identify the host to the gateway. Any thread may call these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/socket.h"

namespace ovplat {

// The host's name; empty when the system gives none.
std::string HostName();

// Every IPv4 address that `name` resolves to, in the resolver's order and
// without repeats; empty when it does not resolve.
std::vector<IPv4> ResolveAllIPv4(const std::string& name);

struct SNetAdapter {
    std::string name;
    uint8_t address[6] = {};   // the hardware (MAC) address
    bool operational = false;  // up and able to pass traffic
    bool ethernet = false;     // wired Ethernet (a wireless adapter is not)
};

// The adapters with a 6-byte hardware address, in the system's order; the
// loopback adapter is not among them.
std::vector<SNetAdapter> ListAdapters();

}  // namespace ovplat
