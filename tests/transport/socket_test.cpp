// CSSocket against loopback peers: chunked sends, exact receives, connect
// failures and their codes, cancelling every kind of wait, descriptors.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <future>

#include "foundation/gbk.h"
#include "loopback_peer.h"
#include "platform/socket.h"
#include "platform/system_resolver.h"
#include "transport/tcp_socket.h"

namespace ov::transport {
namespace {

using namespace std::chrono_literals;
using ovtest::CLogCapture;
using ovtest::CScriptedPeer;
namespace sockerr = ovplat::sockerr;

// ---- the socket hook that records the sizes handed to the system -----------
std::mutex g_hookLock;
// Guarded by g_hookLock; its length before each push is the 0-based number of the send attempt.
std::vector<size_t> g_sendSizes;
// Guarded by g_hookLock; 0 leaves sends alone, and any other value takes precedence over
// g_wouldBlock.
int g_failSendWith = 0;            // every send fails with this code when set
std::vector<size_t> g_wouldBlock;  // these send attempts (0-based) find the socket full

// Stands in front of the socket's system calls once installed with SetSocketFaultHook. A result of
// 0 lets the call go ahead; any other is the error code the socket meets instead. Operations other
// than Send pass through unrecorded.
int RecordingHook(ovplat::ESocketOp op, size_t size)
{
    if (op != ovplat::ESocketOp::Send) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(g_hookLock);
    // Taken before the push, so the first send is attempt 0. A send refused as would-block is
    // counted too, which gives its retry a number of its own.
    const size_t attempt = g_sendSizes.size();
    g_sendSizes.push_back(size);
    if (g_failSendWith != 0) {
        return g_failSendWith;
    }
    return std::find(g_wouldBlock.begin(), g_wouldBlock.end(), attempt) != g_wouldBlock.end() ? sockerr::kWouldBlock
                                                                                              : 0;
}

// The hook and its settings are globals that outlive a test, so SetUp clears them and TearDown
// takes the hook out even when a failed ASSERT has left the test body early.
class SocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        g_sendSizes.clear();
        g_wouldBlock.clear();
        g_failSendWith = 0;
    }
    void TearDown() override { ovplat::SetSocketFaultHook(nullptr); }

    CLogCapture m_log;
};

// A listener whose accept queue is full: further connects get no answer.
class CFullBacklog {
public:
    // Opens connections that are never accepted until one gets no answer within a second, giving
    // up after 16. Callers must check Full() first: if the queue did not fill, a later connect may
    // succeed and prove nothing.
    CFullBacklog()
    {
        m_listen = ovtest::ListenLoopback(0, m_port);
        for (int i = 0; i < 16 && !m_full; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            const sockaddr_in sa = ovtest::Loopback(m_port);
            ::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa));
            // The fillers stay open until the destructor, since they are what keeps the queue
            // full.
            m_fillers.push_back(fd);
            pollfd p{fd, POLLOUT, 0};
            // A connect that succeeded or failed makes poll return 1, so only silence counts as
            // full.
            m_full = ::poll(&p, 1, 1000) == 0;  // this one got no answer: the queue is full
        }
    }
    ~CFullBacklog()
    {
        for (const int fd : m_fillers) {
            ::close(fd);
        }
        ::close(m_listen);
    }
    [[nodiscard]] uint16_t Port() const { return m_port; }
    [[nodiscard]] bool Full() const { return m_full; }

private:
    int m_listen = -1;
    uint16_t m_port = 0;
    bool m_full = false;
    std::vector<int> m_fillers;
};

// Counts the entries of /proc/self/fd, leaving out "." and "..". With 0, 1 and 2 open the listing
// shows four numbers, one of them the directory stream's own, and the result is 3. If the
// directory cannot be opened the result is -1.
int OpenDescriptorCount()
{
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(dir)) {
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        ::closedir(dir);
    }
    return count - 1;  // the directory's own descriptor
}

