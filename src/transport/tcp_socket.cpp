#include "transport/tcp_socket.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

#include "foundation/gbk.h"
#include "transport/proxy_handshake.h"
#include "transport/transport_log.h"

namespace ov::transport {

namespace sockerr = ovplat::sockerr;
using Clock = std::chrono::steady_clock;

namespace {

int MsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, INT_MAX));
}

// A time-out of the connects: 0xFFFFFFFF (and anything beyond an int) waits
// without limit.
int WaitMs(uint32_t timeoutMs)
{
    return timeoutMs > static_cast<uint32_t>(INT_MAX) ? -1 : static_cast<int>(timeoutMs);
}

bool IsHttpProxy(int proxyType)
{
    return proxyType == 4 || proxyType == 5;
}

}  // namespace

class CSSocket::CUse {
public:
    explicit CUse(CSSocket& socket) : m_socket(socket)
    {
        std::lock_guard<std::mutex> guard(socket.m_lock);
        m_entered = socket.m_socket.IsOpen() && !socket.m_closing;
        if (m_entered) {
            ++socket.m_users;
        }
    }
    ~CUse()
    {
        if (m_entered) {
            std::lock_guard<std::mutex> guard(m_socket.m_lock);
            if (--m_socket.m_users == 0 && m_socket.m_closing) {
                m_socket.ReleaseLocked();
            }
        }
    }
    CUse(const CUse&) = delete;
    CUse& operator=(const CUse&) = delete;
    explicit operator bool() const { return m_entered; }

private:
    CSSocket& m_socket;
    bool m_entered = false;
};

int ConnectErrorCode(int socketError)
{
    switch (socketError) {
    case sockerr::kConnectionRefused:
        return -30;
    case sockerr::kTimedOut:
        return -31;
    case sockerr::kNetUnreachable:
    case sockerr::kHostUnreachable:
        return -32;
    default:
        return -3;
    }
}

CSSocket::~CSSocket()
{
    Close();
    // A call of another thread that is still inside must leave before the
    // members go; its waits have been cancelled, so this is short.
    std::unique_lock<std::mutex> lock(m_lock);
    m_released.wait(lock, [this] { return m_users == 0; });
}

bool CSSocket::Create(int family, bool noDelay)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // A socket that is being closed is first let go by the calls inside it.
    m_released.wait(lock, [this] { return !m_closing; });
    if (m_socket.IsOpen()) {
        return true;
    }
    if (family != kAddressFamilyIPv4) {
        ovplat::SetLastSocketError(sockerr::kFamilyNotSupported);
        return false;
    }
    if (!m_cancel.Open()) {
        return false;
    }
    if (!m_socket.Create(noDelay)) {
        const int error = ovplat::LastSocketError();
        m_cancel.Close();
        ovplat::SetLastSocketError(error);
        return false;
    }
    m_nFamily = family;
    return true;
}

void CSSocket::Close()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_socket.IsOpen() || m_closing) {
        return;
    }
    if (m_users == 0) {
        ReleaseLocked();
        return;
    }
    m_closing = true;
    m_cancel.Set();
}

void CSSocket::ReleaseLocked()
{
    m_socket.Close();
    m_cancel.Close();
    m_szName[0] = '\0';
    m_closing = false;
    m_released.notify_all();
}

void CSSocket::Cancel()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_cancel.IsOpen()) {
        m_cancel.Set();
    }
}

bool CSSocket::IsOpen() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_socket.IsOpen() && !m_closing;
}

intptr_t CSSocket::Descriptor() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_socket.Handle();
}

void CSSocket::SetName(std::string_view name)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const size_t n = std::min(name.size(), sizeof(m_szName) - 1);
    std::memcpy(m_szName, name.data(), n);
    m_szName[n] = '\0';
}

std::string CSSocket::Name() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_szName;
}

bool CSSocket::SetNoDelay(bool on)
{
    CUse use(*this);
    return use && m_socket.SetNoDelay(on);
}

int CSSocket::WaitFor(ovplat::EWaitFor what, int timeoutMs, ovplat::SWaitResult* result)
{
    const ovplat::SWaitResult r = m_socket.Wait(what, timeoutMs, &m_cancel);
    if (result != nullptr) {
        *result = r;
    }
    if (r.count < 0) {
        return ovplat::LastSocketError();
    }
    if (r.event) {
        ovplat::SetLastSocketError(sockerr::kInterrupted);
        return sockerr::kInterrupted;
    }
    if (r.count == 0) {
        ovplat::SetLastSocketError(sockerr::kTimedOut);
        return sockerr::kTimedOut;
    }
    return 0;
}

// ---- sending and receiving -----------------------------------------------------

