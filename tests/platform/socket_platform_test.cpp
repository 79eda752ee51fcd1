// The socket layer: address texts, the pollable event, waits on a socket
// with an event, and the fault hook. The error numbers of POSIX, the
// descriptors that children do not inherit and the names that the system
// resolves are in socket_platform_posix_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/host_info.h"
#include "platform/socket.h"
#include "sim/sim_socket.h"

namespace ovplat {
namespace {

using namespace std::chrono_literals;

// A listening socket on loopback: the simulated gateway's own, so that the
// code under test is only on the connecting side.
class CListener {
public:
    CListener()
    {
        std::string error;
        m_socket = ovsim::ListenLoopback(0, error);
        m_port = ovsim::BoundPort(m_socket);
    }
    [[nodiscard]] uint16_t Port() const { return m_port; }
    // The next connection, waited for at most 20 s.
    [[nodiscard]] ovsim::CSimSocket Accept() const
    {
        for (int i = 0; i < 2000; ++i) {
            ovsim::CSimSocket peer = ovsim::AcceptOne(m_socket);
            if (peer.IsOpen()) {
                return peer;
            }
            std::this_thread::sleep_for(10ms);
        }
        return {};
    }

private:
    ovsim::CSimSocket m_socket;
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

TEST(SocketPlatformTest, DottedTexts)
{
    EXPECT_EQ(ParseDottedIPv4("127.0.0.1"), std::optional<IPv4>(0x7F000001));
    EXPECT_EQ(ParseDottedIPv4("255.255.255.255"), std::optional<IPv4>(0xFFFFFFFF));
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.4 ", "a.b.c.d", "1..2.3", "1234.1.1.1"}) {
        EXPECT_FALSE(ParseDottedIPv4(bad).has_value()) << bad;
    }
    EXPECT_EQ(DottedIPv4(0xC0A8010A), "192.168.1.10");
    EXPECT_EQ(ResolveIPv4("10.1.2.3"), std::optional<IPv4>(0x0A010203));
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
    ovsim::CSimSocket peer = listener.Accept();
    ASSERT_TRUE(peer.IsOpen());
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
    ASSERT_EQ(peer.Send("z", 1), 1);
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

    peer.Close();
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

// The hook: the calls of one kind fail with g_injected (0: they go on), and
// the size that it was asked about is kept.
ESocketOp g_failing = ESocketOp::Connect;
int g_injected = 0;
size_t g_asked = 0;

int FailTheChosenCalls(ESocketOp op, size_t size)
{
    if (op != g_failing) {
        return 0;
    }
    g_asked = size;
    return g_injected;
}

// The first bytes that the peer receives, waited for at most 20 s.
std::string ReceivedBy(ovsim::CSimSocket& peer)
{
    char bytes[16] = {};
    for (int i = 0; i < 2000; ++i) {
        const long n = peer.Recv(bytes, sizeof bytes);
        if (n > 0) {
            return std::string(bytes, static_cast<size_t>(n));
        }
        std::this_thread::sleep_for(10ms);
    }
    return {};
}

// A call that the hook fails gives the hook's code as the system's own and
// moves nothing; once the hook lets it go, the same call works.
TEST(SocketPlatformTest, FaultHookFailsTheCallsItIsAskedAbout)
{
    CListener listener;
    SetSocketFaultHook(&FailTheChosenCalls);
    struct SHookOff {
        ~SHookOff() { SetSocketFaultHook(nullptr); }
    } hookOff;
    CTcpSocket s;
    ASSERT_TRUE(s.Create(false));
    g_failing = ESocketOp::Connect;
    g_injected = sockerr::kNetUnreachable;
    EXPECT_EQ(s.Connect(0x7F000001, listener.Port()), sockerr::kNetUnreachable);
    EXPECT_EQ(LastSocketError(), sockerr::kNetUnreachable);
    g_injected = 0;
    ASSERT_TRUE(ConnectNow(s, listener.Port()));
    ovsim::CSimSocket peer = listener.Accept();
    ASSERT_TRUE(peer.IsOpen());

    g_failing = ESocketOp::Send;
    g_injected = sockerr::kConnectionReset;
    EXPECT_EQ(s.Send("abc", 3), -1);
    EXPECT_EQ(LastSocketError(), sockerr::kConnectionReset);
    EXPECT_EQ(g_asked, 3u);
    g_injected = 0;
    EXPECT_EQ(s.Send("x", 1), 1);
    EXPECT_EQ(ReceivedBy(peer), "x") << "the failed send sent nothing";

    g_failing = ESocketOp::Recv;
    g_injected = sockerr::kConnectionAborted;
    ASSERT_EQ(peer.Send("y", 1), 1);
    ASSERT_TRUE(s.Wait(EWaitFor::Read, 20000, nullptr).readable);
    char c = 0;
    EXPECT_EQ(s.Recv(&c, 1), -1);
    EXPECT_EQ(LastSocketError(), sockerr::kConnectionAborted);
    EXPECT_EQ(g_asked, 1u);
    g_injected = 0;
    EXPECT_EQ(s.Recv(&c, 1), 1) << "the failed receive took nothing";
    EXPECT_EQ(c, 'y');
}

TEST(HostInfoPlatformTest, AdaptersHaveNamesAndNoLoopback)
{
    for (const SNetAdapter& a : ListAdapters()) {
        EXPECT_FALSE(a.name.empty());
        EXPECT_NE(a.name, "lo");
    }
    EXPECT_EQ(ResolveAllIPv4("10.1.2.3"), std::vector<IPv4>{0x0A010203});
    EXPECT_TRUE(ResolveAllIPv4("").empty());
}

}  // namespace
}  // namespace ovplat
