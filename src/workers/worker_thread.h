// CWorkerThread: the common loop of the library's worker threads. Until its
// stop request: pop one message from its queue (when it is empty, call
// BeforeWait and then wait at most 100 ms),
// borrow the message's instance from the registry (a message of a released
// instance is dropped), and hand both to Handle on this thread. Messages of
// one queue are handled one at a time, in queue order.
//
// Owned by the registry, which starts the threads once and stops them at
// unload.
#pragma once

#include <exception>

#include "foundation/thread_base.h"
#include "protocol/call_log.h"
#include "workers/instance_host.h"

namespace ov {

class CWorkerThread : public CThreadBase {
public:
    CWorkerThread(const char* name, IInstanceRegistry& registry, int queue)
        : CThreadBase(name), m_registry(registry), m_queue(queue)
    {}

protected:
    void Run() override
    {
        while (!StopRequested()) {
            CMsgQueue* queue = m_registry.Queues().Get(m_queue);
            if (queue == nullptr) {
                return;
            }
            // Messages set aside while this queue was full come back first,
            // as far as there is room.
            m_registry.Queues().TakeBackSetAside(m_queue);
            // A pop writes the whole message, or nothing when it fails.
            if (!queue->Pop(&m_msg, 0)) {
                BeforeWait();
                if (!queue->Pop(&m_msg, kPopWaitMs)) {
                    continue;
                }
            }
            InstanceRef instance = m_registry.FindByInstance(m_msg.InstanceNo);
            if (!instance) {
                continue;  // released meanwhile: dropped
            }
            try {
                Handle(*instance, m_msg);
            } catch (const std::exception& e) {
                LogException(e.what());
            } catch (...) {
                LogException("unknown");
            }
        }
    }

    // Handles one message of a live instance; may change the message. An
    // exception that leaves it (an application's callback threw) is logged
    // and the thread goes on with the next message.
    virtual void Handle(IInstanceHost& instance, SOVFMsgField& msg) = 0;
    // Runs when the queue is found empty, before the thread waits on it.
    virtual void BeforeWait() {}

    void LogException(const char* what) const
    {
        CTraderLog::Message_Log("%s: an exception left the handling of message %d (%s); it was dropped", Name(),
                                m_msg.FuncNo, what);
    }

    IInstanceRegistry& m_registry;

private:
    const int m_queue;
    SOVFMsgField m_msg{};
};

}  // namespace ov
