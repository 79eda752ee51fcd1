#include "workers/flow_thread.h"

#include "datamgr/data_mgr.h"

namespace ov {

namespace {
// The flow file is written in batches anyway: its records may trail the
// callbacks by a millisecond, which spares the return thread a wake-up per
// record in a run of returns.
constexpr unsigned kFlowSettleMs = 1;
}  // namespace

COVFFlowThread::COVFFlowThread(IInstanceRegistry& registry)
    : CWorkerThread("CTraderFlowThread", registry, TQ_FLOW, kFlowSettleMs)
{}

void COVFFlowThread::Handle(IInstanceHost& instance, SOVFMsgField& msg)
{
    instance.DataMgr().WriteQueuedFlowRecord(msg);
}

}  // namespace ov
