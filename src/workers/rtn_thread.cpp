#include "workers/rtn_thread.h"

#include "datamgr/data_mgr.h"

namespace ov {

CTraderRtnThread::CTraderRtnThread(IInstanceRegistry& registry) : CWorkerThread("CTraderRtnThread", registry, TQ_RTN) {}

void CTraderRtnThread::Handle(IInstanceHost& instance, SOVFMsgField& msg)
{
    instance.DataMgr().DispatchRtn(msg);
}

void CTraderRtnThread::BeforeWait()
{
    m_registry.Queues().WakeConsumer(TQ_FLOW);
}

}  // namespace ov
