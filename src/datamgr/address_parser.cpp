// Address texts into front and name-server records. Both records are parsed
// by the same steps; they differ in field widths and in the proxy scale.
#include "datamgr/address_parser.h"

#include <cstring>
#include <string_view>

#include "foundation/slist.h"
#include "foundation/text_util.h"
#include "protocol/row_reader.h"

namespace ov {
namespace {

// The parts of an address text, as split (missing and empty parts are one
// blank, as CSList gives them).
struct SAddressParts {
    std::string scheme;
    std::string host;
    int port = 0;
    std::string proxyHost;
    int proxyPort = 0;
    std::string proxyUser;
    std::string proxyPassword;
};

SAddressParts Split(const char* address)
{
    SAddressParts parts;
    CSList a;
    a.Parse(address, ':');
    parts.scheme = a.GetAt(0);

    CSList b;
    b.Parse(a.GetAt(1), '/');  // "//host": the host follows the two slashes
    parts.host = b.GetAt(2);

    b.Parse(a.GetAt(2), '/');  // "port" or "port/proxy..."
    parts.port = ToInt(b.GetAt(0));

    if (a.GetCount() == 4) {  // .../proxyhost:proxyport
        parts.proxyHost = b.GetAt(1);
        parts.proxyPort = ToInt(a.GetAt(3));
    } else if (a.GetCount() == 5) {  // .../user:password@proxyhost:proxyport
        parts.proxyUser = b.GetAt(1);
        CSList c;
        c.Parse(a.GetAt(3), '@');
        parts.proxyPassword = c.GetAt(0);
        parts.proxyHost = c.GetAt(1);
        parts.proxyPort = ToInt(a.GetAt(4));
    }
    return parts;
}

}  // namespace

SOVFFrontAddressField ParseFrontAddress(const char* address)
{
    SOVFFrontAddressField r{};
    std::string_view text = address != nullptr ? address : "";
    SetText(r.Address, text);
    SAddressParts p = Split(address != nullptr ? address : "");
    SetText(r.Host, p.host);
    r.Port = p.port;
    SetText(r.ProxyHost, p.proxyHost);
    r.ProxyPort = p.proxyPort;
    SetText(r.ProxyUser, p.proxyUser);
    SetText(r.ProxyPassword, p.proxyPassword);
    // The transport must know whether the SOCKS5 or HTTP proxy asks for a user.
    bool withUser = !p.proxyUser.empty();
    if (p.scheme == "socks4") {
        r.ProxyType = FrontProxy::Socks4;
    } else if (p.scheme == "socks5") {
        r.ProxyType = withUser ? FrontProxy::Socks5User : FrontProxy::Socks5;
    } else if (p.scheme == "http") {
        r.ProxyType = withUser ? FrontProxy::HttpUser : FrontProxy::Http;
    } else {
        r.ProxyType = FrontProxy::None;
    }
    return r;
}

bool FrontAddressFits(const char* address)
{
    const SAddressParts p = Split(address != nullptr ? address : "");
    return p.host.size() < sizeof(SOVFFrontAddressField::Host) &&
           p.proxyHost.size() < sizeof(SOVFFrontAddressField::ProxyHost);
}

SOVFNsAddressField ParseNsAddress(const char* address)
{
    SOVFNsAddressField r{};
    std::string_view text = address != nullptr ? address : "";
    SetText(r.Address, text);
    SAddressParts p = Split(address != nullptr ? address : "");
    SetText(r.Proxy.User, p.proxyUser);
    SetText(r.Proxy.Password, p.proxyPassword);
    SetText(r.Proxy.Host, p.proxyHost);
    r.Proxy.Port = p.proxyPort;
    if (p.scheme == "socks4") {
        r.Proxy.Type = NsProxy::Socks4;
    } else if (p.scheme == "socks5") {
        r.Proxy.Type = NsProxy::Socks5;
    } else if (p.scheme == "http") {
        r.Proxy.Type = NsProxy::Http;
    } else {
        r.Proxy.Type = NsProxy::None;
    }
    r.Hosts.Count = 1;
    SetText(r.Hosts.Entry[0].Host, p.host);
    r.Hosts.Entry[0].Port = p.port;
    return r;
}

}  // namespace ov
