// CTraderRtnThread: the return thread. It takes every record of the return
// queue (pushes from the gateway, lines the library builds from answers,
// records replayed from the flow file, the connection-lost event) in queue
// order and hands it to its instance's push dispatch, which applies it to
// the tables and makes the return callbacks on this thread.
//
// Owned by the registry, which starts it once and stops it at unload.
#pragma once

#include "workers/worker_thread.h"

namespace ov {

class CTraderRtnThread final : public CWorkerThread {
public:
    explicit CTraderRtnThread(IInstanceRegistry& registry);

protected:
    void Handle(IInstanceHost& instance, SOVFMsgField& msg) override;
    // The flow records that the dispatch queued without waking the flow
    // thread are written now that no return waits.
    void BeforeWait() override;
};

}  // namespace ov
