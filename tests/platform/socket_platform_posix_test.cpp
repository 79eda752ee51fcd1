// The POSIX side of the socket layer: errno values get their Windows Sockets
// numbers, no descriptor is inherited by a child, and names resolve as the
// system resolves them. The Windows build leaves this file out.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>

#include "platform/host_info.h"
#include "platform/socket.h"
#include "platform/system_resolver.h"

namespace ovplat {
namespace {

// Checks the socket layer against what the system itself reports. New descriptors are found by
// comparing the listing of /proc/self/fd before and after an open, and fcntl then tells whether
// each one closes on exec. The listing leaves out the descriptor that it needs for itself.
// Resolved names are compared with the system's own answer for localhost.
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
    // The comparison covers the whole process, so another thread that opens a descriptor meanwhile
    // would be counted too.
    const std::set<int> before = OpenDescriptors();
    open();
    int added = 0;
    for (const int fd : OpenDescriptors()) {
        if (before.count(fd) == 0) {
            ++added;
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "descriptor " << fd;
        }
    }
    // A failed ASSERT inside the passed lambda leaves only that lambda; the count is then normally
    // 0 and fails here as well.
    EXPECT_EQ(added, 1);
}

TEST(SocketPlatformTest, SystemErrorsGetWindowsNumbers)
{
    // EWOULDBLOCK and EAGAIN are the same number on Linux, so both rows must name the same result.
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

TEST(SocketPlatformTest, NoDescriptorIsInheritedByAChild)
{
    CTcpSocket tcp;
    ExpectNewDescriptorsCloseOnExec([&] { ASSERT_TRUE(tcp.Create(false)); });
    CPollEvent event;
    ExpectNewDescriptorsCloseOnExec([&] { ASSERT_TRUE(event.Open()); });
    CIcmpSocket icmp;
    // The system may refuse an ICMP socket to an ordinary user, so the flag is checked only if it
    // opens.
    if (icmp.Open()) {
        EXPECT_NE(::fcntl(static_cast<int>(icmp.Handle()), F_GETFD) & FD_CLOEXEC, 0);
    }
}

TEST(SocketPlatformTest, NamesResolveAsTheSystemResolvesThem)
{
    const std::string why = ovtest::WhyLocalhostIsNoIPv4Name();
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    std::vector<IPv4> system;
    for (const uint32_t a : ovtest::SystemIPv4("localhost")) {
        // The system can name an address several times; only the first is kept, in its order,
        // since ResolveAllIPv4 is expected to give each once.
        if (std::find(system.begin(), system.end(), a) == system.end()) {
            system.push_back(a);
        }
    }
    EXPECT_EQ(ResolveIPv4("localhost"), std::optional<IPv4>(system.front()));
    EXPECT_EQ(ResolveAllIPv4("localhost"), system);
}

}  // namespace
}  // namespace ovplat
