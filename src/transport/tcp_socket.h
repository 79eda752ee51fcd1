// CSSocket: the transport library's TCP stream socket to a gateway, directly
// or through a SOCKS4, SOCKS5 or HTTP proxy.
//
// It connects (blocking, or with a time-out), sends a buffer in chunks and
// receives exact byte counts. Every failure is a negative code of the
// transport's error table (or -1 for a failed send or receive), and most are
// logged through the transport log. A send or receive that fails closes the
// socket, so a caller sees a closed socket after any failure.
//
// Every wait of the socket (connects, proxy replies, receives, a send to a
// full socket) also watches the socket's cancel event: Cancel, from any
// thread, ends them all at once, and the operations fail as if the peer had
// gone (the system error they report is 10004). A send to a peer that takes
// nothing fails after the send time-out instead of waiting for ever.
//
// Threads: one thread at a time connects, receives and closes (the owner);
// one other thread may send meanwhile (the connection's send lock keeps each
// frame whole). Cancel and Close may be called by any thread at any time.
//
// Descriptors: an idle object holds none. Create opens the socket and its
// cancel event; closing releases both. When another thread is still inside a
// call, Close cancels it and the descriptors are released as that call
// leaves, so no descriptor number is reused under a thread that waits on it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/socket.h"

namespace ov::transport {

class CSSocket {
public:
    static constexpr int kAddressFamilyIPv4 = 2;
    static constexpr int kSendChunk = 534;         // bytes handed to the system per send
    static constexpr int kSendRetryMs = 10;        // a full socket is tried again this soon
    static constexpr int kMaxExactReceive = 4096;  // the largest exact receive
    static constexpr int kDefaultSendTimeoutMs = 15000;

    CSSocket() = default;
    virtual ~CSSocket();
    CSSocket(const CSSocket&) = delete;
    CSSocket& operator=(const CSSocket&) = delete;

    // Opens an IPv4 TCP socket (family 2), with the send delay switched off
    // when noDelay is set. True when a socket is open; an open one is kept.
    bool Create(int family, bool noDelay);
    void Close();
    // Ends every wait of the socket now, and every later one until the socket
    // is closed and created again.
    void Cancel();
    [[nodiscard]] bool IsOpen() const;

    // Sends all of `length` bytes in chunks of at most kSendChunk: `length`,
    // 1 for length 0, -1 on failure (socket closed, logged). A full socket is
    // tried again after kSendRetryMs, until it has taken nothing for the send
    // time-out.
    int Send(const void* data, int length);

    // Receives exactly `count` bytes (at most kMaxExactReceive). With a wait
    // in seconds, all of them must come within it; 0 waits without limit.
    // count; 0 when nothing came within the wait (the socket stays open);
    // -1 on failure, an end of stream, a cancel or a partial arrival (socket
    // closed, logged).
    int RecvN(void* buffer, int count, int waitSeconds);
    // The same with the wait in milliseconds (negative: no limit).
    int ReceiveExact(void* buffer, int count, int timeoutMs);

    // Blocking connect, ended only by the system or a Cancel. 0, or -23 (no
    // socket), -24 (name does not resolve), -30 (refused), -31 (timed out),
    // -32 (no route), -3 (anything else). Failures are logged and leave the
    // socket closed.
    int Connect(std::string_view host, uint16_t port);
    // Connect with a time-out in ms (0xFFFFFFFF: no limit); the same codes.
    int ConnectTimeout(std::string_view host, uint16_t port, uint32_t timeoutMs);
    // Connect to host:port through a proxy of `proxyType` (1 SOCKS4, 2 SOCKS5,
    // 3 SOCKS5 with user and password, 4 HTTP, 5 HTTP with Basic credentials;
    // any other: directly). The proxy is reached with the timed connect when
    // timeoutMs ends in the digit 1 (and is not 0xFFFFFFFF), else with the
    // blocking one. Codes: those of Connect, -26 / -33 for a SOCKS / HTTP
    // proxy that cannot be reached, and those of the exchanges
    // (proxy_handshake.h). Every failure leaves the socket closed.
    int ProxyConnect(std::string_view host, uint16_t port, int proxyType, std::string_view proxyHost,
                     uint16_t proxyPort, std::string_view user, std::string_view password, uint32_t timeoutMs);

    // ---- building blocks for the connection and its receive thread ----------
    // One receive of at most `size` bytes, waiting up to timeoutMs (negative:
    // no limit) for the first: the bytes received, 0 when none came in time,
    // -1 on an end of stream (LastSocketError 0), a failure or a cancel. It
    // neither logs nor closes; the caller decides.
    int ReceiveSome(void* buffer, int size, int timeoutMs);
    // Waits for data on the socket or for `command` to be set, whichever
    // comes first (a set command is reported first). A cancel is reported as
    // Socket, so the receive that follows fails at once.
    ovplat::EWaitAny WaitAny(const ovplat::CPollEvent& command, int timeoutMs);

    // A name used in log lines (at most 19 characters); cleared by closing.
    void SetName(std::string_view name);
    [[nodiscard]] std::string Name() const;
    // Milliseconds a send may go on without the socket taking any data.
    void SetSendTimeout(int timeoutMs) { m_sendTimeoutMs.store(timeoutMs); }
    // Switches the send delay off (or on again) on the open socket.
    bool SetNoDelay(bool on);
    // The system's number of the socket, -1 when closed; for diagnostics.
    [[nodiscard]] intptr_t Descriptor() const;

private:
    // Pins the descriptors for the duration of one call (see the header).
    class CUse;
    friend class CUse;

    // Close, create and resolve for both connects: 0, -23 or -24.
    int PrepareConnect(std::string_view host, ovplat::IPv4& address);
    // Waits for `what` or the cancel event; the Windows-style error of a
    // wait that did not find the socket ready (10060 time-out, 10004 cancel).
    int WaitFor(ovplat::EWaitFor what, int timeoutMs, ovplat::SWaitResult* result);
    void ReleaseLocked();

    mutable std::mutex m_lock;
    std::condition_variable m_released;
    ovplat::CTcpSocket m_socket;
    ovplat::CPollEvent m_cancel;
    int m_users = 0;         // calls inside the socket now
    bool m_closing = false;  // Close has been asked while calls were inside
    int m_nFamily = kAddressFamilyIPv4;
    char m_szName[20] = {};
    std::atomic<int> m_sendTimeoutMs{kDefaultSendTimeoutMs};
};

// The negative code for a failed connect's Windows-style error: 10061 -> -30,
// 10060 -> -31, 10051 and 10065 -> -32, anything else -3.
int ConnectErrorCode(int socketError);

}  // namespace ov::transport