// Repeats the letters A to W with a period of 23. As 534 is 23 * 23 + 5, the second chunk of a
// send starts at F rather than A, so chunks that were lost, repeated or swapped show up in a
// comparison.
std::string Pattern(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        s[i] = static_cast<char>('A' + i % 23);
    }
    return s;
}

TEST_F(SocketTest, SendHandsTheSystemChunksOf534AndRetriesAFullSocket)
{
    const std::string data = Pattern(1200);
    std::string received;
    CScriptedPeer peer([&](int fd) { received = ovtest::ReadString(fd, data.size()); });
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        g_wouldBlock = {1, 2};  // the second chunk finds the socket full twice
    }
    ovplat::SetSocketFaultHook(&RecordingHook);
    CSSocket s;
    ASSERT_EQ(s.Connect("127.0.0.1", peer.Port()), 0);
    EXPECT_EQ(s.Send(data.data(), static_cast<int>(data.size())), 1200);
    // The peer's thread writes received, so it must have ended before the comparison below.
    peer.Join();
    ovplat::SetSocketFaultHook(nullptr);
    EXPECT_EQ(received, data);
    std::lock_guard<std::mutex> guard(g_hookLock);
    // 1200 bytes are 534 + 534 + 132. Attempt 0 sends the first chunk, attempts 1 and 2 are
    // refused, attempt 3 sends the second and attempt 4 the rest. A refused chunk is offered again
    // at its full size.
    EXPECT_EQ(g_sendSizes, (std::vector<size_t>{534, 534, 534, 534, 132}));
}

TEST_F(SocketTest, SendFailureClosesTheSocketAndLogsTheError)
{
    CScriptedPeer peer([](int fd) { ovtest::ReadToEnd(fd); });
    CSSocket s;
    ASSERT_EQ(s.Connect("127.0.0.1", peer.Port()), 0);
    s.SetName("trade");
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        g_failSendWith = sockerr::kConnectionReset;
    }
    ovplat::SetSocketFaultHook(&RecordingHook);
    EXPECT_EQ(s.Send("abc", 3), -1);
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.Descriptor(), -1);
    EXPECT_TRUE(m_log.Contains("[OVI]trade send  error ErrorCode 10054")) << m_log.All();
    // The empty send gives 1 even though the socket is closed by now, so a result above 0 does not
    // show that the connection is up.
    EXPECT_EQ(s.Send("", 0), 1) << "nothing to send is a success";
    EXPECT_EQ(s.Send("abc", 3), -1) << "a closed socket sends nothing";
    char c = 0;
    EXPECT_EQ(s.RecvN(&c, 1, 1), -1);
}

TEST_F(SocketTest, SendToAPeerThatNeverReadsEndsAtTheSendTimeout)
{
    std::atomic<bool> done{false};
    // The script holds the connection open without reading until done is set, so the send can end
    // neither by draining nor by a reset. The flag is declared before the peer because the peer's
    // thread reads it.
    CScriptedPeer peer(
        [&](int) {
            while (!done) {
                std::this_thread::sleep_for(10ms);
            }
        },
        4096);
    CSSocket s;
    ASSERT_EQ(s.Connect("127.0.0.1", peer.Port()), 0);
    s.SetSendTimeout(300);
    const std::string big(64 << 20, 'x');  // far more than both socket buffers hold
    EXPECT_EQ(s.Send(big.data(), static_cast<int>(big.size())), -1);
    done = true;
    EXPECT_FALSE(s.IsOpen());
    EXPECT_TRUE(m_log.Contains("send  error ErrorCode 10060")) << m_log.All();
}

