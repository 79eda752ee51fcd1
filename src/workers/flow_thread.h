// COVFFlowThread: the flow thread. It takes every record of the flow queue
// (the delivered returns that the push dispatch keeps, and the login answer
// that opens a session's flow) and has its instance append it to the flow
// file, one record at a time in queue order, so that the file keeps the
// order in which the application was told.
//
// Owned by the registry, which starts it once and stops it at unload.
#pragma once

#include "workers/worker_thread.h"

namespace ov {

class COVFFlowThread final : public CWorkerThread {
public:
    explicit COVFFlowThread(IInstanceRegistry& registry);

protected:
    void Handle(IInstanceHost& instance, SOVFMsgField& msg) override;
};

}  // namespace ov
