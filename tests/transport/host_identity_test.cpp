// The host's MAC and IP texts (rules over given lists, and the real system's
// values), the echo request and its checksum, and ping on loopback.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "loopback_peer.h"
#include "platform/socket.h"
#include "platform/system_resolver.h"
#include "transport/host_identity.h"

namespace ov::transport {
namespace {

using ovplat::SNetAdapter;

SNetAdapter Adapter(uint8_t last, bool operational, bool ethernet)
{
    SNetAdapter a;
    a.name = "if" + std::to_string(last);
    const uint8_t address[6] = {0x0A, 0x1b, 0x2C, 0x3d, 0x4E, last};
    std::copy(address, address + 6, a.address);
    a.operational = operational;
    a.ethernet = ethernet;
    return a;
}

bool IsMacText(const std::string& text)
{
    return text.size() == 12 && text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

TEST(HostIdentityTest, MacTextIsTheFirstOperationalEthernetElseTheLastOperational)
{
    struct SCase {
        const char* name;
        std::vector<SNetAdapter> adapters;
        const char* expected;
    };
    const std::vector<SCase> cases = {
        {"wireless listed after Ethernet", {Adapter(1, true, true), Adapter(2, true, false)}, "0A1B2C3D4E01"},
        {"wireless listed before Ethernet", {Adapter(2, true, false), Adapter(1, true, true)}, "0A1B2C3D4E01"},
        {"the first of two Ethernet adapters", {Adapter(0xA1, true, true), Adapter(0xB2, true, true)}, "0A1B2C3D4EA1"},
        {"a stopped Ethernet adapter is passed over",
         {Adapter(1, false, true), Adapter(2, true, true)},
         "0A1B2C3D4E02"},
        {"only others: the last operational one",
         {Adapter(3, true, false), Adapter(4, true, false), Adapter(5, false, false)},
         "0A1B2C3D4E04"},
        {"none operational", {Adapter(1, false, true), Adapter(2, false, false)}, ""},
        {"no adapter", {}, ""},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(MacTextFromAdapters(c.adapters), c.expected) << c.name;
    }
}

TEST(HostIdentityTest, MacTextLogsEachOperationalAdapterSeen)
{
    ovtest::CLogCapture log;
    MacTextFromAdapters(
        {Adapter(2, true, false), Adapter(7, false, true), Adapter(1, true, true), Adapter(9, true, true)});
    EXPECT_TRUE(log.Contains("[OVI]Adapter Addr: 0A1B2C3D4E02, type = 1, status = 5")) << log.All();
    EXPECT_TRUE(log.Contains("[OVI]Adapter Addr: 0A1B2C3D4E01, type = 6, status = 5")) << log.All();
    EXPECT_FALSE(log.Contains("0A1B2C3D4E07")) << "not operational";
    EXPECT_FALSE(log.Contains("0A1B2C3D4E09")) << "after the first Ethernet adapter nothing is looked at";
}

TEST(HostIdentityTest, LocalIpIsTheGreatestDottedTextAsCharacters)
{
    struct SCase {
        std::vector<std::string> addresses;
        const char* expected;
    };
    const std::vector<SCase> cases = {
        {{"10.0.0.5", "192.168.1.10"}, "192.168.1.10"},
        {{"192.168.1.10", "9.1.2.3"}, "9.1.2.3"},
        {{"172.16.0.1", "172.16.0.10", "172.16.0.2"}, "172.16.0.2"},
        {{"127.0.0.1"}, "127.0.0.1"},
        {{}, ""},
        {{"123.123.123.123.123.9"}, "123.123.123.123.123"},  // cut to 19 characters
    };
    ovtest::CLogCapture log;
    for (const SCase& c : cases) {
        EXPECT_EQ(LocalIpFromAddresses(c.addresses), c.expected);
    }
    EXPECT_TRUE(log.Contains("[OVI]NO2 IP Address : 192.168.1.10")) << log.All();
}

TEST(HostIdentityTest, TheRealSystemGivesWellFormedTexts)
{
    const std::string mac = FindMacText();
    EXPECT_TRUE(mac.empty() || IsMacText(mac)) << mac;
    const std::string ip = FindLocalIp();
    EXPECT_LE(ip.size(), kMaxLocalIpText);
    EXPECT_TRUE(ip.empty() || ovplat::ParseDottedIPv4(ip).has_value()) << ip;
    EXPECT_FALSE(ovplat::HostName().empty());
}

TEST(HostIdentityTest, ChecksumIsRfc1071)
{
    // The example of RFC 1071, section 3: the words sum to ddf2, whose
    // complement is the checksum.
    const uint8_t example[] = {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
    EXPECT_EQ(InternetChecksum(example, sizeof(example)), 0x220D);
    const uint8_t odd[] = {0x01};  // an odd byte counts as the high half of a word
    EXPECT_EQ(InternetChecksum(odd, 1), 0xFEFF);
}

TEST(HostIdentityTest, EchoRequestLayout)
{
    const EchoRequest r = MakeEchoRequest(0x0102, 0x0A0B0C0D);
    EXPECT_EQ(r[0], 8);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(r[4], 0);
    EXPECT_EQ(r[5], 0) << "identifier 0";
    EXPECT_EQ(r[6], 0x02) << "sequence little-endian";
    EXPECT_EQ(r[7], 0x01);
    EXPECT_EQ(r[8], 0x0D) << "time little-endian";
    EXPECT_EQ(r[11], 0x0A);
    EXPECT_EQ(InternetChecksum(r.data(), r.size()), 0) << "a packet with its checksum sums to zero";
}

bool RawSocketsAllowed()
{
    ovplat::CIcmpSocket probe;
    return probe.Open();
}

TEST(PingTest, LoopbackAnswers)
{
    if (!RawSocketsAllowed()) {
        GTEST_SKIP() << "this process may not open a raw socket";
    }
    EXPECT_TRUE(Ping("127.0.0.1", 3));
    EXPECT_EQ(PingHost("127.0.0.1"), 0);
}

TEST(PingTest, ANameIsResolvedBeforeThePing)
{
    if (!RawSocketsAllowed()) {
        GTEST_SKIP() << "this process may not open a raw socket";
    }
    const std::string why = ovtest::WhyLocalhostIsNoIPv4Name();
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    EXPECT_EQ(PingHost("localhost"), 0);
}

TEST(PingTest, WithoutTheRightToARawSocketPingFails)
{
    if (::geteuid() == 0) {
        // Give the right away in a child: root becomes nobody there.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                ::_exit(2);
            }
            ::_exit(RawSocketsAllowed() ? 3 : (Ping("127.0.0.1", 3) ? 1 : 0));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 3) {
            GTEST_SKIP() << "even an unprivileged user may open raw sockets here";
        }
        EXPECT_EQ(WEXITSTATUS(status), 0);
        return;
    }
    if (RawSocketsAllowed()) {
        GTEST_SKIP() << "this process may open raw sockets";
    }
    EXPECT_FALSE(Ping("127.0.0.1", 3));
}

TEST(PingTest, BadTargets)
{
    EXPECT_FALSE(Ping("not an address", 3));
    EXPECT_FALSE(Ping("127.0.0.1", 0)) << "no try, no answer";
    EXPECT_EQ(PingHost(""), -24);
}

}  // namespace
}  // namespace ov::transport
