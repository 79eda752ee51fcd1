#include "transport/bridge.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/api_log.h"
#include "foundation/gbk.h"
#include "foundation/init_order.h"
#include "foundation/slist.h"
#include "foundation/text_util.h"
#include "platform/module.h"
#include "transport/gateway_settings.h"
#include "transport/transport_api.h"
#include "transport/transport_errors.h"

namespace ov::transport {
namespace {

constexpr size_t kLineSize = 8192;
constexpr int kLevel = 1;

// "[connection]text" built into `line` (CAPILog::kMaxLine bytes) without a
// formatting pass; returns its length.
size_t BuildConnectionLine(int connection, const char* text, char* line)
{
    line[0] = '[';
    char* at = std::to_chars(line + 1, line + 16, connection).ptr;
    *at++ = ']';
    const size_t used = static_cast<size_t>(at - line);
    const size_t n = text != nullptr ? strnlen(text, CAPILog::kMaxLine - used) : 0;
    if (n > 0) {
        std::memcpy(at, text, n);
    }
    return used + n;
}

// The line of a request, answer or push in the API log.
void LogConnectionLine(int connection, const char* text)
{
    if (!g_ApiLog.IsOpen() || !g_ApiLog.IsLevelOn(kLevel)) {
        return;
    }
    char line[CAPILog::kMaxLine];
    g_ApiLog.LogText(kLevel, {line, BuildConnectionLine(connection, text, line)});
}

struct SBridgeState {
    std::mutex mutex;
    std::array<std::string, kMaxConnections> customerNo;  // field 6 of each connection's last login
    SGatewaySettings settings;
    // Counted on the transport's state callback, before the caller's one.
    std::array<std::atomic<uint32_t>, kMaxConnections> losses{};
    std::atomic<StateCallback> onStateChange{nullptr};
    // The room in which a batch of push lines is built for the API log,
    // kept so that a batch allocates nothing once the largest has been seen
    // (one thread polls, so the lock is not contended).
    std::mutex pushLinesLock;
    std::vector<char> pushLines;
    std::vector<std::string_view> pushLineViews;
};

SBridgeState& State()
{
    static SBridgeState* state = new SBridgeState;  // outlives every thread that may still log
    return *state;
}

// Frees the state when the library unloads, after the registry, the
// transport and the API log have gone and with them every thread that
// logs; a pinned library (Windows) leaves it to the process's end, as its
// threads may have been ended holding its lock.
struct SBridgeStateOwner {
    SBridgeStateOwner() = default;
    SBridgeStateOwner(const SBridgeStateOwner&) = delete;
    SBridgeStateOwner& operator=(const SBridgeStateOwner&) = delete;
    ~SBridgeStateOwner()
    {
        if (!ovplat::ThisModulePinned()) {
            delete &State();
        }
    }
};
SBridgeStateOwner g_bridgeStateOwner OV_LAST_GLOBAL;

struct SBridgeText {
    int code;
    const char* text;
};

const SBridgeText kBridgeTexts[] = {
    {-3001, OV_GBK("[OVF]客户号校验失败.")},   {-3002, OV_GBK("[OVF]行情标志无效.")},
    {-3003, OV_GBK("[OVF]订阅行情失败.")},     {-3004, OV_GBK("[OVF]注销行情失败.")},
    {-3005, OV_GBK("[OVF]订阅行情个数超限.")}, {-3006, OV_GBK("[OVF]非法的功能号.")},
    {-3007, OV_GBK("[OVF]超出流控.")},         {-3008, "[OVF]OVInterM.ini has no key for this broker."},
};

std::string CodeText(int code)
{
    char text[1024];
    TransportErrorText(code, text, sizeof(text));
    return text;
}

bool ValidConnection(int connection)
{
    return connection >= 0 && connection < kMaxConnections;
}

// Parses a command line, puts the MAC text into field 1 and joins it again
// without trim (empty fields become one blank).
std::string WithMac(CSList& fields)
{
    fields.SetAt(1, OVI_HostMacText());
    char out[kLineSize];
    fields.GetBuff(out, sizeof out, false);
    return out;
}

// The answer of a certificate login carries a re-login token in field 39;
// the log shows it masked.
std::string MaskToken(const char* answer)
{
    CSList fields;
    fields.Parse(answer, '|');
    if (fields.GetCount() > 39) {
        fields.SetAt(39, "********");
    }
    char out[kLineSize];
    fields.GetBuff(out, sizeof out, false);
    return out;
}

void CopyText(const char* text, char* buffer, size_t size, size_t limit)
{
    const size_t n = std::min(std::strlen(text), std::min(limit, size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

void OnStateChange(int connection, int oldState, int newState)
{
    SBridgeState& state = State();
    if (ValidConnection(connection) && oldState == ConnState::LoggedIn && newState != ConnState::LoggedIn) {
        state.losses[static_cast<size_t>(connection)].fetch_add(1);
    }
    if (const StateCallback next = state.onStateChange.load()) {
        next(connection, oldState, newState);
    }
}

}  // namespace

int TransportErrorText(int code, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0) {
        return code;
    }
    for (const auto& row : kBridgeTexts) {
        if (row.code == code) {
            CopyText(row.text, buffer, size, size - 1);
            return code;
        }
    }
    return OVI_GetErrorMsg_B2C(code, buffer, size);
}

int TransportGetErrorMsg(int code, char* buffer, size_t size)
{
    return TransportErrorText(code, buffer, size);
}

int TransportInitSystem(int logLevel, StateCallback onStateChange, const char* iniPath)
{
    SBridgeState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.settings = LoadGatewaySettings(iniPath != nullptr ? iniPath : DefaultIniPath());
        OVI_SetClientIds_B2C(state.settings.clientId1, state.settings.clientId2);
    }
    SOVIInitParam p{};
    p.nSize = kInitParamSize;
    p.nLogLevel = logLevel;
    p.nTimeOut = 15000;
    p.nHeartIdleTicks = 5;
    p.nHeartAnswerTicks = 3;
    p.nHeartMaxMissed = 3;
    p.nPushOn = 1;
    p.nPushQueueSize = 1024;
    p.nAnswerQueueSize = 64;
    p.nPopOne = 1;
    state.onStateChange.store(onStateChange);
    p.pOnStateChange = &OnStateChange;
    p.pOnReadPushData = nullptr;
    p.pOnLog = &ApiLogText;
    p.pOnExtra = nullptr;
    p.nReserved = 1;
    p.nConnCount = kMaxConnections;
    const int r = OVI_InitSystem_B2C(&p);
    if (r == 0) {
        g_ApiLog.Log(kLevel, "OVI_InitSystem_B2C success!\n");
    } else {
        g_ApiLog.Log(kLevel, "OVI_InitSystem_B2C error:%s\n", CodeText(r).c_str());
    }
    return r;
}

int TransportCleanUp()
{
    const int r = OVI_CleanUp_B2C();
    if (r == 0) {
        g_ApiLog.Log(kLevel, "OVI_CleanUp_B2C success!");
    } else {
        g_ApiLog.Log(kLevel, "OVI_CleanUp_B2C error:%s\n", CodeText(r).c_str());
    }
    return r;
}

int TransportOpen(int connection, const char* brokerId, const char* host, uint32_t port, uint32_t proxyWord,
                  const char* proxyHost, uint32_t proxyPort, const char* proxyUser, const char* proxyPassword,
                  const char* loginCmd, char* answer, size_t answerSize, const CManualEvent* exitEvent)
{
    if (!ValidConnection(connection) || loginCmd == nullptr || answer == nullptr || answerSize == 0) {
        return Err::BadArgument;
    }
    SBridgeState& state = State();
    std::string iniPath;
    std::string prefix;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        iniPath = state.settings.iniPath;
        prefix = state.settings.fieldPrefix;
    }
    const std::string broker = brokerId != nullptr ? brokerId : "";
    const auto key = LoadBrokerKey(iniPath, broker);
    if (!key) {
        g_ApiLog.Log(kLevel, "[%d]%s (%s, broker %s)", connection, kBridgeTexts[7].text, iniPath.c_str(),
                     broker.c_str());
        CopyText(kBridgeTexts[7].text, answer, answerSize, answerSize - 1);
        return BridgeErr::NoBrokerKey;
    }
    OVI_SetFieldPrefix_B2C(connection, prefix.c_str());
    OVI_SetInitKey_B2C(connection, key->data());  // the setting, for what reads it; the open takes its own copy

