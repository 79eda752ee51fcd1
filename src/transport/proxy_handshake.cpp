#include "transport/proxy_handshake.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/socket.h"

namespace ov::transport {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxCredential = 99;  // the connection's fields hold 99 characters

// The wait for one reply, shared by the pieces it is read in.
class CReplyWait {
public:
    CReplyWait() : m_deadline(Clock::now() + std::chrono::milliseconds(kProxyReplyWaitMs)) {}
    // Reads exactly `count` bytes; false when they did not all come in time.
    bool Read(CSSocket& socket, void* buffer, int count) const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
        const int ms = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
        return socket.ReceiveExact(buffer, count, ms) == count;
    }

private:
    Clock::time_point m_deadline;
};

bool SendAll(CSSocket& socket, const std::vector<uint8_t>& bytes)
{
    return socket.Send(bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
}

void PutPort(std::vector<uint8_t>& out, uint16_t port)
{
    out.push_back(static_cast<uint8_t>(port >> 8));
    out.push_back(static_cast<uint8_t>(port & 0xFF));
}

void PutAddress(std::vector<uint8_t>& out, ovplat::IPv4 address)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>((address >> shift) & 0xFF));
    }
}

// A length byte and the text, cut to `limit` characters.
void PutCounted(std::vector<uint8_t>& out, std::string_view text, size_t limit)
{
    const size_t n = std::min(text.size(), limit);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

// Ends an exchange: a failure closes the socket.
int Finish(CSSocket& socket, int rc)
{
    if (rc != 0) {
        socket.Close();
    }
    return rc;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

int Socks4Handshake(CSSocket& socket, std::string_view host, uint16_t port)
{
    const auto address = ovplat::ParseDottedIPv4(host);
    if (!address) {
        return Finish(socket, -25);  // the request has no room for a name
    }
    std::vector<uint8_t> request{4, 1};
    PutPort(request, port);
    PutAddress(request, *address);
    request.push_back(0);  // empty user id
    if (!SendAll(socket, request)) {
        return Finish(socket, -27);
    }
    uint8_t reply[8] = {};
    if (!CReplyWait().Read(socket, reply, sizeof(reply))) {
        return Finish(socket, -28);
    }
    return Finish(socket, reply[1] == 0x5A ? 0 : -3);
}

int Socks5Handshake(CSSocket& socket, std::string_view host, uint16_t port, bool withCredentials, std::string_view user,
                    std::string_view password)
{
    constexpr uint8_t kNoAuthentication = 0;
    constexpr uint8_t kUserPassword = 2;
    const std::vector<uint8_t> greeting = withCredentials ? std::vector<uint8_t>{5, 2, kUserPassword, kNoAuthentication}
                                                          : std::vector<uint8_t>{5, 1, kNoAuthentication};
    if (!SendAll(socket, greeting)) {
        return Finish(socket, -27);
    }
    uint8_t choice[2] = {};
    if (!CReplyWait().Read(socket, choice, 2)) {
        return Finish(socket, -28);
    }
    const uint8_t method = choice[1];
    if (method != kNoAuthentication && method != kUserPassword) {
        return Finish(socket, -26);
    }
    if (method == kUserPassword) {
        if (!withCredentials) {
            return Finish(socket, -29);
        }
        std::vector<uint8_t> login{1};
        PutCounted(login, user, kMaxCredential);
        PutCounted(login, password, kMaxCredential);
        if (!SendAll(socket, login)) {
            return Finish(socket, -27);
        }
        uint8_t status[2] = {};
        if (!CReplyWait().Read(socket, status, 2)) {
            return Finish(socket, -28);
        }
        if (status[1] != 0) {
            return Finish(socket, -29);
        }
    }

    std::vector<uint8_t> request{5, 1, 0};
    if (const auto address = ovplat::ParseDottedIPv4(host)) {
        request.push_back(1);
        PutAddress(request, *address);
    } else {
        request.push_back(3);
        PutCounted(request, host, 255);
    }
    PutPort(request, port);
    if (!SendAll(socket, request)) {
        return Finish(socket, -27);
    }

    // The reply: version and status, then a reserved byte, the address type
    // and the bound address and port, whose length the type gives.
    const CReplyWait wait;
    uint8_t head[2] = {};
    if (!wait.Read(socket, head, 2)) {
        return Finish(socket, -28);
    }
    if (head[1] != 0) {
        return Finish(socket, -3);
    }
    uint8_t type[2] = {};
    if (!wait.Read(socket, type, 2)) {
        return Finish(socket, -28);
    }
    int rest = 0;
    switch (type[1]) {
    case 1:
        rest = 4 + 2;
        break;
    case 4:
        rest = 16 + 2;
        break;
    case 3: {
        uint8_t length = 0;
        if (!wait.Read(socket, &length, 1)) {
            return Finish(socket, -28);
        }
        rest = length + 2;
        break;
    }
    default:
        return Finish(socket, -28);  // the tunnel's start cannot be found
    }
    uint8_t bound[255 + 2] = {};
    if (!wait.Read(socket, bound, rest)) {
        return Finish(socket, -28);
    }
    return 0;
}

int HttpConnectHandshake(CSSocket& socket, std::string_view host, uint16_t port, bool withCredentials,
                         std::string_view user, std::string_view password)
{
    std::string request = "CONNECT ";
    request.append(host);
    request += ':';
    request += std::to_string(port);
    request += " HTTP/1.1\r\n";
    if (withCredentials) {
        std::string credentials(user);
        credentials += ':';
        credentials.append(password);
        request += "Proxy-Authorization:Basic " + Base64Encode(credentials) + "\r\n";
    }
    request += "\r\n";
    if (socket.Send(request.data(), static_cast<int>(request.size())) != static_cast<int>(request.size())) {
        return Finish(socket, -34);
    }

    // Byte by byte up to the blank line: what follows belongs to the tunnel.
    const CReplyWait wait;
    std::string reply;
    bool complete = false;
    while (static_cast<int>(reply.size()) < kMaxHttpReplyHeader) {
        char c = 0;
        if (!wait.Read(socket, &c, 1)) {
            break;
        }
        reply += c;
        if (reply.size() >= 4 && reply.compare(reply.size() - 4, 4, "\r\n\r\n") == 0) {
            complete = true;
            break;
        }
    }
    const size_t lineEnd = reply.find("\r\n");
    if (lineEnd == std::string::npos) {
        return Finish(socket, -35);
    }
    const std::string_view status(reply.data(), lineEnd);
    if (StartsWith(status, "HTTP/1.0 407") || StartsWith(status, "HTTP/1.1 407")) {
        return Finish(socket, -36);
    }
    if (StartsWith(status, "HTTP/1.0 200") || StartsWith(status, "HTTP/1.1 200")) {
        // A tunnel whose header did not end cannot be told from its data.
        return Finish(socket, complete ? 0 : -35);
    }
    return Finish(socket, -33);
}

std::string Base64Encode(std::string_view bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8) |
                           static_cast<uint8_t>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t left = bytes.size() - i;
    if (left > 0) {
        uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
        if (left == 2) {
            v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        }
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace ov::transport
