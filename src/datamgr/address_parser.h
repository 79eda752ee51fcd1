// Parsing of the address texts that the application registers:
//
//   scheme://host:port
//   scheme://host:port/proxyhost:proxyport
//   scheme://host:port/user:password@proxyhost:proxyport
//
// The scheme names the proxy kind ("socks4", "socks5", "http", exactly in
// lower case); any other scheme means a direct connection. The proxy part
// is stored whatever the scheme. A malformed text is parsed as far as it
// goes (blank host, port 0) and never refused; texts are cut to the widths
// of the fields. Pure functions; any thread may call them.
#pragma once

#include "datamgr/internal_records.h"

namespace ov {

SOVFFrontAddressField ParseFrontAddress(const char* address);
// Whether the host and the proxy host of a front address fit the front
// record. One that does not is cut by ParseFrontAddress and would name
// another host, which would then be given the proxy password.
bool FrontAddressFits(const char* address);
SOVFNsAddressField ParseNsAddress(const char* address);

}  // namespace ov
