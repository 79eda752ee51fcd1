// The records that the transport library's interface takes: the
// initialisation record and the server block of a connection.
#pragma once

#include <cstdint>

namespace ov::transport {

// Called on every change of a connection's state (1..6), under the
// connection's state lock: it must not call back into that connection.
using StateCallback = void (*)(int connection, int oldState, int newState);
// Receives push data when the push thread delivers it actively.
using PushDataCallback = void (*)(int connection, const char* data, int length);
using TextCallback = void (*)(const char* text);
using ExtraCallback = void (*)();

struct SOVIInitParam {
    uint32_t nSize;        // bytes of the record the caller filled: 100..724
    char szIdentity1[30];  // sent in the handshake
    char szIdentity2[30];
    int nLogLevel;          // lines up to this level reach pOnLog
    uint32_t nTimeOut;      // default time-out in ms (callers pass -2 for it)
    int nHeartIdleTicks;    // silent seconds before a heartbeat is sent
    int nHeartAnswerTicks;  // seconds within which traffic must follow; 0: no heartbeats
    int nHeartMaxMissed;    // heartbeats without answer before the drop
    int nPushOn;            // 1: push lines are queued; 0: dropped
    int nPushQueueSize;
    int nAnswerQueueSize;
    int nPopOne;
    StateCallback pOnStateChange;
    PushDataCallback pOnReadPushData;
    TextCallback pOnLog;
    ExtraCallback pOnExtra;
    int nReserved;
    int nConnCount;  // connection objects 0..nConnCount-1, at most 512
};

// The size that callers state for a complete record.
inline constexpr uint32_t kInitParamSize = 124;

struct SOVIServerEntry {
    char szHost[20];  // host name or dotted IPv4 address; empty: no server
    uint32_t nPort;
};

namespace Proxy {
enum : uint32_t { None = 0, Socks4 = 1, Socks5 = 2, Socks5Auth = 3, Http = 4, HttpAuth = 5 };
}

struct SOVIServerParam {
    uint32_t nCurServer;  // the server tried first (mod 3)
    SOVIServerEntry Servers[3];
    uint32_t nProxyType;  // Proxy::...
    char szProxyHost[20];
    uint32_t nProxyPort;
    char szProxyUser[100];
    char szProxyPassword[100];
};

// High 16 bits of the protocol word given to Open.
namespace Option {
enum : uint32_t { NoReconnect = 0x10000, NoDelay = 0x20000, TimedConnect = 0x40000 };
}

// Connection states.
namespace ConnState {
enum : int { Idle = 1, Started = 2, Connected = 3, Handshaken = 4, LoggedIn = 5, Reconnecting = 6 };
}

inline constexpr int kMaxConnections = 512;
inline constexpr int kDefaultTimeOut = -2;  // "use nTimeOut"

}  // namespace ov::transport
