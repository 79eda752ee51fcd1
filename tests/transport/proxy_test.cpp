// Proxy exchanges: against real proxy programs started on loopback (SOCKS5,
// HTTP, SOCKS4), and against scripted proxies that show the bytes on the wire
// and answer in ways the real ones do not (refusals, odd address types,
// replies in single bytes).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "loopback_peer.h"
#include "platform/system_resolver.h"
#include "transport/proxy_handshake.h"
#include "transport/tcp_socket.h"

namespace ov::transport {
namespace {

namespace fs = std::filesystem;
using ovtest::CScriptedPeer;

constexpr int kSocks4 = 1;
constexpr int kSocks5 = 2;
constexpr int kSocks5Auth = 3;
constexpr int kHttp = 4;
constexpr int kHttpAuth = 5;

// After a granted tunnel, bytes go to the gateway behind it and come back.
void ExpectTunnelEchoes(CSSocket& s)
{
    const std::string text = "through the tunnel";
    ASSERT_EQ(s.Send(text.data(), static_cast<int>(text.size())), static_cast<int>(text.size()));
    std::string back(text.size(), '\0');
    ASSERT_EQ(s.RecvN(back.data(), static_cast<int>(back.size()), 20), static_cast<int>(back.size()));
    EXPECT_EQ(back, text);
}

// ---- real proxies ---------------------------------------------------------------

class RealProxyTest : public ::testing::Test {
public:
    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("ov_proxy_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        m_proxy.Stop();
        fs::remove_all(m_dir);
    }

    // Starts an installed program that listens on m_port; skips the test
    // when the program is missing.
    void StartOrSkip(const std::string& program, const std::vector<std::string>& args)
    {
        const std::string path = ovtest::CChildProcess::Find(program);
        if (path.empty()) {
            GTEST_SKIP() << program << " is not installed";
        }
        ASSERT_TRUE(m_proxy.Start(path, args, (m_dir / (program + ".log")).string())) << program;
        const std::string failure = m_proxy.WaitListening(m_port);
        ASSERT_TRUE(failure.empty()) << failure;
    }
    std::string WriteConfig(const std::string& name, const std::string& text) const
    {
        const std::string path = (m_dir / name).string();
        std::ofstream(path) << text;
        return path;
    }
    void RestartMicrosocks(bool withAuth)
    {
        m_proxy.Stop();
        m_port = ovtest::FreeLoopbackPort();
        std::vector<std::string> args{"-i", "127.0.0.1", "-p", std::to_string(m_port)};
        if (withAuth) {
            args.insert(args.end(), {"-u", "trader", "-P", "s3cret"});
        }
        StartOrSkip("microsocks", args);
    }
    void RestartTinyproxy(bool withAuth)
    {
        m_proxy.Stop();
        m_port = ovtest::FreeLoopbackPort();
        std::string config = "Port " + std::to_string(m_port) + "\nListen 127.0.0.1\nTimeout 60\n";
        if (withAuth) {
            config += "BasicAuth trader s3cret\n";
        }
        StartOrSkip("tinyproxy", {"-d", "-c", WriteConfig("tinyproxy.conf", config)});
    }

    struct SCase {
        const char* name;
        bool withAuth;  // the proxy demands credentials
        int type;
        const char* host;
        bool gatewayUp;
        const char* user;
        const char* password;
        int expected;
    };
    void RunCases(const std::vector<SCase>& cases, void (RealProxyTest::*restart)(bool))
    {
        int started = -1;
        for (const SCase& c : cases) {
            SCOPED_TRACE(c.name);
            if (started != static_cast<int>(c.withAuth)) {
                (this->*restart)(c.withAuth);
                if (IsSkipped() || HasFatalFailure()) {
                    return;
                }
                started = static_cast<int>(c.withAuth);
            }
            const uint16_t gateway = c.gatewayUp ? m_gateway.Port() : ovtest::FreeLoopbackPort();
            CSSocket s;
            EXPECT_EQ(s.ProxyConnect(c.host, gateway, c.type, "127.0.0.1", m_port, c.user, c.password, 0), c.expected);
            if (c.expected == 0) {
                ExpectTunnelEchoes(s);
            } else {
                EXPECT_FALSE(s.IsOpen());
            }
        }
    }