TEST_F(SocketTest, SendToAPeerThatHasGoneFailsWithoutASignal)
{
    // The peer closes in order; the first send after it draws a reset, and
    // the next one meets a broken pipe, where the system would raise SIGPIPE.
    CScriptedPeer peer([](int) {});
    CSSocket s;
    ASSERT_EQ(s.Connect("127.0.0.1", peer.Port()), 0);
    peer.Join();
    int rc = 0;
    // A single send is not enough, because the system may accept bytes before the peer's reset has
    // come back. The loop allows 200 tries, about a second in all.
    for (int i = 0; i < 200 && rc != -1; ++i) {
        rc = s.Send("0123456789", 10);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(rc, -1) << "the process is still alive: no SIGPIPE";
    EXPECT_FALSE(s.IsOpen());
}

TEST_F(SocketTest, RecvNReadsExactCountsAcrossPiecesAndReportsEnds)
{
    std::atomic<bool> sendTail{false};
    // Ten bytes come as 3, 4 and 3 with pauses between them, so one RecvN has to gather several
    // reads. The tail is held back until the test has seen a wait run out.
    CScriptedPeer peer([&](int fd) {
        ovtest::WriteAll(fd, "abc");
        std::this_thread::sleep_for(20ms);
        ovtest::WriteAll(fd, "defg");
        std::this_thread::sleep_for(20ms);
        ovtest::WriteAll(fd, "hij");
        while (!sendTail) {
            std::this_thread::sleep_for(5ms);
        }
        ovtest::WriteAll(fd, "ta");  // then the peer closes
    });
    CSSocket s;
    ASSERT_EQ(s.Connect("127.0.0.1", peer.Port()), 0);
    s.SetName("q");
    char buffer[16] = {};
    ASSERT_EQ(s.RecvN(buffer, 10, 5), 10);
    EXPECT_EQ(std::string(buffer, 10), "abcdefghij");
    EXPECT_EQ(s.RecvN(buffer, 1, 1), 0) << "nothing within the wait";
    EXPECT_TRUE(s.IsOpen()) << "a wait that ran out leaves the socket open";
    sendTail = true;
    // The two bytes that did arrive are not reported as a short count: RecvN gives the full count,
    // 0 or -1. Its last argument of 0 means no time limit here, unlike ReceiveSome, where 0 means
    // not to wait.
    EXPECT_EQ(s.RecvN(buffer, 4, 0), -1) << "two bytes and the end of the stream";
    EXPECT_FALSE(s.IsOpen());
    EXPECT_TRUE(m_log.Contains("[OVI]q Close ExitCode 0 !")) << m_log.All();
}

TEST_F(SocketTest, RecvNTakes4096ButRefusesMore)
{
    const std::string block = Pattern(4096);
    CScriptedPeer peer([&](int fd) {
        ovtest::WriteAll(fd, block);
        ovtest::ReadToEnd(fd);
    });
    CSSocket s;
    ASSERT_EQ(s.Connect("127.0.0.1", peer.Port()), 0);
    // One byte more than the largest read, so the refused request for 4097 still names a buffer of
    // that size.
    std::string buffer(4097, '\0');
    ASSERT_EQ(s.RecvN(buffer.data(), 4096, 5), 4096);
    EXPECT_EQ(buffer.substr(0, 4096), block);
    EXPECT_EQ(s.RecvN(buffer.data(), 0, 5), 0);
    // An oversized request is treated as a broken stream: it closes the socket as well as failing.
    EXPECT_EQ(s.RecvN(buffer.data(), 4097, 5), -1);
    EXPECT_FALSE(s.IsOpen());
    EXPECT_TRUE(m_log.Contains(std::string("[OVI]") + OV_GBK("数据包桢太大"))) << m_log.All();
}

// A connect to `host` (blocking or timed) where nothing listens: -30, a
// closed socket, and a log line that names the host as it was given.
void ExpectRefused(const char* host, bool timed)
{
    SCOPED_TRACE(std::string(host) + (timed ? " timed" : " blocking"));
    const uint16_t port = ovtest::FreeLoopbackPort();
    // The callers run this twice in one test; without the clearing, the first run's log lines
    // could satisfy the second run's checks.
    CLogCapture::Clear();
    CSSocket s;
    EXPECT_EQ(timed ? s.ConnectTimeout(host, port, 1001) : s.Connect(host, port), -30);
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.Descriptor(), -1);
    const std::string expected = "connect to " + std::string(host) + " : " + std::to_string(port) + " fail";
    EXPECT_TRUE(CLogCapture::Contains(expected)) << CLogCapture::All();
    EXPECT_TRUE(CLogCapture::Contains("[10061]")) << CLogCapture::All();
}

