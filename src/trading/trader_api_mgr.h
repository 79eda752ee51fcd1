// CTraderApiMgr: what every interface instance of the process shares, held
// by the one global object g_TraderApiMgr: the numbering of instances, the
// pool of 256 connection indexes, the map of live instances, the seven
// queues and the eight worker threads. The factory creates instances
// through it; Release removes them; the worker threads borrow instances
// from it (IInstanceRegistry).
//
// Threads: the factory and ReleaseTraderApi run on application threads,
// one at a time, and take the map lock exclusively only to change the map
// (never around the transport's start or clean-up); lookups take it shared
// and return a reference that keeps the instance alive without holding the
// lock. The connection-state callback runs on transport threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "protocol/trader_queues.h"
#include "workers/instance_host.h"

namespace ov {

class CTraderApiImpl;
class CThreadBase;

class CTraderApiMgr final : public IInstanceRegistry {
public:
    static constexpr int kMaxInstances = 256;
    static constexpr int kNoIndex = 512;

    CTraderApiMgr();
    // Unload (POSIX): the worker threads are stopped and joined, instances
    // still alive go with their connections, then the queues. A library
    // that the factory has pinned (Windows) never destroys its registry:
    // Release has already flushed and closed what an instance had open.
    ~CTraderApiMgr() override;
    CTraderApiMgr(const CTraderApiMgr&) = delete;
    CTraderApiMgr& operator=(const CTraderApiMgr&) = delete;

    // A new instance, or NULL when the transport cannot be started or all
    // 256 connection indexes are in use.
    CTraderApiImpl* CreateTraderApi(const char* flowPath);
    // The first step of Release: shuts the instance's network (see
    // SInstanceNetwork) and closes its two connections, so that nothing of
    // the instance goes to the network from here on, whatever its workers
    // are doing. Later calls do nothing.
    void ShutNetwork(CTraderApiImpl& instance);
    // Shuts the instance's network when that has not been done, stops its
    // connections and removes it; the object goes when the last worker that
    // borrowed it lets it go.
    void ReleaseTraderApi(int instanceNo);

    int AllocConnIndex();
    void FreeConnIndex(int index);
    int FindInstanceByConnIndex(int connection);

    // IInstanceRegistry
    InstanceRef FindByInstance(int instanceNo) override;
    InstanceRef FindByConnIndex(int connection) override;
    CTraderQueues& Queues() override { return m_queues; }
    int CheckQueryConnection(SOVFMsgField& msg) override;

    void StartThreads();
    void StopThreads();

    // The transport's connection-state callback: a trade connection that
    // drops from logged in (5) to reconnecting (6) becomes one 16007
    // message for its instance on the return queue.
    static void OnConnStateChange(int connection, int oldState, int newState);

private:
    std::shared_ptr<CTraderApiImpl> Find(int instanceNo);

    int32_t m_instanceCounter = 0;
    std::deque<int> m_freeIndexes;
    std::map<int, std::shared_ptr<CTraderApiImpl>> m_instances;
    mutable std::shared_mutex m_mapLock;
    std::mutex m_freeLock;
    std::mutex m_releaseLock;  // creates and releases, one at a time
    CTraderQueues m_queues;
    // Connect, query request, query answer, trade request, trade answer,
    // receive, return and flow threads, in that order.
    std::unique_ptr<CThreadBase> m_threads[8];
    // Instance number by trade connection, read without a lock: the
    // transport's state callback runs under a connection's state lock, which
    // Release may wait for while it holds the map lock.
    std::atomic<int> m_connInstance[kMaxInstances] = {};
    bool m_threadsStarted = false;
};

extern CTraderApiMgr& g_TraderApiMgr;

}  // namespace ov
