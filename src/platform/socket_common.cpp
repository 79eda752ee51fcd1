// The parts of the socket layer that are the same on every system: dotted
// IPv4 texts and the receive thread's wait.
#include "platform/socket.h"

namespace ovplat {

std::optional<IPv4> ParseDottedIPv4(std::string_view text)
{
    IPv4 address = 0;
    size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.') {
                return std::nullopt;
            }
            ++pos;
        }
        unsigned value = 0;
        size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 4) {
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) {
            return std::nullopt;
        }
        address = (address << 8) | value;
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    return address;
}

std::string DottedIPv4(IPv4 address)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (shift != 24) {
            text += '.';
        }
        text += std::to_string((address >> shift) & 0xFF);
    }
    return text;
}

EWaitAny WaitAny(const CTcpSocket& socket, const CPollEvent& event, int timeoutMs)
{
    const SWaitResult r = socket.Wait(EWaitFor::Read, timeoutMs, &event);
    if (r.count < 0) {
        return EWaitAny::Failed;
    }
    if (r.event) {
        return EWaitAny::Event;
    }
    if (r.readable || r.error) {
        return EWaitAny::Socket;
    }
    return EWaitAny::Timeout;
}

}  // namespace ovplat
