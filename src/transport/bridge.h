// The bridge: the only door through which the rest of the library uses the
// transport. Each function wraps one transport call and adds the library's
// own rules: the customer-number check, the host's MAC text in field 1 of
// every command line, the connection settings of the installation
// (OVInterM.ini: field prefix, client identifiers, per-broker initial keys),
// a line in the API log for every call, and texts for every code.
//
// Results are 0 or a negative code: the transport's (transport_errors.h) or
// the bridge's own, -3001 .. -3008, whose texts begin with "[OVF]".
// Any thread may call the bridge; it holds no lock of its own beyond the
// per-connection customer numbers.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "foundation/manual_event.h"
#include "transport/transport_types.h"

namespace ov::transport {

namespace BridgeErr {
enum : int {
    CustomerMismatch = -3001,
    NoBrokerKey = -3008,
};
}

// Sets the transport up with the library's settings (124-byte record, 15 s
// default time-out, heartbeats 5/3/3, push queue 1,024, answer queues 64,
// 512 connections, log lines through the API log). The installation's
// settings file is read from iniPath, or from beside the host program when
// iniPath is NULL.
int TransportInitSystem(int logLevel, StateCallback onStateChange, const char* iniPath = nullptr);
int TransportCleanUp();

// Connects, shakes hands and logs in with the login command. The answer
// goes into answer (answerSize bytes). The handshakes go under the broker's
// key, handed over with the open itself: a TransportClose on another thread
// meanwhile ends the open rather than leave it a cleared key. A set
// exitEvent stops the open before anything more of it reaches the network.
int TransportOpen(int connection, const char* brokerId, const char* host, uint32_t port, uint32_t proxyWord,
                  const char* proxyHost, uint32_t proxyPort, const char* proxyUser, const char* proxyPassword,
                  const char* loginCmd, char* answer, size_t answerSize, const CManualEvent* exitEvent = nullptr);
// Sends a request line and waits for its answer (logged both ways).
int TransportSendToServer(int connection, const char* request, char* answer, size_t answerSize);
int TransportSendRequest(int connection, const char* request, char* answer, size_t answerSize);
// Polls the push data; -2 (nothing came within timeoutMs) is not logged.
int TransportReceivePushData(int* connection, char* buffer, size_t bufferSize, int* length,
                             const CManualEvent* exitEvent, int timeoutMs);
// A push item taken by TransportReceivePushItems; `data` is the caller's
// buffer of the call's bufferSize bytes.
struct SPushItem {
    char* data = nullptr;
    int connection = 0;
    int length = 0;
};
// As TransportReceivePushData for items[0], then, without waiting, for the
// items already queued behind it, up to `capacity`. The lines of all of them
// are logged together (each as TransportReceivePushData logs it) before the
// call returns. Returns the code of the first receive; *count is the number
// of items taken.
int TransportReceivePushItems(SPushItem* items, size_t capacity, size_t bufferSize, size_t* count,
                              const CManualEvent* exitEvent, int timeoutMs);
int TransportClose(int connection);
int TransportStartConnect(int connection);
int TransportStopConnect(int connection);
// A set exitEvent stops the test before its next connect.
int TransportTestServer(int connection, const char* host, uint32_t port, uint32_t proxyType, const char* proxyHost,
                        uint32_t proxyPort, const char* proxyUser, const char* proxyPassword, int timeoutMs,
                        const CManualEvent* exitEvent = nullptr);
int TransportGetStatus(int connection);
// How many times the connection has left the logged-in state (a drop, a
// reconnection, a close) since the process began; two readings that differ
// tell a caller that the connection was lost in between. 0 for a connection
// number out of range.
uint32_t TransportLossCount(int connection);
// How soon after its request an answer of the connection is due (the time
// within which a quarter of its recent answers came; zero before the
// first), so that the threads that finish an answer park until then and
// watch from there; nothing for a connection that does not exist.
std::optional<std::chrono::steady_clock::duration> TransportAnswerDueIn(int connection);

// The text of a code (the bridge's own or the transport's) into buffer, at
// most size - 1 characters and a NUL; returns the code.
int TransportErrorText(int code, char* buffer, size_t size);
int TransportGetErrorMsg(int code, char* buffer, size_t size);

}  // namespace ov::transport
