// The replies of SOCKS4, SOCKS5 and HTTP proxies: a loopback listener plays
// the proxy and answers each exchange with the fuzzed bytes, then ends its
// side of the stream, so that every read of the handshake ends.
//
// Input: a byte that picks the exchange (SOCKS4; SOCKS5 without and with
// credentials; HTTP without and with them), the target host up to a NUL,
// then the proxy's reply.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "fuzz/targets.h"
#include "transport/proxy_handshake.h"
#include "transport/tcp_socket.h"

namespace {

using namespace ov::transport;

struct SListener {
    int fd = -1;
    uint16_t port = 0;

    SListener()
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof sa;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 4) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &length) != 0) {
            std::abort();
        }
        port = ntohs(sa.sin_port);
    }
};

}  // namespace

int ov::fuzz::ProxyReplies(const uint8_t* data, size_t size)
{
    static SListener listener;
    ov::fuzz::CBytes in(data, size);
    const uint8_t kind = in.Byte() % 5;
    const std::string host(in.Text());
    const std::string_view reply = in.Rest();

    CSSocket socket;
    if (socket.Connect("127.0.0.1", listener.port) != 0) {
        std::abort();
    }
    const int peer = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) {
        std::abort();
    }
    if (!reply.empty() &&
        ::send(peer, reply.data(), reply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply.size())) {
        std::abort();
    }
    ::shutdown(peer, SHUT_WR);
    switch (kind) {
    case 0:
        (void)Socks4Handshake(socket, host, 8443);
        break;
    case 1:
        (void)Socks5Handshake(socket, host, 8443, false, "", "");
        break;
    case 2:
        (void)Socks5Handshake(socket, host, 8443, true, "user", "pass:word");
        break;
    case 3:
        (void)HttpConnectHandshake(socket, host, 8443, false, "", "");
        break;
    default:
        (void)HttpConnectHandshake(socket, host, 8443, true, "user", "pass:word");
        break;
    }
    socket.Close();
    ::close(peer);
    return 0;
}

OV_FUZZ_ENTRY(ov::fuzz::ProxyReplies)
