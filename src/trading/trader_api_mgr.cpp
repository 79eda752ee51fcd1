#include "trading/trader_api_mgr.h"

#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "foundation/api_log.h"
#include "foundation/init_order.h"
#include "foundation/text_util.h"
#include "foundation/time_util.h"
#include "platform/module.h"
#include "protocol/func_no.h"
#include "protocol/line_writer.h"
#include "protocol/row_reader.h"
#include "trading/trader_api_impl.h"
#include "transport/bridge.h"
#include "transport/transport_types.h"
#include "workers/conn_thread.h"
#include "workers/flow_thread.h"
#include "workers/query_req_thread.h"
#include "workers/query_rsp_thread.h"
#include "workers/recv_thread.h"
#include "workers/rtn_thread.h"
#include "workers/trade_req_thread.h"
#include "workers/trade_rsp_thread.h"

namespace ov {

using namespace transport;

namespace {

// The registry lives in storage of its own, so that a pinned library
// (Windows) leaves it whole to the process's end: its threads may still run
// (a program that links the library statically runs its destructors before
// the system ends the threads) or may have been ended inside its locks (a
// DLL's destructors run after that), and neither may find it taken apart.
// Where the library unloads for real (POSIX) it is destroyed as any global.
alignas(CTraderApiMgr) unsigned char g_registryStorage[sizeof(CTraderApiMgr)];

struct SRegistryLifetime {
    SRegistryLifetime() { new (g_registryStorage) CTraderApiMgr(); }
    SRegistryLifetime(const SRegistryLifetime&) = delete;
    SRegistryLifetime& operator=(const SRegistryLifetime&) = delete;
    ~SRegistryLifetime()
    {
        if (!ovplat::ThisModulePinned()) {
            std::launder(reinterpret_cast<CTraderApiMgr*>(g_registryStorage))->~CTraderApiMgr();
        }
    }
};
SRegistryLifetime g_registryLifetime;

}  // namespace

CTraderApiMgr& g_TraderApiMgr = *std::launder(reinterpret_cast<CTraderApiMgr*>(g_registryStorage));

namespace {
constexpr uint32_t kQueryIdleMicros = 15'000'000;
constexpr size_t kMaxFlowPath = 259;
}  // namespace

CTraderApiMgr::CTraderApiMgr()
{
    for (int i = 0; i < kMaxInstances; ++i) {
        m_freeIndexes.push_back(i);
    }
    m_threads[0] = std::make_unique<CTraderReqConnThread>(*this);
    m_threads[1] = std::make_unique<CTraderReqQryThread>(*this);
    m_threads[2] = std::make_unique<CTraderRspQryThread>(*this);
    m_threads[3] = std::make_unique<CTraderReqTradeThread>(*this);
    m_threads[4] = std::make_unique<CTraderRspTradeThread>(*this);
    m_threads[5] = std::make_unique<CTraderRecvThread>(*this);
    m_threads[6] = std::make_unique<CTraderRtnThread>(*this);
    m_threads[7] = std::make_unique<COVFFlowThread>(*this);
}

CTraderApiMgr::~CTraderApiMgr()
{
    // Stop every thread before any is joined, then join them in order; the
    // queues go only after the last thread has ended.
    StopThreads();
    // Each thread ends before its object goes: the thread may still be in the
    // object's virtual operations while it leaves.
    for (auto& thread : m_threads) {
        thread->Stop();
    }
    for (auto& thread : m_threads) {
        thread.reset();
    }
    // A process that ends with instances alive: they go now, and the
    // transport stops their connections' receive threads, before the
    // transport's and the API log's own globals are destroyed under threads
    // that still log.
    if (!m_instances.empty()) {
        m_instances.clear();
        TransportCleanUp();
        g_ApiLog.Close();
    }
}

void CTraderApiMgr::StartThreads()
{
    if (m_threadsStarted) {
        return;
    }
    for (auto& thread : m_threads) {
        thread->Start();
    }
    m_threadsStarted = true;
}

void CTraderApiMgr::StopThreads()
{
    // The receive thread first, so that no push is taken while the others end.
    static const int kOrder[] = {5, 0, 1, 2, 3, 4, 6, 7};
    m_queues.Stop();  // a thread waiting for room gives up
    for (int i : kOrder) {
        if (m_threads[i]) {
            m_threads[i]->RequestStop();
        }
    }
}

int CTraderApiMgr::AllocConnIndex()
{
    std::lock_guard<std::mutex> lock(m_freeLock);
    if (m_freeIndexes.empty()) {
        return kNoIndex;
    }
    const int index = m_freeIndexes.front();
    m_freeIndexes.pop_front();
    return index;
}

void CTraderApiMgr::FreeConnIndex(int index)
{
    if (index < 0 || index >= kMaxInstances) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_freeLock);
    for (int free : m_freeIndexes) {
        if (free == index) {
            return;
        }
    }
    m_freeIndexes.push_back(index);
}