    CSList fields;
    fields.Parse(loginCmd, '|');
    {
        std::string customer = fields.GetAt(6);
        if (customer.size() > 29) {
            customer.resize(29);
        }
        std::lock_guard<std::mutex> lock(state.mutex);
        state.customerNo[static_cast<size_t>(connection)] = customer;
    }
    const bool certificate = fields.GetAt(11)[0] == '3';
    const std::string login = WithMac(fields);
    g_ApiLog.Log(kLevel, "[%d]%s", connection, login.c_str());

    SOVIServerParam servers{};
    for (auto& server : servers.Servers) {
        SetText(server.szHost, host != nullptr ? host : "");
        server.nPort = port;
    }
    servers.nProxyType = proxyWord & 0xFFFFu;
    SetText(servers.szProxyHost, proxyHost != nullptr ? proxyHost : "");
    servers.nProxyPort = proxyPort;
    SetText(servers.szProxyUser, proxyUser != nullptr ? proxyUser : "");
    SetText(servers.szProxyPassword, proxyPassword != nullptr ? proxyPassword : "");
    const uint32_t protocolWord = 1257u | ((proxyWord & 0xFFFF0000u) + Option::NoDelay);

    const int r = OVI_Open_B2C(connection, &servers, protocolWord, nullptr, 0, login.c_str(), answer, answerSize,
                               exitEvent, kDefaultTimeOut, key->data());
    if (r == 0) {
        g_ApiLog.Log(kLevel, "[%d]%s", connection, certificate ? MaskToken(answer).c_str() : answer);
        if (certificate) {
            CSList reply;
            reply.Parse(answer, '|');
            std::string token = reply.GetAt(39);
            if (token.size() > 79) {
                token.resize(79);
            }
            OVI_SetReloginToken_B2C(connection, token.c_str());
        }
        return 0;
    }
    const std::string text = CodeText(r);
    g_ApiLog.Log(kLevel, "Open error:%s\n", text.c_str());
    g_ApiLog.Log(kLevel, "[%d]OVI_Open_B2C error:%s\n", connection, text.c_str());
    return r;
}

int TransportSendRequest(int connection, const char* request, char* answer, size_t answerSize)
{
    if (!ValidConnection(connection) || request == nullptr) {
        return Err::BadArgument;
    }
    CSList fields;
    fields.Parse(request, '|');
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        const std::string& customer = State().customerNo[static_cast<size_t>(connection)];
        if (customer.empty() || customer != fields.GetAt(6)) {
            return BridgeErr::CustomerMismatch;
        }
    }
    const std::string line = WithMac(fields);
    return OVI_SendToServer_B2C(connection, std::atoi(fields.GetAt(3)), line.c_str(), answer, answerSize, nullptr,
                                kDefaultTimeOut);
}

