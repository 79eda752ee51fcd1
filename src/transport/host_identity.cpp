#include "transport/host_identity.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/clock.h"
#include "platform/socket.h"
#include "transport/transport_log.h"

namespace ov::transport {
namespace {

// The adapter kinds and state as the gateway's logs have always shown them.
constexpr int kTypeEthernet = 6;
constexpr int kTypeOther = 1;
constexpr int kStatusOperational = 5;

constexpr uint8_t kEchoReply = 0;
constexpr uint8_t kEchoRequest = 8;
constexpr int kReplyWaitMs = 1000;
constexpr size_t kReceiveSize = 4096;

std::string HexText(const uint8_t (&address)[6])
{
    char text[13] = {};
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X%02X%02X", address[0], address[1], address[2], address[3],
                  address[4], address[5]);
    return text;
}

enum class EReply { None, Answered, Refused };

// What one received datagram says about the ping of `target`.
// A datagram too short for its IP header and an ICMP header is no answer.
EReply Classify(const uint8_t* datagram, size_t size, ovplat::IPv4 target)
{
    if (size < 20) {
        return EReply::Refused;
    }
    const size_t header = static_cast<size_t>(datagram[0] & 0x0F) * 4;
    if (size < header + 8) {
        return EReply::Refused;
    }
    const ovplat::IPv4 source = (static_cast<ovplat::IPv4>(datagram[12]) << 24) |
                                (static_cast<ovplat::IPv4>(datagram[13]) << 16) |
                                (static_cast<ovplat::IPv4>(datagram[14]) << 8) | datagram[15];
    const uint8_t* icmp = datagram + header;
    const uint16_t identifier = static_cast<uint16_t>(icmp[4] | (icmp[5] << 8));
    // A raw socket sees all ICMP traffic of the host: on loopback our own
    // request first, and messages about other hosts or for other pingers.
    // None of them answers this ping.
    if (source != target || icmp[0] == kEchoRequest || (icmp[0] == kEchoReply && identifier != 0)) {
        return EReply::None;
    }
    return icmp[0] == kEchoReply ? EReply::Answered : EReply::Refused;
}

}  // namespace

std::string MacTextFromAdapters(const std::vector<ovplat::SNetAdapter>& adapters)
{
    std::string mac;
    for (const ovplat::SNetAdapter& adapter : adapters) {
        if (!adapter.operational) {
            continue;
        }
        mac = HexText(adapter.address);
        LogPrintf(0, "Adapter Addr: %s, type = %d, status = %d\n", mac.c_str(),
                  adapter.ethernet ? kTypeEthernet : kTypeOther, kStatusOperational);
        if (adapter.ethernet) {
            break;
        }
    }
    return mac;
}

std::string FindMacText()
{
    return MacTextFromAdapters(ovplat::ListAdapters());
}

std::string LocalIpFromAddresses(const std::vector<std::string>& dottedAddresses)
{
    std::string best;
    int number = 0;
    for (const std::string& address : dottedAddresses) {
        LogPrintf(1, "NO%d IP Address : %s\n", ++number, address.c_str());
        best = std::max(best, address);
    }
    return best.substr(0, kMaxLocalIpText);
}

std::string FindLocalIp()
{
    std::vector<std::string> texts;
    for (const ovplat::IPv4 address : ovplat::ResolveAllIPv4(ovplat::HostName())) {
        texts.push_back(ovplat::DottedIPv4(address));
    }
    return LocalIpFromAddresses(texts);
}

uint16_t InternetChecksum(const uint8_t* data, size_t size)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < size; i += 2) {
        sum += static_cast<uint32_t>((data[i] << 8) | data[i + 1]);
    }
    if (i < size) {
        sum += static_cast<uint32_t>(data[i] << 8);
    }
    while ((sum >> 16) != 0) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<uint16_t>(~sum & 0xFFFF);
}

EchoRequest MakeEchoRequest(uint16_t sequence, uint32_t seconds)
{
    EchoRequest packet{kEchoRequest,
                       0,
                       0,
                       0,
                       0,
                       0,
                       static_cast<uint8_t>(sequence & 0xFF),
                       static_cast<uint8_t>(sequence >> 8),
                       static_cast<uint8_t>(seconds & 0xFF),
                       static_cast<uint8_t>((seconds >> 8) & 0xFF),
                       static_cast<uint8_t>((seconds >> 16) & 0xFF),
                       static_cast<uint8_t>(seconds >> 24)};
    const uint16_t checksum = InternetChecksum(packet.data(), packet.size());
    packet[2] = static_cast<uint8_t>(checksum >> 8);
    packet[3] = static_cast<uint8_t>(checksum & 0xFF);
    return packet;
}

bool Ping(std::string_view address, int tries)
{
    const auto target = ovplat::ParseDottedIPv4(address);
    if (!target || tries < 1) {
        return false;
    }
    ovplat::CIcmpSocket socket;
    if (!socket.Open()) {
        return false;
    }
    using Clock = std::chrono::steady_clock;
    uint8_t datagram[kReceiveSize];
    for (int sent = 0; sent < tries; ++sent) {
        const EchoRequest request =
            MakeEchoRequest(static_cast<uint16_t>(sent), static_cast<uint32_t>(ovplat::UnixSeconds()));
        if (request[2] == 0 && request[3] == 0) {
            return false;  // a zero checksum would read as "no checksum"
        }
        if (socket.SendTo(*target, request.data(), request.size()) != static_cast<long>(request.size())) {
            return false;
        }
        const auto deadline = Clock::now() + std::chrono::milliseconds(kReplyWaitMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            const int ready = socket.WaitReadable(left > 0 ? static_cast<int>(left) : 0);
            if (ready < 0) {
                return false;
            }
            if (ready == 0) {
                break;  // no answer within the second: the next try
            }
            const long n = socket.Recv(datagram, sizeof(datagram));
            if (n < 0) {
                if (ovplat::LastSocketError() == ovplat::sockerr::kWouldBlock) {
                    continue;
                }
                return ovplat::LastSocketError() == ovplat::sockerr::kInterrupted;
            }
            const EReply reply = Classify(datagram, static_cast<size_t>(n), *target);
            if (reply == EReply::Answered) {
                return true;
            }
            if (reply == EReply::Refused) {
                return false;
            }
        }
    }
    return false;
}

int PingHost(const std::string& host)
{
    const auto address = ovplat::ResolveIPv4(host);
    if (!address) {
        return -24;
    }
    return Ping(ovplat::DottedIPv4(*address), 3) ? 0 : -1;
}

}  // namespace ov::transport