CTraderApiImpl* CTraderApiMgr::CreateTraderApi(const char* flowPath)
{
    // Creates and releases run one at a time, and only they change the map:
    // under the serial lock it may be read as it stands. The map lock is
    // taken only to insert, never around the transport's start: the
    // transport's state callback looks instances up under a connection's
    // lock, which the transport's own calls take.
    std::lock_guard<std::mutex> serial(m_releaseLock);
    char path[kMaxFlowPath + 1] = {};
    safe_strncpy(path, flowPath, static_cast<int>(kMaxFlowPath));
    if (m_instances.empty()) {
        g_ApiLog.Open(path, "OVTradeAPI", 0, 3);
        if (TransportInitSystem(1, &CTraderApiMgr::OnConnStateChange) != 0) {
            g_ApiLog.Close();
            return nullptr;
        }
        StartThreads();
    }
    SApiInstanceInfo info{};
    info.ConnIndex = AllocConnIndex();
    if (info.ConnIndex < 0 || info.ConnIndex >= kMaxInstances) {
        if (m_instances.empty()) {
            TransportCleanUp();
            g_ApiLog.Close();
        }
        return nullptr;
    }
    info.InstanceNo = ++m_instanceCounter;
    info.State = State::Created;
    std::shared_ptr<CTraderApiImpl> instance;
    try {
        instance = std::make_shared<CTraderApiImpl>(info, path, m_queues);
    } catch (...) {
        --m_instanceCounter;
        FreeConnIndex(info.ConnIndex);
        return nullptr;
    }
    std::unique_lock<std::shared_mutex> lock(m_mapLock);
    m_instances[info.InstanceNo] = instance;
    m_connInstance[info.ConnIndex].store(info.InstanceNo);
    return instance.get();
}

void CTraderApiMgr::ReleaseTraderApi(int instanceNo)
{
    // Releases of one process run one at a time; the map lock itself is held
    // only to take the instance out, never while a connection closes, so a
    // worker that looks an instance up meanwhile is not held up.
    std::lock_guard<std::mutex> serial(m_releaseLock);
    std::shared_ptr<CTraderApiImpl> released;
    bool last = false;
    {
        std::unique_lock<std::shared_mutex> lock(m_mapLock);
        auto it = m_instances.find(instanceNo);
        if (it != m_instances.end()) {
            released = std::move(it->second);
            m_instances.erase(it);
            m_connInstance[released->Info().ConnIndex].store(0);
        }
        last = m_instances.empty();
    }
    if (released) {
        ShutNetwork(*released);
        const int trade = released->Info().ConnIndex;
        const int query = QueryConnection(trade);
        if (TransportGetStatus(trade) > transport::ConnState::Idle) {
            TransportStopConnect(trade);
        }
        // Also a query connection that a worker started while the trade
        // connection was idle: no start comes after the shut.
        if (TransportGetStatus(query) > transport::ConnState::Idle) {
            TransportStopConnect(query);
        }
        FreeConnIndex(trade);
    }
    if (last) {
        // No create can come in between (the serial lock); the map lock is
        // not held around the transport's clean-up, as at its start.
        TransportCleanUp();
        g_ApiLog.Close();
    }
    // The object ends here unless a worker still holds it; then it ends as
    // soon as that worker lets it go.
    released.reset();
}

void CTraderApiMgr::ShutNetwork(CTraderApiImpl& instance)
{
    SInstanceNetwork& network = instance.Callbacks().network;
    if (network.shut.IsSet()) {
        return;
    }
    // From here on every open and front test of the instance stops before
    // its next connect or frame, and no worker starts a connection of it.
    network.Shut();
    const int trade = instance.Info().ConnIndex;
    // The state callback no longer waits for room on the instance's behalf:
    // the closes below may wait for the connection's state lock, which it
    // holds while it waits.
    if (trade >= 0 && trade < kMaxInstances) {
        m_connInstance[trade].store(0);
    }
    // A close ends all that the connection's last open began: frames under
    // way, heartbeats, reconnections, and an open still shaking hands.
    if (TransportGetStatus(trade) > transport::ConnState::Idle) {
        TransportClose(trade);
        TransportClose(QueryConnection(trade));
    }
}

std::shared_ptr<CTraderApiImpl> CTraderApiMgr::Find(int instanceNo)
{
    std::shared_lock<std::shared_mutex> lock(m_mapLock);
    auto it = m_instances.find(instanceNo);
    return it == m_instances.end() ? nullptr : it->second;
}

InstanceRef CTraderApiMgr::FindByInstance(int instanceNo)
{
    return Find(instanceNo);
}

InstanceRef CTraderApiMgr::FindByConnIndex(int connection)
{
    std::shared_lock<std::shared_mutex> lock(m_mapLock);
    for (const auto& [number, instance] : m_instances) {
        if (instance->Info().ConnIndex == connection) {
            return instance;
        }
    }
    return nullptr;
}

int CTraderApiMgr::FindInstanceByConnIndex(int connection)
{
    if (connection < 0 || connection >= kMaxInstances) {
        return 0;
    }
    return m_connInstance[connection].load();
}

