#include "workers/flow_thread.h"

#include "datamgr/data_mgr.h"

namespace ov {

COVFFlowThread::COVFFlowThread(IInstanceRegistry& registry) : CWorkerThread("CTraderFlowThread", registry, TQ_FLOW) {}

void COVFFlowThread::Handle(IInstanceHost& instance, SOVFMsgField& msg)
{
    instance.DataMgr().WriteQueuedFlowRecord(msg);
}

}  // namespace ov
