// What the system's own resolver makes of a name. The tests that need a
// name resolved ask it first: a machine that resolves no name (a bare
// container has no hosts file) skips them, saying so, instead of failing
// them. POSIX only.
#pragma once

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ovtest {

// The addresses of `name` as numeric texts, in the resolver's order, of the
// family asked for (AF_INET, AF_INET6 or AF_UNSPEC for both); none when it
// does not resolve.
inline std::vector<std::string> SystemAddresses(const char* name, int family = AF_UNSPEC)
{
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    std::vector<std::string> addresses;
    if (::getaddrinfo(name, nullptr, &hints, &list) != 0) {
        return addresses;
    }
    for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw = a->ai_family == AF_INET
                              ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr)
                              : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr);
        if ((a->ai_family == AF_INET || a->ai_family == AF_INET6) &&
            ::inet_ntop(a->ai_family, raw, text, sizeof text) != nullptr) {
            addresses.emplace_back(text);
        }
    }
    ::freeaddrinfo(list);
    return addresses;
}

// The IPv4 addresses of `name` as host-order numbers, in the resolver's order.
inline std::vector<uint32_t> SystemIPv4(const char* name)
{
    std::vector<uint32_t> numbers;
    for (const std::string& text : SystemAddresses(name, AF_INET)) {
        in_addr a{};
        if (::inet_pton(AF_INET, text.c_str(), &a) == 1) {
            numbers.push_back(ntohl(a.s_addr));
        }
    }
    return numbers;
}

// Why a test of "localhost" cannot run here, or "" when the system resolves
// it to an IPv4 loopback address.
inline std::string WhyLocalhostIsNoIPv4Name()
{
    const std::vector<uint32_t> addresses = SystemIPv4("localhost");
    if (addresses.empty()) {
        return "this machine resolves no IPv4 address for localhost (no hosts file?)";
    }
    if (addresses.front() >> 24 != 127) {
        return "this machine resolves localhost to " + SystemAddresses("localhost", AF_INET).front() +
               ", not to a loopback address";
    }
    return "";
}

}  // namespace ovtest