int TransportSendToServer(int connection, const char* request, char* answer, size_t answerSize)
{
    LogConnectionLine(connection, request);
    const int r = TransportSendRequest(connection, request, answer, answerSize);
    if (r == 0) {
        LogConnectionLine(connection, answer);
    } else {
        g_ApiLog.Log(kLevel, "[%d]OVI_SendToServer_B2C error:%s\n", connection, CodeText(r).c_str());
    }
    return r;
}

int TransportReceivePushData(int* connection, char* buffer, size_t bufferSize, int* length,
                             const CManualEvent* exitEvent, int timeoutMs)
{
    SPushItem item;
    item.data = buffer;
    item.connection = connection != nullptr ? *connection : -1;
    size_t count = 0;
    const int r = TransportReceivePushItems(&item, 1, bufferSize, &count, exitEvent, timeoutMs);
    if (connection != nullptr) {
        *connection = item.connection;
    }
    if (length != nullptr) {
        *length = item.length;
    }
    return r;
}

int TransportReceivePushItems(SPushItem* items, size_t capacity, size_t bufferSize, size_t* count,
                              const CManualEvent* exitEvent, int timeoutMs)
{
    *count = 0;
    int first = Err::TimedOut;
    int failed = 0;
    int failedOn = -1;
    while (*count < capacity) {
        SPushItem& item = items[*count];
        // Only the first receive waits: the others take what is queued.
        const int r = OVI_ReceivePushData_B2C(&item.connection, item.data, bufferSize, &item.length,
                                              *count == 0 ? exitEvent : nullptr, *count == 0 ? timeoutMs : 0);
        if (*count == 0) {
            first = r;
        }
        if (r != 0) {
            if (r != Err::TimedOut) {
                failed = r;
                failedOn = item.connection;
            }
            break;
        }
        ++*count;
    }
    if (*count > 0 && g_ApiLog.IsOpen() && g_ApiLog.IsLevelOn(kLevel)) {
        // In the bridge's state, which outlives the polling thread even when
        // the process exits with it still running (a function's own static
        // would be destroyed first).
        SBridgeState& state = State();
        std::lock_guard<std::mutex> batch(state.pushLinesLock);
        std::vector<char>& built = state.pushLines;
        std::vector<std::string_view>& lines = state.pushLineViews;
        if (built.size() < *count * CAPILog::kMaxLine) {
            built.resize(*count * CAPILog::kMaxLine);
        }
        lines.clear();
        for (size_t i = 0; i < *count; ++i) {
            char* at = built.data() + i * CAPILog::kMaxLine;
            lines.emplace_back(at, BuildConnectionLine(items[i].connection, items[i].data, at));
        }
        g_ApiLog.LogTexts(kLevel, lines.data(), lines.size());
    }
    if (failed != 0) {
        g_ApiLog.Log(kLevel, "[%d]OVI_ReceivePushData_B2C error:%s\n", failedOn, CodeText(failed).c_str());
    }
    return first;
}