int CSSocket::Send(const void* data, int length)
{
    if (length == 0) {
        return 1;
    }
    int error = sockerr::kNotSocket;
    {
        CUse use(*this);
        if (use && data != nullptr && length > 0) {
            const auto* next = static_cast<const char*>(data);
            int left = length;
            auto lastProgress = Clock::now();
            error = 0;
            while (left > 0 && error == 0) {
                const long sent = m_socket.Send(next, static_cast<size_t>(std::min(left, kSendChunk)));
                if (sent > 0) {
                    next += sent;
                    left -= static_cast<int>(sent);
                    lastProgress = Clock::now();
                    continue;
                }
                error = sent == 0 ? sockerr::kWouldBlock : ovplat::LastSocketError();
                if (error != sockerr::kWouldBlock) {
                    break;
                }
                const int stalledFor = static_cast<int>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastProgress).count());
                const int sendTimeout = m_sendTimeoutMs.load();
                if (stalledFor >= sendTimeout) {
                    error = sockerr::kTimedOut;
                    break;
                }
                // The retry comes when the socket can take data again, at
                // the latest after kSendRetryMs; a cancel ends it.
                error = WaitFor(ovplat::EWaitFor::Write, std::min(kSendRetryMs, sendTimeout - stalledFor), nullptr);
                if (error == sockerr::kTimedOut) {
                    error = 0;
                }
            }
        } else if (use) {
            error = sockerr::kInvalid;
        }
    }
    if (error == 0) {
        return length;
    }
    LogPrintf(0, "%s send  error ErrorCode %d", Name().c_str(), error);
    Close();
    ovplat::SetLastSocketError(error);
    return -1;
}

int CSSocket::RecvN(void* buffer, int count, int waitSeconds)
{
    const int timeoutMs = waitSeconds > 0 ? static_cast<int>(std::min(waitSeconds, INT_MAX / 1000)) * 1000 : -1;
    return ReceiveExact(buffer, count, timeoutMs);
}

