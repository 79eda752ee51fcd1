#include "workers/conn_thread.h"

#include "datamgr/data_mgr.h"

namespace ov {

CTraderReqConnThread::CTraderReqConnThread(IInstanceRegistry& registry)
    : CWorkerThread("CTraderReqConnThread", registry, TQ_CONN_REQ)
{}

CTraderReqConnThread::~CTraderReqConnThread()
{
    Stop();
}

void CTraderReqConnThread::Handle(IInstanceHost& instance, SOVFMsgField& /*msg*/)
{
    // The message names only its instance.
    instance.DataMgr().ConnectFront();
}

}  // namespace ov