int TransportClose(int connection)
{
    const int r = OVI_Close_B2C(connection);
    if (r == 0) {
        g_ApiLog.Log(kLevel, "[%d]OVI_Close_B2C success\n", connection);
    } else {
        g_ApiLog.Log(kLevel, "[%d]OVI_Close_B2C error:%s\n", connection, CodeText(r).c_str());
    }
    const uint8_t zero[24] = {};
    OVI_SetInitKey_B2C(connection, zero);
    return r;
}

int TransportStartConnect(int connection)
{
    const int r = OVI_StartConnect_B2C(connection);
    if (r == 0) {
        g_ApiLog.Log(kLevel, "[%d]OVI_StartConnect_B2C success\n", connection);
    } else {
        g_ApiLog.Log(kLevel, "[%d]OVI_StartConnect_B2C error:%s\n", connection, CodeText(r).c_str());
    }
    return r;
}

int TransportStopConnect(int connection)
{
    const int r = OVI_StopConnect_B2C(connection);
    if (r == 0) {
        g_ApiLog.Log(kLevel, "[%d]OVI_StopConnect_B2C success\n", connection);
    } else {
        g_ApiLog.Log(kLevel, "[%d]OVI_StopConnect_B2C error:%s\n", connection, CodeText(r).c_str());
    }
    return r;
}

int TransportTestServer(int connection, const char* host, uint32_t port, uint32_t proxyType, const char* proxyHost,
                        uint32_t proxyPort, const char* proxyUser, const char* proxyPassword, int timeoutMs,
                        const CManualEvent* exitEvent)
{
    SOVIServerParam servers{};
    for (auto& server : servers.Servers) {
        SetText(server.szHost, host != nullptr ? host : "");
        server.nPort = port;
    }
    servers.nProxyType = proxyType & 0xFFFFu;
    SetText(servers.szProxyHost, proxyHost != nullptr ? proxyHost : "");
    servers.nProxyPort = proxyPort;
    SetText(servers.szProxyUser, proxyUser != nullptr ? proxyUser : "");
    SetText(servers.szProxyPassword, proxyPassword != nullptr ? proxyPassword : "");
    const int r = OVI_TestServer_B2C(connection, &servers, timeoutMs, exitEvent);
    if (r != 0) {
        g_ApiLog.Log(kLevel, "[%d]OVI_TestServer_B2C error:%s\n", connection, CodeText(r).c_str());
    }
    return r;
}

int TransportGetStatus(int connection)
{
    return OVI_GetStatus_B2C(connection);
}

uint32_t TransportLossCount(int connection)
{
    return ValidConnection(connection) ? State().losses[static_cast<size_t>(connection)].load() : 0;
}

std::optional<std::chrono::steady_clock::duration> TransportAnswerDueIn(int connection)
{
    return OVI_AnswerDueIn(connection);
}

}  // namespace ov::transport