TEST_F(SocketTest, RefusedConnectGives30AndLogs10061)
{
    ExpectRefused("127.0.0.1", false);
    ExpectRefused("127.0.0.1", true);
}

TEST_F(SocketTest, RefusedConnectToANameLogsTheName)
{
    const std::string why = ovtest::WhyLocalhostIsNoIPv4Name();
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    ExpectRefused("localhost", false);
    ExpectRefused("localhost", true);
}

TEST_F(SocketTest, ConnectToAServerThatDoesNotAnswerTimesOutWith31)
{
    CFullBacklog server;
    ASSERT_TRUE(server.Full()) << "the listener's queue did not fill";
    CSSocket s;
    // Silence gives -31, which sets it apart from the -30 of a refusal and the -3 of a cancel.
    EXPECT_EQ(s.ConnectTimeout("127.0.0.1", server.Port(), 301), -31);
    EXPECT_FALSE(s.IsOpen());
    EXPECT_TRUE(m_log.Contains("connect to 127.0.0.1 : " + std::to_string(server.Port()) + " fail [select timeout]"))
        << m_log.All();
}

TEST_F(SocketTest, HostThatDoesNotResolveGives24)
{
    CSSocket s;
    EXPECT_EQ(s.Connect("", 80), -24);
    EXPECT_EQ(s.ConnectTimeout("", 80, 1001), -24);
    // Here the host that fails to resolve is the proxy's, while the target is a plain address.
    EXPECT_EQ(s.ProxyConnect("127.0.0.1", 80, 2, "", 1080, "", "", 1001), -24) << "kept, not made a proxy code";
    EXPECT_EQ(s.Descriptor(), -1);
}

TEST_F(SocketTest, AnIdleObjectHoldsNoDescriptorAndNoneIsInherited)
{
    uint16_t port = 0;
    const int listener = ovtest::ListenLoopback(8, port);  // connects queue up without an accept
    // Counted after the listener is open, so that the differences below come from the two sockets
    // alone.
    const int before = OpenDescriptorCount();
    {
        CSSocket a;
        CSSocket b;
        EXPECT_EQ(OpenDescriptorCount(), before);
        ASSERT_EQ(a.Connect("127.0.0.1", port), 0);
        EXPECT_EQ(OpenDescriptorCount(), before + 2) << "the socket and its cancel event";
        const int flags = ::fcntl(static_cast<int>(a.Descriptor()), F_GETFD);
        EXPECT_NE(flags & FD_CLOEXEC, 0);
        // Close must give back both the socket and the cancel event, not just the socket.
        a.Close();
        EXPECT_EQ(OpenDescriptorCount(), before);
        EXPECT_EQ(b.Connect("127.0.0.1", ovtest::FreeLoopbackPort()), -30);
        EXPECT_EQ(OpenDescriptorCount(), before) << "a failed connect keeps nothing";
    }
    ::close(listener);
}

