// Parsing of registered front and name-server addresses, and their tables.
#include <gtest/gtest.h>

#include <string>

#include "datamgr/address_parser.h"
#include "datamgr/data_mgr.h"
#include "foundation/text_util.h"

namespace ov {
namespace {

TEST(AddressParse, FrontCases)
{
    struct SCase {
        const char* text;
        const char* host;
        int port;
        int type;
        const char* proxyHost;
        int proxyPort;
        const char* user;
        const char* password;
    } cases[] = {
        {"tcp://10.0.0.1:7001", "10.0.0.1", 7001, FrontProxy::None, "", 0, "", ""},
        {"socks4://10.0.0.1:7001/10.0.0.9:1080", "10.0.0.1", 7001, FrontProxy::Socks4, "10.0.0.9", 1080, "", ""},
        {"socks5://h:1/p:2", "h", 1, FrontProxy::Socks5, "p", 2, "", ""},
        {"socks5://h:1/u:pw@p:2", "h", 1, FrontProxy::Socks5User, "p", 2, "u", "pw"},
        {"http://h:1/p:2", "h", 1, FrontProxy::Http, "p", 2, "", ""},
        {"http://h:1/u:pw@p:2", "h", 1, FrontProxy::HttpUser, "p", 2, "u", "pw"},
        // Only the three lower-case schemes name a proxy; the part is kept anyway.
        {"tcp://h:1/u:pw@p:2", "h", 1, FrontProxy::None, "p", 2, "u", "pw"},
        {"SOCKS5://h:1/p:2", "h", 1, FrontProxy::None, "p", 2, "", ""},
        // Malformed: no "//" gives a blank host, a port that is no number 0.
        {"tcp:h:1", " ", 1, FrontProxy::None, "", 0, "", ""},
        {"tcp://h:port", "h", 0, FrontProxy::None, "", 0, "", ""},
        {"", " ", 0, FrontProxy::None, "", 0, "", ""},
        // Hosts, users and passwords are cut to their fields.
        {"tcp://abcdefghijklmnopqrst:5", "abcdefghijklmno", 5, FrontProxy::None, "", 0, "", ""},
        {"socks5://h:1/abcdefghijklmnopqrst:0123456789012345678901234567890123456789XYZ@p:2", "h", 1,
         FrontProxy::Socks5User, "p", 2, "abcdefghijklmno", "0123456789012345678901234567890123456789"},
    };
    for (const auto& c : cases) {
        SOVFFrontAddressField r = ParseFrontAddress(c.text);
        EXPECT_STREQ(r.Address, c.text);
        EXPECT_STREQ(r.Host, c.host) << c.text;
        EXPECT_EQ(r.Port, c.port) << c.text;
        EXPECT_EQ(r.ProxyType, c.type) << c.text;
        EXPECT_STREQ(r.ProxyHost, c.proxyHost) << c.text;
        EXPECT_EQ(r.ProxyPort, c.proxyPort) << c.text;
        EXPECT_STREQ(r.ProxyUser, c.user) << c.text;
        EXPECT_STREQ(r.ProxyPassword, c.password) << c.text;
    }
}

TEST(AddressParse, NameServerCases)
{
    struct SCase {
        const char* text;
        const char* host;
        int port;
        int type;
        const char* proxyHost;
        int proxyPort;
        const char* user;
    } cases[] = {
        {"tcp://10.0.0.1:7001", "10.0.0.1", 7001, NsProxy::None, "", 0, ""},
        {"socks4://h:1/p:2", "h", 1, NsProxy::Socks4, "p", 2, ""},
        {"socks5://h:1/p:2", "h", 1, NsProxy::Socks5, "p", 2, ""},
        {"socks5://h:1/u:pw@p:2", "h", 1, NsProxy::Socks5, "p", 2, "u"},  // no separate scale for a user
        {"http://h:1/u:pw@p:2", "h", 1, NsProxy::Http, "p", 2, "u"},
        {"tcp://abcdefghijklmnopqrst:5", "abcdefghijklmnopqrst", 5, NsProxy::None, "", 0, ""},
    };
    for (const auto& c : cases) {
        SOVFNsAddressField r = ParseNsAddress(c.text);
        EXPECT_STREQ(r.Address, c.text);
        EXPECT_EQ(r.Hosts.Count, 1) << c.text;
        EXPECT_STREQ(r.Hosts.Entry[0].Host, c.host) << c.text;
        EXPECT_EQ(r.Hosts.Entry[0].Port, c.port) << c.text;
        EXPECT_EQ(r.Proxy.Type, c.type) << c.text;
        EXPECT_STREQ(r.Proxy.Host, c.proxyHost) << c.text;
        EXPECT_EQ(r.Proxy.Port, c.proxyPort) << c.text;
        EXPECT_STREQ(r.Proxy.User, c.user) << c.text;
        EXPECT_EQ(r.Hosts.Entry[1].Host[0], '\0');
    }
}

TEST(AddressParse, LongTextIsKeptToHundredCharacters)
{
    std::string text = "tcp://h:1/" + std::string(120, 'x') + ":2";
    SOVFFrontAddressField r = ParseFrontAddress(text.c_str());
    EXPECT_EQ(std::string(r.Address), text.substr(0, 100));
    EXPECT_STREQ(r.Host, "h");
    EXPECT_EQ(r.ProxyPort, 2) << "the whole text is parsed";
}

TEST(AddressRegister, SameTextOverwritesInPlaceOtherTextAdds)
{
    SApiInstanceInfo info{};
    SInstanceCallbacks callbacks;
    CTraderDataMgr dm(SDataMgrContext{&info, &callbacks, nullptr, ""});
    dm.RegisterFront("tcp://a:1");
    dm.RegisterFront("tcp://b:2");
    dm.RegisterFront("tcp://a:1");
    dm.RegisterFront("tcp://a:01");  // the same host, but another text
    std::vector<std::string> order;
    dm.FrontTable().ForEach([&](const SOVFFrontAddressField& f) { order.push_back(f.Address); });
    EXPECT_EQ(order, (std::vector<std::string>{"tcp://a:1", "tcp://b:2", "tcp://a:01"}));

    dm.RegisterNameServer("tcp://n:1");
    dm.RegisterNameServer("tcp://n:1");
    EXPECT_EQ(dm.NsTable().Size(), 1u);
}

TEST(AddressRegister, PortalUserInfoIsCopied)
{
    SApiInstanceInfo info{};
    SInstanceCallbacks callbacks;
    CTraderDataMgr dm(SDataMgrContext{&info, &callbacks, nullptr, ""});
    OrvantisAPI::COVPortalUserInfoField user{};
    SetText(user.BrokerID, "0001");
    SetText(user.UserID, "u1");
    user.LoginMode = '2';
    dm.RegisterPortalUserInfo(&user);
    SetText(user.UserID, "changed");  // the caller's record is not kept
    dm.RegisterPortalUserInfo(nullptr);

    auto stored = dm.PortalUserInfo();
    EXPECT_STREQ(stored.BrokerID, "0001");
    EXPECT_STREQ(stored.UserID, "u1");
    EXPECT_EQ(stored.LoginMode, '2');
}

}  // namespace
}  // namespace ov
