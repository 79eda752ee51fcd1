// The socket layer: error numbers, address texts, the pollable event, waits
// on a socket with an event, descriptors that children do not inherit, and
// the fault hook.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <set>
#include <thread>

#include "platform/host_info.h"
#include "platform/socket.h"

namespace ovplat {
namespace {

using namespace std::chrono_literals;

std::set<int> OpenDescriptors()
{
    std::set<int> fds;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != own) {
                fds.insert(std::atoi(entry->d_name));
            }
        }
        ::closedir(dir);
    }
    return fds;
}

// The descriptors opened by `open`, which must all be closed on exec.
template <class F>
void ExpectNewDescriptorsCloseOnExec(F open)
{
    const std::set<int> before = OpenDescriptors();
    open();
    int added = 0;
    for (const int fd : OpenDescriptors()) {
        if (before.count(fd) == 0) {
            ++added;
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "descriptor " << fd;
        }
    }
    EXPECT_EQ(added, 1);
}

// A listening socket on loopback (plain POSIX, so the code under test is
// only on the connecting side).
class CListener {
public:
    CListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(sa);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
        ::listen(m_fd, 8);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &size);
        m_port = ntohs(sa.sin_port);
    }
    ~CListener() { ::close(m_fd); }
    [[nodiscard]] uint16_t Port() const { return m_port; }
    [[nodiscard]] int Accept() const { return ::accept(m_fd, nullptr, nullptr); }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

bool ConnectNow(CTcpSocket& s, uint16_t port)
{
    const int rc = s.Connect(0x7F000001, port);
    if (rc == 0) {
        return true;
    }
    if (rc != sockerr::kInProgress && rc != sockerr::kWouldBlock) {
        return false;
    }
    const SWaitResult r = s.Wait(EWaitFor::Write, 20000, nullptr);
    return r.count > 0 && r.writable && s.PendingError() == 0;
}

TEST(SocketPlatformTest, SystemErrorsGetWindowsNumbers)
{
    const std::pair<int, int> table[] = {
        {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060},    {ENETUNREACH, 10051}, {EHOSTUNREACH, 10065},
        {EWOULDBLOCK, 10035},  {EAGAIN, 10035},       {EINPROGRESS, 10036}, {EINTR, 10004},
        {ECONNRESET, 10054},   {ECONNABORTED, 10053}, {ENOTCONN, 10057},    {EADDRINUSE, 10048},
        {EMFILE, 10024},       {ENOTSOCK, 10038},     {EINVAL, 10022},      {0, 0},
    };
    for (const auto& [system, windows] : table) {
        EXPECT_EQ(SocketErrorFromSystem(system), windows) << "errno " << system;
    }
    EXPECT_EQ(SocketErrorFromSystem(ENOENT), ENOENT) << "no counterpart: kept";
}

TEST(SocketPlatformTest, DottedTexts)
{
    EXPECT_EQ(ParseDottedIPv4("127.0.0.1"), std::optional<IPv4>(0x7F000001));
    EXPECT_EQ(ParseDottedIPv4("255.255.255.255"), std::optional<IPv4>(0xFFFFFFFF));
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.4 ", "a.b.c.d", "1..2.3", "1234.1.1.1"}) {
        EXPECT_FALSE(ParseDottedIPv4(bad).has_value()) << bad;
    }
    EXPECT_EQ(DottedIPv4(0xC0A8010A), "192.168.1.10");
    EXPECT_EQ(ResolveIPv4("10.1.2.3"), std::optional<IPv4>(0x0A010203));
    EXPECT_EQ(ResolveIPv4("localhost"), std::optional<IPv4>(0x7F000001));
    EXPECT_FALSE(ResolveIPv4("").has_value());
    EXPECT_EQ(LastSocketError(), sockerr::kHostNotFound);
}

TEST(SocketPlatformTest, PollEventIsManualResetAndWakesAnotherThread)
{
    CPollEvent event;
    EXPECT_FALSE(event.IsOpen());
    ASSERT_TRUE(event.Open());
    EXPECT_FALSE(event.IsSet());
    event.Set();
    event.Set();
    EXPECT_TRUE(event.IsSet());
    EXPECT_TRUE(event.IsSet()) << "stays set until reset";
    event.Reset();
    EXPECT_FALSE(event.Wait(0));

    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        event.Set();
    });
    EXPECT_TRUE(event.Wait(20000));
    setter.join();
}