// select cannot watch descriptors of 1024 or above, so this holds the connect, the receive and
// WaitAny to a wait without that limit.
TEST_F(SocketTest, DescriptorsAbove1024AreWaitedOn)
{
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    if (original.rlim_max != RLIM_INFINITY && original.rlim_max < 1100) {
        GTEST_SKIP() << "the descriptor limit cannot be raised above 1,100";
    }
    rlimit raised = original;
    // An unlimited hard limit gives 4096 and a hard limit of 2048 gives 2048; the soft limit may
    // not go above the hard one.
    raised.rlim_cur = original.rlim_max == RLIM_INFINITY ? 4096 : std::min<rlim_t>(original.rlim_max, 4096);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &raised), 0);

    ovtest::CEchoServer echo;
    std::vector<int> fillers;
    // dup returns the lowest free number, so once it reaches 1030 the lower ones are taken and the
    // next socket lands above 1024. The echo server is started first.
    for (int fd = ::dup(0); fd >= 0 && fd < 1030; fd = ::dup(0)) {
        fillers.push_back(fd);
    }
    {
        CSSocket s;
        ASSERT_EQ(s.ConnectTimeout("127.0.0.1", echo.Port(), 5001), 0);
        EXPECT_GT(s.Descriptor(), 1024);
        ASSERT_EQ(s.Send("ping", 4), 4);
        char buffer[4] = {};
        ASSERT_EQ(s.RecvN(buffer, 4, 10), 4);
        EXPECT_EQ(std::string(buffer, 4), "ping");
        ovplat::CPollEvent command;
        ASSERT_TRUE(command.Open());
        command.Set();
        // The echoed bytes have been read by now, so the command is the one thing left to end the
        // wait.
        EXPECT_EQ(s.WaitAny(command, ovtest::kGenerousMs), ovplat::EWaitAny::Event);
    }
    for (const int fd : fillers) {
        ::close(fd);
    }
    ::setrlimit(RLIMIT_NOFILE, &original);
}

TEST_F(SocketTest, WaitAnyTellsCommandsFromDataAndCancels)
{
    std::atomic<bool> send{false};
    CScriptedPeer peer([&](int fd) {
        while (!send) {
            std::this_thread::sleep_for(5ms);
        }
        ovtest::WriteAll(fd, "x");
        ovtest::ReadToEnd(fd);
    });
    CSSocket s;
    ASSERT_EQ(s.Connect("127.0.0.1", peer.Port()), 0);
    ovplat::CPollEvent command;
    ASSERT_TRUE(command.Open());
    EXPECT_EQ(s.WaitAny(command, 0), ovplat::EWaitAny::Timeout);
    command.Set();
    EXPECT_EQ(s.WaitAny(command, ovtest::kGenerousMs), ovplat::EWaitAny::Event);
    // Put down before the peer is told to send, so that the byte alone can end the next wait.
    command.Reset();
    send = true;
    ASSERT_EQ(s.WaitAny(command, ovtest::kGenerousMs), ovplat::EWaitAny::Socket);
    char c = 0;
    EXPECT_EQ(s.ReceiveSome(&c, 1, 0), 1);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(s.ReceiveSome(&c, 1, 0), 0) << "nothing more within no wait";
    // A cancel is reported as Socket, not as a result of its own; the caller learns of it from the
    // ReceiveSome that follows, by -1 and kInterrupted. It also lasts: the wait does not use it
    // up, and the receive after it still fails.
    s.Cancel();
    EXPECT_EQ(s.WaitAny(command, ovtest::kGenerousMs), ovplat::EWaitAny::Socket);
    EXPECT_EQ(s.ReceiveSome(&c, 1, ovtest::kGenerousMs), -1);
    EXPECT_EQ(ovplat::LastSocketError(), sockerr::kInterrupted);
}

// ---- every wait ends when another thread cancels or closes --------------------

struct SBlockedCase {
    const char* name;
    // What run must return; a run whose own connect fails returns 1, which matches no case.
    int expected;
    bool byClose;  // ended by Close instead of Cancel
    // Runs the blocking call; sets `armed` once it is past the connect, so
    // that the cancel hits the wait meant.
    std::function<int(CSSocket&, std::atomic<bool>& armed)> run;
};

