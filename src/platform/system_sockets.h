// The system's sockets interface, for the platform layer's own files only:
// the headers that declare it, the start that Windows needs before its first
// use, and the system's form of an IPv4 address. Both systems have the same
// calls (getaddrinfo, gethostname, sockaddr_in), so what is written once
// against them (address resolution and the host name) lives in
// host_info_common.cpp; the two socket back ends include it too.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
// winsock2.h before ws2tcpip.h, and before any windows.h.
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstdint>

#include "platform/socket.h"

namespace ovplat {

// Windows: Windows Sockets, started once for the process at the first use
// of the socket or host layer and left started until the process ends.
// POSIX has nothing to start. false when the sockets cannot be used.
bool EnsureSocketsStarted();

inline sockaddr_in SocketAddress(IPv4 address, uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}

}  // namespace ovplat