TEST(SocketPlatformTest, WaitReportsDataEventsAndTimeouts)
{
    CListener listener;
    CTcpSocket s;
    ASSERT_TRUE(s.Create(true));
    ASSERT_TRUE(ConnectNow(s, listener.Port()));
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    CPollEvent event;
    ASSERT_TRUE(event.Open());

    SWaitResult r = s.Wait(EWaitFor::Read, 0, &event);
    EXPECT_EQ(r.count, 0);
    char c = 0;
    EXPECT_EQ(s.Recv(&c, 1), -1);
    EXPECT_EQ(LastSocketError(), sockerr::kWouldBlock) << "a socket never blocks";
    EXPECT_EQ(WaitAny(s, event, 0), EWaitAny::Timeout);

    event.Set();
    EXPECT_EQ(WaitAny(s, event, 20000), EWaitAny::Event);
    ASSERT_EQ(::send(peer, "z", 1, 0), 1);
    EXPECT_EQ(WaitAny(s, event, 20000), EWaitAny::Event) << "a command comes before data";
    event.Reset();
    EXPECT_EQ(WaitAny(s, event, 20000), EWaitAny::Socket);
    r = s.Wait(EWaitFor::Read, 20000, nullptr, &event);
    EXPECT_TRUE(r.readable);
    EXPECT_FALSE(r.event2);
    EXPECT_EQ(s.Recv(&c, 1), 1);
    EXPECT_EQ(c, 'z');
    r = s.Wait(EWaitFor::Write, 20000, nullptr);
    EXPECT_TRUE(r.writable);

    ::close(peer);
    EXPECT_EQ(WaitAny(s, event, 20000), EWaitAny::Socket);
    EXPECT_EQ(s.Recv(&c, 1), 0) << "the end of the stream";
    s.Close();
    EXPECT_EQ(s.Wait(EWaitFor::Read, 0, &event).count, -1);
    EXPECT_EQ(LastSocketError(), sockerr::kNotSocket);
    EXPECT_EQ(WaitAny(s, event, 0), EWaitAny::Failed);
}

TEST(SocketPlatformTest, RefusedConnectIsReportedThroughThePendingError)
{
    uint16_t port = 0;
    {
        CListener gone;
        port = gone.Port();
    }
    CTcpSocket s;
    ASSERT_TRUE(s.Create(false));
    int rc = s.Connect(0x7F000001, port);
    if (rc == sockerr::kInProgress || rc == sockerr::kWouldBlock) {
        const SWaitResult r = s.Wait(EWaitFor::Write, 20000, nullptr);
        ASSERT_GT(r.count, 0);
        rc = s.PendingError();
    }
    EXPECT_EQ(rc, sockerr::kConnectionRefused);
}

TEST(SocketPlatformTest, NoDescriptorIsInheritedByAChild)
{
    CTcpSocket tcp;
    ExpectNewDescriptorsCloseOnExec([&] { ASSERT_TRUE(tcp.Create(false)); });
    CPollEvent event;
    ExpectNewDescriptorsCloseOnExec([&] { ASSERT_TRUE(event.Open()); });
    CIcmpSocket icmp;
    if (icmp.Open()) {
        EXPECT_NE(::fcntl(static_cast<int>(icmp.Handle()), F_GETFD) & FD_CLOEXEC, 0);
    }
}

int g_injected = 0;

TEST(SocketPlatformTest, FaultHookFailsTheCallsItIsAskedAbout)
{
    CListener listener;
    SetSocketFaultHook([](ESocketOp op, size_t) { return op == ESocketOp::Connect ? g_injected : 0; });
    CTcpSocket s;
    ASSERT_TRUE(s.Create(false));
    g_injected = sockerr::kNetUnreachable;
    EXPECT_EQ(s.Connect(0x7F000001, listener.Port()), sockerr::kNetUnreachable);
    EXPECT_EQ(LastSocketError(), sockerr::kNetUnreachable);
    g_injected = 0;
    EXPECT_TRUE(ConnectNow(s, listener.Port()));
    SetSocketFaultHook(nullptr);
}

TEST(HostInfoPlatformTest, AdaptersHaveNamesAndNoLoopback)
{
    for (const SNetAdapter& a : ListAdapters()) {
        EXPECT_FALSE(a.name.empty());
        EXPECT_NE(a.name, "lo");
    }
    const std::vector<IPv4> loopback = ResolveAllIPv4("localhost");
    ASSERT_FALSE(loopback.empty());
    EXPECT_EQ(loopback.front() >> 24, 127u);
    EXPECT_TRUE(ResolveAllIPv4("").empty());
}

}  // namespace
}  // namespace ovplat
