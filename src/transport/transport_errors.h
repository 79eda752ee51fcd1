// The transport library's result codes and their texts (GBK). Every code has
// a text; an unknown code reads as the text of -1.
#pragma once

#include <cstddef>

namespace ov::transport {

namespace Err {
enum : int {
    Ok = 0,
    Failed = -1,
    TimedOut = -2,
    NoConnect = -3,
    SendFailed = -4,
    ReceiveFailed = -5,
    NoResult = -6,
    HandshakeFailed = -11,
    LoginFailed = -12,
    BadArgument = -14,
    AlreadyInitialised = -15,
    InitFailed = -16,
    NotInitialised = -17,
    StartFailed = -18,
    StopFailed = -19,
    NotLoggedIn = -20,
    AlreadyStarted = -21,
    PushCallbackSet = -22,
    NoSocket = -23,
    NoSuchHost = -24,
    Socks4NoNames = -25,
    SocksUnreachable = -26,
    SocksSendFailed = -27,
    SocksNoReply = -28,
    SocksAuthFailed = -29,
    Refused = -30,
    ConnectTimedOut = -31,
    NoRoute = -32,
    HttpUnreachable = -33,
    HttpSendFailed = -34,
    HttpNoReply = -35,
    HttpAuthFailed = -36,
    BadConnection = -100,
    Exit1 = -1000,
    Exit2 = -1001,
};
}  // namespace Err

// The text of a transport code; never NULL.
const char* ErrorText(int code);

// OVI_GetErrorMsg: copies the text (at most size - 1 bytes and a NUL) and
// returns the code.
int CopyErrorText(int code, char* buffer, size_t size);

}  // namespace ov::transport