// A proxy that reads the request and never answers.
int SilentProxy(CSSocket& s, int proxyType, std::atomic<bool>& armed)
{
    // Arming waits until the request can be read, which shows that the connect to the proxy is
    // over and the caller is on its way to the reply. The target address is never contacted.
    CScriptedPeer proxy([&](int fd) {
        ovtest::WaitReadable(fd, ovtest::kGenerousMs);
        armed = true;
        ovtest::ReadToEnd(fd);
    });
    return s.ProxyConnect("10.1.2.3", 9000, proxyType, "127.0.0.1", proxy.Port(), "", "", 0);
}

int ReceiveNothing(CSSocket& s, std::atomic<bool>& armed)
{
    CScriptedPeer peer([](int fd) { ovtest::ReadToEnd(fd); });
    if (s.Connect("127.0.0.1", peer.Port()) != 0) {
        return 1;
    }
    armed = true;
    char buffer[4];
    // The peer sends nothing and there is no time limit, so only a cancel or a close can end this.
    return s.RecvN(buffer, 4, 0);
}

TEST_F(SocketTest, CancelOrCloseFromAnotherThreadEndsEveryWait)
{
    CFullBacklog unanswered;
    ASSERT_TRUE(unanswered.Full());
    const std::vector<SBlockedCase> cases = {
        {"blocking connect", -3, false,
         [&](CSSocket& s, std::atomic<bool>& armed) {
             // Armed before the call, because the connect itself is the wait under test.
             armed = true;
             return s.Connect("127.0.0.1", unanswered.Port());
         }},
        {"timed connect", -3, false,
         [&](CSSocket& s, std::atomic<bool>& armed) {
             armed = true;
             // With so long a limit, a result of -3 rather than -31 shows that the cancel ended
             // the connect.
             return s.ConnectTimeout("127.0.0.1", unanswered.Port(), 600001);
         }},
        {"receive", -1, false, ReceiveNothing},
        {"receive, closed", -1, true, ReceiveNothing},
        {"SOCKS5 reply", -28, false, [](CSSocket& s, std::atomic<bool>& armed) { return SilentProxy(s, 2, armed); }},
        {"HTTP reply", -35, false, [](CSSocket& s, std::atomic<bool>& armed) { return SilentProxy(s, 4, armed); }},
        {"send to a full socket", -1, false,
         [](CSSocket& s, std::atomic<bool>& armed) {
             std::atomic<bool> done{false};
             CScriptedPeer peer(
                 [&](int) {
                     while (!done) {
                         std::this_thread::sleep_for(5ms);
                     }
                 },
                 4096);
             if (s.Connect("127.0.0.1", peer.Port()) != 0) {
                 return 1;
             }
             s.SetSendTimeout(600000);
             armed = true;
             const std::string big(64 << 20, 'x');
             const int rc = s.Send(big.data(), static_cast<int>(big.size()));
             // Lets the peer's script finish; until then it keeps the connection open and unread.
             done = true;
             return rc;
         }},
    };
    for (const SBlockedCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSSocket s;
        std::atomic<bool> armed{false};
        // The future is declared after s and armed because its destructor waits for the call,
        // which uses both.
        std::future<int> result = std::async(std::launch::async, [&] { return c.run(s, armed); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ovtest::kGenerousMs);
        bool ended = false;
        while (!ended && std::chrono::steady_clock::now() < deadline) {
            if (armed) {
                // Repeated in each round of about 20 ms, since armed is set just before the
                // blocking call and the first cancel may come before the wait has begun.
                c.byClose ? s.Close() : s.Cancel();
            }
            ended = result.wait_for(20ms) == std::future_status::ready;
        }
        // An EXPECT rather than an ASSERT, so that the Close below still runs; result.get() would
        // otherwise block on a call that has not ended.
        EXPECT_TRUE(ended) << "the wait did not end";
        if (!ended) {
            s.Close();  // the test has failed; let the call go
        }
        EXPECT_EQ(result.get(), c.expected);
        EXPECT_FALSE(s.IsOpen());
        EXPECT_EQ(s.Descriptor(), -1);
    }
}

}  // namespace
}  // namespace ov::transport
