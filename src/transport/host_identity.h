// How the library names this host to the gateway, and the echo test that
// precedes a direct connect.
//
// The MAC text (12 upper-case hexadecimal digits) goes into every command
// line and the handshake; the local IP text into the handshake. Both are
// found once, when the transport is initialised. The rules are pure functions
// over the system's lists, so they can be checked against any list.
//
// Threads: all of these may be called from any thread; they share nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_info.h"

namespace ov::transport {

constexpr size_t kMaxLocalIpText = 19;

// The address of the first operational Ethernet adapter, else of the last
// operational adapter of any kind; empty when none is operational. Each
// operational adapter passed over is logged.
std::string MacTextFromAdapters(const std::vector<ovplat::SNetAdapter>& adapters);
// The same over the system's adapters.
std::string FindMacText();

// The address whose dotted text is greatest as a character string (so
// "9.1.2.3" wins over "192.168.1.10"), cut to kMaxLocalIpText characters;
// empty for an empty list. Each address is logged.
std::string LocalIpFromAddresses(const std::vector<std::string>& dottedAddresses);
// The same over the addresses that the host's name resolves to.
std::string FindLocalIp();

// The Internet checksum of RFC 1071, as the 16-bit value that is written
// high byte first.
uint16_t InternetChecksum(const uint8_t* data, size_t size);

// An ICMP echo request: type 8, code 0, the checksum, identifier 0, the
// sequence number and the time in seconds (both little-endian).
using EchoRequest = std::array<uint8_t, 12>;
EchoRequest MakeEchoRequest(uint16_t sequence, uint32_t seconds);

// Sends up to `tries` echo requests to the dotted IPv4 address, one a second
// while none is answered; true when an echo reply came. False at once when
// the process may not open a raw socket.
bool Ping(std::string_view address, int tries);

// Pings a host (a dotted text or a name) three times: 0 answered, -1 not,
// -24 the name does not resolve.
int PingHost(const std::string& host);

}  // namespace ov::transport
