// The exchanges that ask a proxy for a tunnel to host:port, run on a socket
// that is already connected to the proxy: SOCKS4, SOCKS5 (RFC 1928, with the
// user and password method of RFC 1929) and HTTP CONNECT (with Basic
// credentials). CSSocket::ProxyConnect runs them; they are separate so that
// each exchange can be read, and tested, as the bytes it puts on the wire.
//
// Replies are read exactly, byte count by byte count, so a reply that arrives
// in pieces is read whole and nothing of the tunnel behind it is swallowed.
// Each reply is awaited up to kProxyReplyWaitMs; a Cancel of the socket ends
// the wait at once (as no reply). After a failure the socket is closed.
//
// Threads: the thread that owns the socket; nobody else uses it meanwhile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "transport/tcp_socket.h"

namespace ov::transport {

constexpr int kProxyReplyWaitMs = 300 * 1000;
// The longest HTTP reply header read; a longer one is taken as no reply.
constexpr int kMaxHttpReplyHeader = 8192;

// 0; -25 the host is not a dotted IPv4 address (nothing is sent); -27 the
// request could not be sent; -28 no complete reply; -3 the request was not
// granted.
int Socks4Handshake(CSSocket& socket, std::string_view host, uint16_t port);

// withCredentials offers the user and password method beside no
// authentication (each text cut to 99 characters). 0; -26 the proxy accepts
// none of the methods offered; -29 it wants credentials that were not
// offered, or refuses them; -27 a send failed; -28 a reply is incomplete or
// unreadable; -3 the connect request was not granted. A host that is not a
// dotted IPv4 address goes to the proxy as a name, for the proxy to resolve.
int Socks5Handshake(CSSocket& socket, std::string_view host, uint16_t port, bool withCredentials, std::string_view user,
                    std::string_view password);

// 0 for a 200 reply; -36 for 407 (credentials missing or refused); -33 for
// any other status; -34 the request could not be sent; -35 no complete reply
// header. The reply is read up to its blank line, no further.
int HttpConnectHandshake(CSSocket& socket, std::string_view host, uint16_t port, bool withCredentials,
                         std::string_view user, std::string_view password);

// RFC 4648 base64 with the standard alphabet and '=' padding, no line breaks.
std::string Base64Encode(std::string_view bytes);

}  // namespace ov::transport
