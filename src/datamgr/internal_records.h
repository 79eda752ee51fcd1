// The data manager's own records: what its tables hold besides the interface
// records, the keys of the trade-flow table and of the combination-position
// map, the login information and the exchange times.
//
// Plain records: a producer starts from an all-zero value ({}), and every
// text field is written cut to its width with a NUL. The name-server proxy
// and host list are handed to the portal library by value, so their layout
// is fixed (packed, little-endian) and pinned below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "OVTradeAPI.h"
#include "protocol/msg_field.h"

namespace ov {

// A registered front address, parsed (see address_parser.h).
struct SOVFFrontAddressField {
    char Host[16];
    int32_t Port;
    int32_t ProxyType;  // EFrontProxy
    char ProxyHost[16];
    int32_t ProxyPort;
    char ProxyUser[16];
    char ProxyPassword[41];
    char Address[101];  // the text as registered: the front table's key
};

// The front's proxy scale, as the transport's front test reads it.
namespace FrontProxy {
enum : int32_t { None = 0, Socks4 = 1, Socks5 = 2, Socks5User = 3, Http = 4, HttpUser = 5 };
}

// The portal library's proxy scale.
namespace NsProxy {
enum : int32_t { None = 0, Socks4 = 1, Socks5 = 2, Http = 3 };
}

#pragma pack(push, 1)
struct SOVFNsProxyField {
    char User[128];
    char Password[64];
    char Host[32];
    int32_t Port;
    int32_t Type;  // NsProxy
};

struct SOVFNsHostEntry {
    char Host[32];
    int32_t Port;
};

struct SOVFNsHostList {
    int32_t Count;  // entries in use
    SOVFNsHostEntry Entry[16];
};
#pragma pack(pop)

static_assert(sizeof(SOVFNsProxyField) == 232);
static_assert(offsetof(SOVFNsProxyField, Password) == 128);
static_assert(offsetof(SOVFNsProxyField, Host) == 192);
static_assert(offsetof(SOVFNsProxyField, Port) == 224);
static_assert(offsetof(SOVFNsProxyField, Type) == 228);
static_assert(sizeof(SOVFNsHostEntry) == 36);
static_assert(sizeof(SOVFNsHostList) == 580);
static_assert(offsetof(SOVFNsHostList, Entry) == 4);

// A registered name server, parsed: one host in the list.
struct SOVFNsAddressField {
    SOVFNsProxyField Proxy;
    SOVFNsHostList Hosts;
    char Address[101];  // the text as registered: the name-server table's key
};

// An exchange as the gateway describes it.
struct SOVFExchangeInfoField {
    OrvantisAPI::CQarelFtdcExchangeField Exchange;  // as reported to the application
    char ExchangeCode[9];                           // the gateway's code: the table key
    char ExchangeAbbr[61];                          // "sfe", "dce", ...
    char ExchangeNo[21];                            // the gateway's 20-character exchange number
};

// An instrument with the gateway's code of its exchange.
struct SOVFInstrInfoField {
    OrvantisAPI::CQarelFtdcInstrumentField Instrument;
    char ExchangeCode[9];
};

// Key of the trade-flow table: exchange code, trade or match number, and the
// push code of the message (a trade and a match order of the same number are
// two records). Numbers are compared as texts without their blanks and
// leading zeros, so " 12", "12" and "012" are one trade while "A1" and "B1",
// or two numbers too long for any integer, stay apart.
struct STradeFlowKey {
    char ExchangeCode[9];
    char TradeID[21];
    int32_t PushCode;
};

bool operator<(const STradeFlowKey& a, const STradeFlowKey& b);

// One trade or match-order push kept for the replay after a login.
struct SOVFTradeFlowField {
    STradeFlowKey Key;
    SOVFMsgField Msg;
};

// Key of the combination-position map. Only the position number orders and
// identifies an entry; the strategy code rides along to name it.
struct SCombPositionKey {
    char CombPositionID[21];
    char StrategyCode[4];
};

inline bool operator<(const SCombPositionKey& a, const SCombPositionKey& b)
{
    return std::strncmp(a.CombPositionID, b.CombPositionID, sizeof a.CombPositionID) < 0;
}

// What a login was made with. LoginKey ("broker|product|user|password")
// fills fields 4 to 7 of every command line.
struct SLoginInfo {
    char BrokerID[11];
    char ProductInfo[33];  // "other#" and the application's product text
    char UserID[13];
    char Password[41];
    char SecondPassword[41];  // never filled; sent empty by some option requests
    char LoginKey[129];
};

// The trading day and the exchange times of the last login, "HH:MM:SS"
// texts (the trading day "YYYYMMDD").
struct STradingTimes {
    char TradingDay[9];
    char LoginTime[9];
    char ShfeTime[9];
    char DceTime[9];
    char CzceTime[9];
    char CffexTime[9];
    char IneTime[9];
};

}  // namespace ov
