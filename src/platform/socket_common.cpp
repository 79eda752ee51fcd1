// The parts of the socket layer that are the same on every system: the
// calling thread's last error, the fault hook, dotted IPv4 texts, the
// resolution of a host, the receive thread's wait, and the destructors.
#include <atomic>
#include <vector>

#include "platform/fault_hooks.h"
#include "platform/host_info.h"
#include "platform/socket.h"

namespace ovplat {

std::atomic<SocketFaultHook> g_socketFaultHook{nullptr};

namespace {

thread_local int t_lastError = 0;

}  // namespace

int LastSocketError()
{
    return t_lastError;
}

void SetLastSocketError(int code)
{
    t_lastError = code;
}

void SetSocketFaultHook(SocketFaultHook hook)
{
    g_socketFaultHook.store(hook, std::memory_order_release);
}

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

std::optional<IPv4> ResolveIPv4(const std::string& host)
{
    if (auto dotted = ParseDottedIPv4(host)) {
        return dotted;
    }
    // A name: the first address that the resolver gives for it.
    const std::vector<IPv4> all = ResolveAllIPv4(host);
    if (all.empty()) {
        SetLastSocketError(sockerr::kHostNotFound);
        return std::nullopt;
    }
    return all.front();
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

CPollEvent::~CPollEvent()
{
    Close();
}

bool CPollEvent::IsSet() const
{
    return Wait(0);
}

CTcpSocket::~CTcpSocket()
{
    Close();
}

CIcmpSocket::~CIcmpSocket()
{
    Close();
}

}  // namespace ovplat