    fs::path m_dir;
    ovtest::CEchoServer m_gateway;
    ovtest::CChildProcess m_proxy;
    uint16_t m_port = 0;
};

TEST_F(RealProxyTest, Socks5ThroughMicrosocks)
{
    RunCases(
        {
            {"no credentials", false, kSocks5, "127.0.0.1", true, "", "", 0},
            {"credentials offered, none wanted", false, kSocks5Auth, "127.0.0.1", true, "trader", "s3cret", 0},
            {"gateway refuses", false, kSocks5, "127.0.0.1", false, "", "", -3},
            {"right credentials", true, kSocks5Auth, "127.0.0.1", true, "trader", "s3cret", 0},
            {"wrong password", true, kSocks5Auth, "127.0.0.1", true, "trader", "wrong", -29},
            {"credentials wanted, none offered", true, kSocks5, "127.0.0.1", true, "", "", -26},
        },
        &RealProxyTest::RestartMicrosocks);
}

TEST_F(RealProxyTest, Socks5ProxyResolvesAName)
{
    // The name goes to the proxy as it stands, and the proxy connects to
    // whichever address it resolves first: Debian's hosts file gives ::1 for
    // localhost as well, and the gateway listens there too.
    const std::vector<std::string> addresses = ovtest::SystemAddresses("localhost");
    if (addresses.empty()) {
        GTEST_SKIP() << "this machine resolves no address for localhost (no hosts file?)";
    }
    for (const std::string& a : addresses) {
        if (a == "::1" ? !m_gateway.OnIPv6Loopback() : a.rfind("127.", 0) != 0) {
            GTEST_SKIP() << "localhost is " << a << " here, where the gateway cannot listen";
        }
    }
    RunCases({{"a name for the proxy to resolve", false, kSocks5, "localhost", true, "", "", 0}},
             &RealProxyTest::RestartMicrosocks);
}

TEST_F(RealProxyTest, HttpConnectThroughTinyproxy)
{
    // This proxy answers 407 when credentials are missing but 401 when they
    // are wrong; only 407 reads as refused credentials.
    RunCases(
        {
            {"no credentials", false, kHttp, "127.0.0.1", true, "", "", 0},
            {"gateway refuses", false, kHttp, "127.0.0.1", false, "", "", -33},
            {"right credentials", true, kHttpAuth, "127.0.0.1", true, "trader", "s3cret", 0},
            {"credentials missing", true, kHttp, "127.0.0.1", true, "", "", -36},
            {"wrong password", true, kHttpAuth, "127.0.0.1", true, "trader", "wrong", -33},
        },
        &RealProxyTest::RestartTinyproxy);
}

TEST_F(RealProxyTest, Socks4ThroughDante)
{
    m_port = ovtest::FreeLoopbackPort();
    const std::string config =
        "logoutput: stderr\n"
        "internal: 127.0.0.1 port = " +
        std::to_string(m_port) +
        "\n"
        "external: 127.0.0.1\n"
        "clientmethod: none\n"
        "socksmethod: none\n" +
        // Only root may name the user that it runs its unprivileged work as;
        // anyone else runs it as themselves.
        std::string(::geteuid() == 0 ? "user.unprivileged: nobody\n" : "") +
        "client pass { from: 127.0.0.0/8 to: 127.0.0.0/8 }\n"
        "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 }\n";
    StartOrSkip("danted", {"-f", WriteConfig("danted.conf", config), "-p", (m_dir / "danted.pid").string()});
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    {
        CSSocket s;
        ASSERT_EQ(s.ProxyConnect("127.0.0.1", m_gateway.Port(), kSocks4, "127.0.0.1", m_port, "", "", 0), 0);
        ExpectTunnelEchoes(s);
    }
    CSSocket s;
    EXPECT_EQ(s.ProxyConnect("127.0.0.1", ovtest::FreeLoopbackPort(), kSocks4, "127.0.0.1", m_port, "", "", 0), -3)
        << "the gateway refuses";
    EXPECT_EQ(s.ProxyConnect("localhost", m_gateway.Port(), kSocks4, "127.0.0.1", m_port, "", "", 0), -25);
    EXPECT_FALSE(s.IsOpen());
}

// ---- scripted proxies ----------------------------------------------------------

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (const int v : values) {
        s += static_cast<char>(v);
    }
    return s;
}

// The target that every scripted exchange asks for: 10.1.2.3, port 40000
// (0x9C40). It is never contacted; it only appears in the requests.
constexpr const char* kTarget = "10.1.2.3";
constexpr uint16_t kTargetPort = 40000;
const std::string kTargetBytes = Bytes({10, 1, 2, 3, 0x9C, 0x40});

// One step of a scripted proxy: read `expect.size()` bytes (they are kept
// for the test to compare), then answer `reply`.
struct SStep {
    std::string expect;
    std::string reply;
};

struct SExchange {
    const char* name;
    int type;
    const char* host;
    std::vector<SStep> steps;
    bool byteByByte;     // the replies come one byte per send
    std::string tunnel;  // sent right after the last reply
    int expected;
};

// Runs the exchange against its script; then, when it was granted, checks
// that the tunnel's first bytes were left for the caller.
void RunExchange(const SExchange& x)
{
    SCOPED_TRACE(x.name);
    std::string received;
    std::string expected;
    for (const SStep& step : x.steps) {
        expected += step.expect;
    }
    CScriptedPeer proxy([&](int fd) {
        for (size_t i = 0; i < x.steps.size(); ++i) {
            const SStep& step = x.steps[i];
            const std::string got = ovtest::ReadString(fd, step.expect.size());
            received += got;
            if (got.size() != step.expect.size()) {
                return;
            }
            std::string answer = step.reply;
            if (i + 1 == x.steps.size()) {
                answer += x.tunnel;
            }
            x.byteByByte ? ovtest::WriteByteByByte(fd, answer) : ovtest::WriteAll(fd, answer);
        }
        // The script is over: an end of stream for a client that waits for
        // more, and whatever it still sends is kept.
        ::shutdown(fd, SHUT_WR);
        received += ovtest::ReadToEnd(fd);
    });
    CSSocket s;
    const int rc = s.ProxyConnect(x.host, kTargetPort, x.type, "127.0.0.1", proxy.Port(), "user", "pass", 0);
    EXPECT_EQ(rc, x.expected);
    if (rc == 0 && !x.tunnel.empty()) {
        std::string first(x.tunnel.size(), '\0');
        EXPECT_EQ(s.RecvN(first.data(), static_cast<int>(first.size()), 20), static_cast<int>(first.size()));
        EXPECT_EQ(first, x.tunnel);
    }
    EXPECT_EQ(rc == 0, s.IsOpen());
    s.Close();
    proxy.Join();
    EXPECT_EQ(received, expected);
}

TEST(ProxyExchangeTest, Socks4)
{
    const std::string request = Bytes({4, 1}) + kTargetBytes.substr(4) + kTargetBytes.substr(0, 4) + Bytes({0});
    ASSERT_EQ(request, Bytes({4, 1, 0x9C, 0x40, 10, 1, 2, 3, 0}));
    const std::string granted = Bytes({0, 0x5A, 0, 0, 0, 0, 0, 0});
    const std::vector<SExchange> cases = {
        {"granted", kSocks4, kTarget, {{request, granted}}, false, "hello", 0},
        {"granted in pieces", kSocks4, kTarget, {{request, granted}}, true, "hello", 0},
        {"rejected", kSocks4, kTarget, {{request, Bytes({0, 0x5B, 0, 0, 0, 0, 0, 0})}}, false, "", -3},
        {"short reply", kSocks4, kTarget, {{request, Bytes({0, 0x5A, 0})}}, false, "", -28},
        {"a name: nothing is sent", kSocks4, "gateway.test", {}, false, "", -25},
    };
    for (const SExchange& x : cases) {
        RunExchange(x);
    }
}

TEST(ProxyExchangeTest, Socks5)
{
    const std::string offerNone = Bytes({5, 1, 0});
    const std::string offerBoth = Bytes({5, 2, 2, 0});
    const std::string login = Bytes({1, 4}) + "user" + Bytes({4}) + "pass";
    const std::string request = Bytes({5, 1, 0, 1}) + kTargetBytes;
    const std::string named = Bytes({5, 1, 0, 3, 12}) + "gateway.test" + Bytes({0x9C, 0x40});
    const std::string bound4 = Bytes({5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90});
    const std::string boundName = Bytes({5, 0, 0, 3, 13}) + "proxy.example" + Bytes({0x1F, 0x90});
    const std::string bound6 = Bytes({5, 0, 0, 4}) + std::string(15, '\0') + Bytes({1, 0x1F, 0x90});
    const std::vector<SExchange> cases = {
        {"no credentials", kSocks5, kTarget, {{offerNone, Bytes({5, 0})}, {request, bound4}}, false, "hello", 0},
        {"credentials offered, proxy picks none: no login is sent",
         kSocks5Auth,
         kTarget,
         {{offerBoth, Bytes({5, 0})}, {request, bound4}},
         false,
         "hello",
         0},
        {"credentials accepted",
         kSocks5Auth,
         kTarget,
         {{offerBoth, Bytes({5, 2})}, {login, Bytes({1, 0})}, {request, bound4}},
         false,
         "hello",
         0},
        {"credentials refused",
         kSocks5Auth,
         kTarget,
         {{offerBoth, Bytes({5, 2})}, {login, Bytes({1, 1})}},
         false,
         "",
         -29},
        {"credentials wanted, none offered", kSocks5, kTarget, {{offerNone, Bytes({5, 2})}}, false, "", -29},
        {"no acceptable method", kSocks5Auth, kTarget, {{offerBoth, Bytes({5, 0xFF})}}, false, "", -26},
        {"connect refused", kSocks5, kTarget, {{offerNone, Bytes({5, 0})}, {request, Bytes({5, 5})}}, false, "", -3},
        {"a name goes to the proxy",
         kSocks5,
         "gateway.test",
         {{offerNone, Bytes({5, 0})}, {named, bound4}},
         false,
         "hello",
         0},
        {"bound name, byte by byte",
         kSocks5,
         kTarget,
         {{offerNone, Bytes({5, 0})}, {request, boundName}},
         true,
         "hello",
         0},
        {"bound IPv6 address, byte by byte",
         kSocks5,
         kTarget,
         {{offerNone, Bytes({5, 0})}, {request, bound6}},
         true,
         "hello",
         0},
        {"unknown address type",
         kSocks5,
         kTarget,
         {{offerNone, Bytes({5, 0})}, {request, Bytes({5, 0, 0, 7, 1, 2})}},
         false,
         "",
         -28},
        {"proxy hangs up after the greeting", kSocks5, kTarget, {{offerNone, ""}}, false, "", -28},
    };
    for (const SExchange& x : cases) {
        RunExchange(x);
    }
}

TEST(ProxyExchangeTest, HttpConnect)
{
    const std::string plain = "CONNECT 10.1.2.3:40000 HTTP/1.1\r\n\r\n";
    const std::string withAuth = "CONNECT 10.1.2.3:40000 HTTP/1.1\r\nProxy-Authorization:Basic dXNlcjpwYXNz\r\n\r\n";
    const std::string ok = "HTTP/1.1 200 Connection established\r\nProxy-agent: test\r\nVia: 1.1 p\r\n\r\n";
    const std::string huge = "HTTP/1.1 200 OK\r\nX-Padding: " + std::string(kMaxHttpReplyHeader, 'p') + "\r\n\r\n";
    const std::vector<SExchange> cases = {
        {"200 with headers", kHttp, kTarget, {{plain, ok}}, false, "hello", 0},
        {"200 byte by byte, with credentials", kHttpAuth, kTarget, {{withAuth, ok}}, true, "hello", 0},
        {"HTTP/1.0 200", kHttp, kTarget, {{plain, "HTTP/1.0 200 OK\r\n\r\n"}}, false, "hello", 0},
        {"407",
         kHttp,
         kTarget,
         {{plain, "HTTP/1.1 407 Proxy Authentication Required\r\nX: y\r\n\r\nbody"}},
         false,
         "",
         -36},
        {"407 of HTTP/1.0", kHttpAuth, kTarget, {{withAuth, "HTTP/1.0 407 No\r\n\r\n"}}, false, "", -36},
        {"403", kHttp, kTarget, {{plain, "HTTP/1.1 403 Forbidden\r\n\r\n"}}, false, "", -33},
        {"401", kHttpAuth, kTarget, {{withAuth, "HTTP/1.0 401 Unauthorized\r\n\r\n"}}, false, "", -33},
        {"no reply", kHttp, kTarget, {{plain, ""}}, false, "", -35},
        {"header cut short", kHttp, kTarget, {{plain, "HTTP/1.1 200 OK\r\nProxy-agent"}}, false, "", -35},
        {"header beyond the bound", kHttp, kTarget, {{plain, huge}}, false, "", -35},
    };
    for (const SExchange& x : cases) {
        RunExchange(x);
    }
}

TEST(ProxyExchangeTest, AProxyThatCannotBeReachedHasItsKindsCode)
{
    const uint16_t nobody = ovtest::FreeLoopbackPort();
    for (const int type : {kSocks4, kSocks5, kSocks5Auth, kHttp, kHttpAuth}) {
        SCOPED_TRACE(type);
        CSSocket s;
        const int expected = type >= kHttp ? -33 : -26;
        EXPECT_EQ(s.ProxyConnect(kTarget, kTargetPort, type, "127.0.0.1", nobody, "u", "p", 0), expected);
        EXPECT_EQ(s.ProxyConnect(kTarget, kTargetPort, type, "127.0.0.1", nobody, "u", "p", 1001), expected)
            << "timed connect";
    }
}

TEST(ProxyExchangeTest, ProxyTypeZeroConnectsDirectly)
{
    ovtest::CEchoServer gateway;
    CSSocket s;
    ASSERT_EQ(s.ProxyConnect("127.0.0.1", gateway.Port(), 0, "127.0.0.1", 1, "", "", 1001), 0);
    ExpectTunnelEchoes(s);
}

TEST(ProxyCredentialsTest, Base64IsRfc4648)
{
    struct SCase {
        std::string in;
        const char* out;
    };
    const std::vector<SCase> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"user:pass", "dXNlcjpwYXNz"},  // 9 characters: no padding at all
        {"trader:s3cret", "dHJhZGVyOnMzY3JldA=="},
        {std::string("\xFF\xFE\x00\x80", 4), "//4AgA=="},
        {std::string("\xFB\xEF\xBE", 3), "++++"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(Base64Encode(c.in), c.out) << c.in;
    }
}

}  // namespace
}  // namespace ov::transport