int CSSocket::ReceiveExact(void* buffer, int count, int timeoutMs)
{
    if (!IsOpen() || buffer == nullptr || count < 0) {
        return -1;
    }
    if (count == 0) {
        return 0;
    }
    if (count > kMaxExactReceive) {
        LogPrintf(0, "%s", OV_GBK("数据包桢太大"));
        Close();
        return -1;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    int got = 0;
    int error = 0;
    bool waitFailed = false;
    {
        CUse use(*this);
        if (!use) {
            return -1;
        }
        auto* into = static_cast<char*>(buffer);
        while (got < count) {
            error = WaitFor(ovplat::EWaitFor::Read, timeoutMs < 0 ? -1 : MsLeft(deadline), nullptr);
            if (error == sockerr::kTimedOut && got == 0) {
                return 0;  // nothing came: the socket stays as it is
            }
            if (error != 0) {
                waitFailed = error != sockerr::kTimedOut && error != sockerr::kInterrupted;
                break;
            }
            const long n = m_socket.Recv(into + got, static_cast<size_t>(count - got));
            if (n > 0) {
                got += static_cast<int>(n);
                continue;
            }
            if (n < 0 && ovplat::LastSocketError() == sockerr::kWouldBlock) {
                continue;  // woken without data: wait again
            }
            error = n == 0 ? 0 : ovplat::LastSocketError();
            break;
        }
    }
    if (got == count) {
        return count;
    }
    if (waitFailed) {
        LogPrintf(0, "select Socket Error ");
    } else {
        LogPrintf(1, "%s Close ExitCode %d !", Name().c_str(), error);
    }
    Close();
    ovplat::SetLastSocketError(error);
    return -1;
}

int CSSocket::ReceiveSome(void* buffer, int size, int timeoutMs)
{
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    CUse use(*this);
    if (!use) {
        ovplat::SetLastSocketError(sockerr::kNotSocket);
        return -1;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        const int error = WaitFor(ovplat::EWaitFor::Read, timeoutMs < 0 ? -1 : MsLeft(deadline), nullptr);
        if (error == sockerr::kTimedOut) {
            return 0;
        }
        if (error != 0) {
            return -1;
        }
        const long n = m_socket.Recv(buffer, static_cast<size_t>(size));
        if (n > 0) {
            return static_cast<int>(n);
        }
        if (n == 0) {
            ovplat::SetLastSocketError(0);
            return -1;
        }
        if (ovplat::LastSocketError() != sockerr::kWouldBlock) {
            return -1;
        }
    }
}

ovplat::EWaitAny CSSocket::WaitAny(const ovplat::CPollEvent& command, int timeoutMs)
{
    CUse use(*this);
    if (!use) {
        ovplat::SetLastSocketError(sockerr::kNotSocket);
        return ovplat::EWaitAny::Failed;
    }
    const ovplat::SWaitResult r = m_socket.Wait(ovplat::EWaitFor::Read, timeoutMs, &command, &m_cancel);
    if (r.count < 0) {
        return ovplat::EWaitAny::Failed;
    }
    if (r.event) {
        return ovplat::EWaitAny::Event;
    }
    if (r.readable || r.error || r.event2) {
        return ovplat::EWaitAny::Socket;
    }
    return ovplat::EWaitAny::Timeout;
}

// ---- connecting ------------------------------------------------------------------

int CSSocket::PrepareConnect(std::string_view host, ovplat::IPv4& address)
{
    Close();
    if (!Create(kAddressFamilyIPv4, false)) {
        LogPrintf(0, "socket(AF_INET...)   %d", ovplat::LastSocketError());
        return -23;
    }
    const auto resolved = ovplat::ResolveIPv4(std::string(host));
    if (!resolved) {
        Close();
        return -24;
    }
    address = *resolved;
    return 0;
}

int CSSocket::Connect(std::string_view host, uint16_t port)
{
    ovplat::IPv4 address = 0;
    if (const int rc = PrepareConnect(host, address); rc != 0) {
        return rc;
    }
    int error = 0;
    {
        CUse use(*this);
        if (!use) {
            error = sockerr::kInterrupted;  // closed by another thread meanwhile
        } else {
            error = m_socket.Connect(address, port);
            if (error == sockerr::kInProgress || error == sockerr::kWouldBlock) {
                // The socket never blocks; this wait is the blocking connect,
                // with the cancel event as its way out.
                error = WaitFor(ovplat::EWaitFor::Write, -1, nullptr);
                if (error == 0) {
                    error = m_socket.PendingError();
                    if (error < 0) {
                        error = ovplat::LastSocketError();
                    }
                }
            }
        }
    }
    if (error == 0) {
        return 0;
    }
    LogPrintf(0, "connect to %s : %d fail [%d]", std::string(host).c_str(), port, error);
    Close();
    return ConnectErrorCode(error);
}

int CSSocket::ConnectTimeout(std::string_view host, uint16_t port, uint32_t timeoutMs)
{
    ovplat::IPv4 address = 0;
    if (const int rc = PrepareConnect(host, address); rc != 0) {
        return rc;
    }
    const std::string hostText(host);
    std::string detail;
    bool timedOut = false;
    int error = 0;
    {
        CUse use(*this);
        if (!use) {
            error = sockerr::kInterrupted;  // closed by another thread meanwhile
        } else {
            error = m_socket.Connect(address, port);
            if (error == sockerr::kInProgress || error == sockerr::kWouldBlock) {
                ovplat::SWaitResult r;
                const int waitError = WaitFor(ovplat::EWaitFor::Write, WaitMs(timeoutMs), &r);
                const std::string rtn = "select rtn=" + std::to_string(r.count);
                if (r.count == 0) {
                    timedOut = true;
                    error = waitError;
                } else if (r.count < 0) {
                    detail = "select error";
                    error = waitError;
                } else if (r.event) {
                    detail = "select cancelled";
                    error = waitError;
                } else {
                    // A failed connect shows as writable and in error; the
                    // pending error tells which error it was.
                    const int pending = m_socket.PendingError();
                    if (pending < 0) {
                        detail = rtn + " with edfs set err=-1";
                        error = ovplat::LastSocketError();
                    } else if (pending != 0 || r.error) {
                        detail = rtn + " with edfs set";
                        error = pending != 0 ? pending : sockerr::kConnectionAborted;
                    } else if (r.writable) {
                        error = 0;
                    } else {
                        detail = rtn;
                        error = ovplat::LastSocketError();
                    }
                }
            }
        }
    }
    if (error == 0) {
        return 0;
    }
    Close();
    if (timedOut) {
        LogPrintf(0, "connect to %s : %d fail [select timeout]", hostText.c_str(), port);
        return -31;
    }
    LogPrintf(0, "connect to %s : %d fail %s[%d]", hostText.c_str(), port, detail.c_str(), error);
    return ConnectErrorCode(error);
}

int CSSocket::ProxyConnect(std::string_view host, uint16_t port, int proxyType, std::string_view proxyHost,
                           uint16_t proxyPort, std::string_view user, std::string_view password, uint32_t timeoutMs)
{
    const bool timed = timeoutMs % 10 == 1 && timeoutMs != 0xFFFFFFFFu;
    if (proxyType < 1 || proxyType > 5) {
        return timed ? ConnectTimeout(host, port, timeoutMs) : Connect(host, port);
    }
    int rc = timed ? ConnectTimeout(proxyHost, proxyPort, timeoutMs) : Connect(proxyHost, proxyPort);
    if (rc != 0) {
        return (rc == -23 || rc == -24) ? rc : (IsHttpProxy(proxyType) ? -33 : -26);
    }
    switch (proxyType) {
    case 1:
        rc = Socks4Handshake(*this, host, port);
        break;
    case 2:
    case 3:
        rc = Socks5Handshake(*this, host, port, proxyType == 3, user, password);
        break;
    default:
        rc = HttpConnectHandshake(*this, host, port, proxyType == 5, user, password);
        break;
    }
    if (rc != 0) {
        Close();
    }
    return rc;
}

}  // namespace ov::transport
