// CTraderReqConnThread: the connect thread. It takes the connect messages of
// every instance from the connect queue (posted by Init, by the connect step
// itself when no gateway answered, and after a disconnection) and runs the
// instance's connect step, which ends in OnFrontConnected or in a new
// connect message. One thread serves all instances, one message at a time.
//
// Owned by the registry, which starts it once and stops it at unload.
#pragma once

#include "workers/worker_thread.h"

namespace ov {

class CTraderReqConnThread final : public CWorkerThread {
public:
    explicit CTraderReqConnThread(IInstanceRegistry& registry);
    // Stops the loop before this object goes: the loop calls Handle.
    ~CTraderReqConnThread() override;

protected:
    void Handle(IInstanceHost& instance, SOVFMsgField& msg) override;
};

}  // namespace ov
