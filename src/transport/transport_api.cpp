#include "transport/transport_api.h"

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "foundation/gbk.h"
#include "foundation/init_order.h"
#include "platform/module.h"
#include "platform/socket.h"
#include "transport/ext_modules.h"
#include "transport/gateway_settings.h"
#include "transport/host_identity.h"
#include "transport/push_thread.h"
#include "transport/spx_socket.h"
#include "transport/transport_context.h"
#include "transport/transport_errors.h"
#include "transport/transport_log.h"

namespace ov::transport {
namespace {

struct STransport {
    STransportContext context;
    std::array<std::unique_ptr<CSpxSocket>, kMaxConnections> connections;
    std::unique_ptr<CPushThread> pushThread;
    CExtDllManager modules;
};

// Built by InitSystem, taken down by CleanUp; neither overlaps other calls.
// At the exit of a process whose library is pinned (Windows), an instance
// that was never released leaves its connections to the process's end:
// their receive threads are gone and cannot be joined.
struct STransportSlot {
    std::unique_ptr<STransport> transport;
    STransportSlot() = default;
    STransportSlot(const STransportSlot&) = delete;
    STransportSlot& operator=(const STransportSlot&) = delete;
    ~STransportSlot()
    {
        if (ovplat::ThisModulePinned()) {
            (void)transport.release();
        }
    }
    STransport* get() const { return transport.get(); }
    STransport* operator->() const { return transport.get(); }
    STransport& operator*() const { return *transport; }
    explicit operator bool() const { return transport != nullptr; }
    STransportSlot& operator=(std::unique_ptr<STransport> t)
    {
        transport = std::move(t);
        return *this;
    }
    void reset() { transport.reset(); }
};
STransportSlot g_transport OV_EARLY_GLOBAL;
// Initialisation and clean-up take it exclusively; every other call shares
// it, so the transport is never taken down under a call in progress (the
// library's receive thread polls the push queue all the time).
std::shared_mutex g_apiLock OV_EARLY_GLOBAL;
std::atomic<uint32_t> g_clientId1{0};
std::atomic<uint32_t> g_clientId2{0};
std::string g_macText OV_EARLY_GLOBAL;

CSpxSocket* Connection(int connection, int* error, int outOfRange = Err::BadConnection)
{
    STransport* t = g_transport.get();
    if (t == nullptr || connection < 0 || connection >= kMaxConnections || connection >= t->context.param.nConnCount) {
        *error = (t == nullptr && connection >= 0 && connection < kMaxConnections) ? Err::NotInitialised : outOfRange;
        return nullptr;
    }
    CSpxSocket* c = t->connections[static_cast<size_t>(connection)].get();
    if (c == nullptr) {
        *error = Err::NotInitialised;
    }
    return c;
}

int ExtPush(int connection, const char* data, int length)
{
    STransport* t = g_transport.get();
    if (t == nullptr || !t->context.pushQueue) {
        return Err::Failed;
    }
    std::string item;
    if (data != nullptr && length > 0) {
        item.assign(data, static_cast<size_t>(length));
    }
    item.push_back('\0');
    const auto index = static_cast<uint32_t>(connection);
    for (int b = 0; b < 4; ++b) {
        item.push_back(static_cast<char>((index >> (8 * b)) & 0xFF));
    }
    return t->context.pushQueue->Push(0, item.data(), static_cast<int>(item.size()), &t->context.stopping, nullptr,
                                      CCmdQueue::kWaitForever);
}

void ExtLog(const char* text)
{
    LogPrintf(0, "%s", text != nullptr ? text : "");
}

}  // namespace

int OVI_InitSystem_B2C(const SOVIInitParam* param)
{
    if (param == nullptr || param->nSize < 100 || param->nSize > 724 || param->nConnCount < 1 ||
        param->nConnCount > kMaxConnections) {
        return Err::BadArgument;
    }
    std::unique_lock<std::shared_mutex> exclusive(g_apiLock);
    if (g_transport) {
        return Err::AlreadyInitialised;
    }
    if (!ovplat::StartNetworking()) {
        return Err::InitFailed;
    }
    auto t = std::make_unique<STransport>();
    STransportContext& ctx = t->context;
    ctx.param = *param;
    ctx.param.szIdentity1[29] = '\0';
    ctx.param.szIdentity2[29] = '\0';
    if (ctx.param.nLogLevel < 0) {
        ctx.param.nLogLevel = 0;
    }
    if (ctx.param.nHeartIdleTicks < 1 || ctx.param.nHeartAnswerTicks < 1 || ctx.param.nHeartMaxMissed < 1) {
        ctx.param.nHeartIdleTicks = ctx.param.nHeartAnswerTicks = ctx.param.nHeartMaxMissed = 0;
    }
    SetLogSink(ctx.param.pOnLog, ctx.param.nLogLevel);
    ctx.clientId1 = g_clientId1.load();
    ctx.clientId2 = g_clientId2.load();
    ctx.localIp = FindLocalIp();
    ctx.macText = FindMacText();
    g_macText = ctx.macText;
    // The library's own push queue makes its producers wait for room rather
    // than drop the oldest push, which could be a fill.
    ctx.pushQueue = std::make_unique<CCmdQueue>(OV_GBK("推送队列"), ctx.param.nPushQueueSize);
    for (int i = 0; i < ctx.param.nConnCount; ++i) {
        t->connections[static_cast<size_t>(i)] = std::make_unique<CSpxSocket>(i, ctx);
    }
    g_transport = std::move(t);
    g_transport->modules.LoadFromIni(DefaultIniPath(), &ExtPush, &ExtLog);
    return Err::Ok;
}

int OVI_CleanUp_B2C()
{
    {
        // First end the waits of calls in progress, so that they let go.
        std::shared_lock<std::shared_mutex> shared(g_apiLock);
        if (!g_transport) {
            return Err::Ok;
        }
        g_transport->context.stopping.Set();
    }
    std::unique_lock<std::shared_mutex> exclusive(g_apiLock);
    if (!g_transport) {
        return Err::Ok;
    }
    STransport& t = *g_transport;
    t.modules.CleanUpAll();
    for (auto& c : t.connections) {
        c.reset();
    }
    if (t.pushThread) {
        t.pushThread->StopThread();
        t.pushThread.reset();
    }
    t.context.pushQueue.reset();
    g_transport.reset();
    ovplat::StopNetworking();
    SetLogSink(nullptr, 0);
    return Err::Ok;
}

int OVI_StartConnect_B2C(int connection)
{
    std::shared_lock<std::shared_mutex> shared(g_apiLock);
    int error = 0;
    CSpxSocket* c = Connection(connection, &error, Err::BadArgument);
    if (c == nullptr) {
        return error;
    }
    const int r = c->StartConnect();
    if (r != 0) {
        c->StopConnect();  // a refused start leaves the connection idle
    }
    return r;
}

int OVI_StopConnect_B2C(int connection)
{
    std::shared_lock<std::shared_mutex> shared(g_apiLock);
    int error = 0;
    CSpxSocket* c = Connection(connection, &error, Err::BadArgument);
    return c == nullptr ? error : c->StopConnect();
}

int OVI_Open_B2C(int connection, const SOVIServerParam* servers, uint32_t protocolWord, const uint8_t* caKey,
                 int caKeySize, const char* loginCmd, char* answer, size_t answerSize, const CManualEvent* exitEvent,
                 int timeoutMs, const uint8_t* initKey)
{
    std::shared_lock<std::shared_mutex> shared(g_apiLock);
    int error = 0;
    CSpxSocket* c = Connection(connection, &error);
    return c == nullptr ? error
                        : c->Open(servers, protocolWord, caKey, caKeySize, loginCmd, answer, answerSize, exitEvent,
                                  nullptr, timeoutMs, initKey);
}

int OVI_Close_B2C(int connection)
{
    std::shared_lock<std::shared_mutex> shared(g_apiLock);
    int error = 0;
    CSpxSocket* c = Connection(connection, &error);
    return c == nullptr ? error : c->Close();
}

int OVI_TestServer_B2C(int connection, const SOVIServerParam* servers, int timeoutMs, const CManualEvent* exitEvent)
{
    std::shared_lock<std::shared_mutex> shared(g_apiLock);
    int error = 0;
    CSpxSocket* c = Connection(connection, &error);
    return c == nullptr ? error : c->TestServer(servers, timeoutMs, exitEvent);
}

int OVI_SendToServer_B2C(int connection, int function, const char* request, char* answer, size_t answerSize,
                         const CManualEvent* exitEvent, int timeoutMs)
{
    std::shared_lock<std::shared_mutex> shared(g_apiLock);
    int error = 0;
    CSpxSocket* c = Connection(connection, &error);
    if (c == nullptr) {
        return error == Err::NotInitialised ? Err::Failed : error;
    }
    return c->SendToServer(function, request, answer, answerSize, exitEvent, timeoutMs);
}

int OVI_SendData_B2C(int connection, const char* text)
{
    std::shared_lock<std::shared_mutex> shared(g_apiLock);
    int error = 0;
    CSpxSocket* c = Connection(connection, &error);
    if (c == nullptr) {
        return error;
    }
    if (c->State() != ConnState::LoggedIn) {
        return Err::NotLoggedIn;
    }
    return c->SendData(text) > 0 ? 0 : Err::SendFailed;
}

int OVI_ReceivePushData_B2C(int* connection, char* buffer, size_t bufferSize, int* length,
                            const CManualEvent* exitEvent, int timeoutMs)
{
    std::shared_lock<std::shared_mutex> shared(g_apiLock);
    STransport* t = g_transport.get();
    if (t == nullptr || !t->context.pushQueue) {
        return Err::Failed;
    }
    if (t->context.param.pOnReadPushData != nullptr) {
        CThreadBase::Sleep(10);
        return Err::PushCallbackSet;
    }
    std::string item(CCmdQueue::kMaxItem + 1, '\0');
    int n = 0;
    const int r = t->context.pushQueue->Pop(nullptr, item.data(), item.size(), &n, exitEvent, &t->context.stopping,
                                            t->context.TimeOut(timeoutMs));
    if (r != 0) {
        return r == Err::Exit2 ? Err::Exit1 : r;
    }
    if (n < 5) {
        if (buffer != nullptr && bufferSize > 0) {
            buffer[0] = '\0';
        }
        if (length != nullptr) {
            *length = 0;
        }
        if (connection != nullptr) {
            *connection = 0;
        }
        return 0;
    }
    const auto* tail = reinterpret_cast<const unsigned char*>(item.data() + n - 4);
    const int from = static_cast<int>(tail[0] | (tail[1] << 8) | (tail[2] << 16) | (tail[3] << 24));
    size_t data = static_cast<size_t>(n - 5);
    if (buffer != nullptr && bufferSize > 0) {
        if (data > bufferSize - 1) {
            data = bufferSize - 1;
        }
        std::memcpy(buffer, item.data(), data);
        buffer[data] = '\0';
    }
    if (length != nullptr) {
        *length = static_cast<int>(data);
    }
    if (connection != nullptr) {
        *connection = from;
    }
    return 0;
}

int OVI_GetStatus_B2C(int connection)
{
    std::shared_lock<std::shared_mutex> shared(g_apiLock);
    int error = 0;
    CSpxSocket* c = Connection(connection, &error);
    return c == nullptr ? 0 : c->State();
}

int OVI_GetErrorMsg_B2C(int code, char* buffer, size_t size)
{
    return CopyErrorText(code, buffer, size);
}

int OVI_SetFieldPrefix_B2C(int connection, const char* prefix)
{
    std::shared_lock<std::shared_mutex> shared(g_apiLock);
    int error = 0;
    CSpxSocket* c = Connection(connection, &error);
    if (c == nullptr) {
        return error;
    }
    c->SetFieldPrefix(prefix);
    return 0;
}

int OVI_SetInitKey_B2C(int connection, const uint8_t key[24])
{
    std::shared_lock<std::shared_mutex> shared(g_apiLock);
    int error = 0;
    CSpxSocket* c = Connection(connection, &error);
    if (c == nullptr) {
        return error;
    }
    c->SetInitKey(key);
    return 0;
}

int OVI_SetReloginToken_B2C(int connection, const char* token)
{
    std::shared_lock<std::shared_mutex> shared(g_apiLock);
    int error = 0;
    CSpxSocket* c = Connection(connection, &error);
    if (c == nullptr) {
        return error;
    }
    c->SetReloginToken(token);
    return 0;
}

void OVI_SetClientIds_B2C(uint32_t clientId1, uint32_t clientId2)
{
    g_clientId1.store(clientId1);
    g_clientId2.store(clientId2);
    if (g_transport) {
        g_transport->context.clientId1 = clientId1;
        g_transport->context.clientId2 = clientId2;
    }
}

const char* OVI_HostMacText()
{
    return g_macText.c_str();
}

std::optional<std::chrono::steady_clock::duration> OVI_AnswerDueIn(int connection)
{
    std::shared_lock<std::shared_mutex> shared(g_apiLock);
    int error = 0;
    const CSpxSocket* c = Connection(connection, &error);
    if (c == nullptr) {
        return std::nullopt;
    }
    return c->AnswerDueIn();
}

int OVI_Start_B2C()
{
    STransport* t = g_transport.get();
    if (t == nullptr) {
        return Err::NotInitialised;
    }
    for (int i = 0; i < t->context.param.nConnCount; ++i) {
        CSpxSocket* c = t->connections[static_cast<size_t>(i)].get();
        if (c == nullptr) {
            OVI_Stop_B2C();
            return Err::NotInitialised;
        }
        if (const int r = c->StartConnect(); r != 0) {
            OVI_Stop_B2C();
            return r;
        }
    }
    if (int r = OVI_Start_PushThread_B2C(); r != 0) {
        return r;
    }
    t->modules.CallAll("Start");
    return 0;
}

int OVI_Stop_B2C()
{
    STransport* t = g_transport.get();
    if (t == nullptr) {
        return Err::NotInitialised;
    }
    int result = 0;
    for (auto& c : t->connections) {
        if (c) {
            if (const int r = c->StopConnect(); r != 0) {
                result = r;
            }
        }
    }
    OVI_Stop_PushThread_B2C();
    t->modules.CallAll("Stop");
    CThreadBase::Sleep(100);
    return result;
}

int OVI_Kill_B2C()
{
    return OVI_Stop_B2C();
}

int OVI_Start_PushThread_B2C()
{
    STransport* t = g_transport.get();
    if (t == nullptr) {
        return Err::NotInitialised;
    }
    if (t->context.param.nPushOn == 1 && t->context.param.pOnReadPushData != nullptr) {
        if (!t->pushThread) {
            t->pushThread = std::make_unique<CPushThread>(t->context);
            if (!t->pushThread->Start()) {
                t->pushThread.reset();
                OVI_Stop_B2C();
                return Err::StartFailed;
            }
        }
    }
    return 0;
}

int OVI_Stop_PushThread_B2C()
{
    STransport* t = g_transport.get();
    if (t != nullptr && t->pushThread) {
        t->pushThread->StopThread();
        t->pushThread.reset();
    }
    return 0;
}

int OVI_Start_ExtDllManager_B2C()
{
    if (g_transport) {
        g_transport->modules.CallAll("Start");
    }
    return 0;
}

int OVI_Stop_ExtDllManager_B2C()
{
    if (g_transport) {
        g_transport->modules.CallAll("Stop");
    }
    return 0;
}

}  // namespace ov::transport