int CTraderApiMgr::CheckQueryConnection(SOVFMsgField& msg)
{
    const uint32_t now = micro_ticks();
    std::vector<int> idle;
    {
        std::shared_lock<std::shared_mutex> lock(m_mapLock);
        for (const auto& entry : m_instances) {
            const SApiInstanceInfo& info = entry.second->Info();
            if (info.LastQueryTime != 0 && static_cast<uint32_t>(now - info.LastQueryTime) > kQueryIdleMicros) {
                idle.push_back(QueryConnection(info.ConnIndex));
            }
        }
    }
    // Closed outside the map lock: closing waits for the connection's reader.
    for (int q : idle) {
        if (TransportGetStatus(q) == transport::ConnState::LoggedIn) {
            TransportClose(q);
            TransportStopConnect(q);
        }
    }
    std::shared_ptr<CTraderApiImpl> instance = Find(msg.InstanceNo);
    if (!instance) {
        return 1;
    }
    SInstanceNetwork& network = instance->Callbacks().network;
    if (network.shut.IsSet()) {
        return 1;  // released: nothing of it goes out any more
    }
    CTraderDataMgr& data = instance->DataMgr();
    if (data.GetState() != State::LoggedIn) {
        CThreadBase::Sleep(500);
        m_queues.PushOrSetAside(TQ_QRY_REQ, msg);  // this thread's own queue
        return 1;
    }
    SApiInstanceInfo& info = instance->Info();
    info.LastQueryTime = now;
    const int q = QueryConnection(info.ConnIndex);
    if (TransportGetStatus(q) == transport::ConnState::LoggedIn) {
        return 0;
    }
    auto fail = [&](int code) {
        msg.RspInfo.ErrorID = code;
        TransportGetErrorMsg(code, msg.RspInfo.ErrorMsg, sizeof(msg.RspInfo.ErrorMsg));
        m_queues.Deliver(TQ_QRY_RSP, msg, instance->Callbacks().released);
        return code;
    };
    // A connection left started by an earlier attempt is not started again:
    // starting a started connection stops it.
    if (TransportGetStatus(q) <= transport::ConnState::Idle) {
        int r = 0;
        if (!network.StartUnlessShut([&] { r = TransportStartConnect(q); })) {
            return 1;
        }
        if (r != 0) {
            return fail(r);
        }
    }
    const SLoginInfo login = data.LoginInfo();
    CLineWriter line("0", Func::Login);
    line.At(4, login.BrokerID, login.ProductInfo, login.UserID, login.Password).At(26, "3");
    const std::string text = line.Build();
    const SOVFFrontAddressField front = data.CurrentFront();
    char answer[2049] = {};
    const int r =
        TransportOpen(q, login.BrokerID, front.Host, static_cast<uint32_t>(front.Port),
                      static_cast<uint32_t>(front.ProxyType), front.ProxyHost, static_cast<uint32_t>(front.ProxyPort),
                      front.ProxyUser, front.ProxyPassword, text.c_str(), answer, sizeof(answer), &network.shut);
    if (r != 0) {
        return fail(r);
    }
    const CRow reply(answer);
    if (const std::optional<SRefusal> refusal = RefusalOf(reply)) {
        // The gateway refused the login: the connection is not usable, and
        // the query learns why in the gateway's own words.
        TransportClose(q);
        TransportStopConnect(q);
        msg.RspInfo.ErrorID = refusal->errorId;
        SetText(msg.RspInfo.ErrorMsg, refusal->errorMsg);
        m_queues.Deliver(TQ_QRY_RSP, msg, instance->Callbacks().released);
        return msg.RspInfo.ErrorID;
    }
    return 0;
}

void CTraderApiMgr::OnConnStateChange(int connection, int oldState, int newState)
{
    if (connection < 0 || connection >= kMaxInstances || oldState != transport::ConnState::LoggedIn ||
        newState != transport::ConnState::Reconnecting) {
        return;
    }
    SOVFMsgField msg{};
    msg.InstanceNo = g_TraderApiMgr.FindInstanceByConnIndex(connection);
    msg.FuncNo = Push::Disconnected;
    msg.RequestID = 0;
    // Waits for room while the connection is the instance's: Release, which
    // may wait for this connection's state lock, first takes the connection
    // from the instance. (No registry lock here, for the same reason.)
    const int instanceNo = msg.InstanceNo;
    if (instanceNo == 0) {
        return;  // no instance uses the connection
    }
    std::atomic<int>& owner = g_TraderApiMgr.m_connInstance[connection];
    g_TraderApiMgr.m_queues.DeliverUntil(TQ_RTN, msg, [&] { return owner.load() != instanceNo; });
}

}  // namespace ov

// The exported factory.
OrvantisAPI::CQarelFtdcTraderApi* OrvantisAPI::CQarelFtdcTraderApi::CreateFtdcTraderApi(const char* pszFlowPath)
{
    // Windows: from the first instance on, the library stays loaded until
    // the process ends; POSIX pins nothing.
    ovplat::PinThisModule();
    return ov::g_TraderApiMgr.CreateTraderApi(pszFlowPath);
}
