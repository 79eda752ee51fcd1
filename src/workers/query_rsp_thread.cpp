#include "workers/query_rsp_thread.h"

#include "workers/query_answers.h"

namespace ov {

CAnswerTable CTraderRspQryThread::BuildAnswerTable()
{
    CAnswerTable table;
    for (auto add :
         {AddLocalAnswers, AddMarketAnswers, AddAccountAnswers, AddRateAnswers, AddOrderAnswers, AddBankAnswers,
          AddOptionAnswers, AddCndAnswers, AddXtrAnswers, AddExecOrderAnswers, AddXtrPositionAnswers}) {
        add(table);
    }
    return table;
}

CTraderRspQryThread::CTraderRspQryThread(IInstanceRegistry& registry)
    : CWorkerThread("CTraderRspQryThread", registry, TQ_QRY_RSP), m_decoders(BuildAnswerTable())
{}

CTraderRspQryThread::~CTraderRspQryThread()
{
    Stop();
}

void CTraderRspQryThread::Handle(IInstanceHost& instance, SOVFMsgField& msg)
{
    const auto decoder = m_decoders.find(msg.FuncNo);
    if (decoder != m_decoders.end()) {
        decoder->second(instance, msg);
    }
}

}  // namespace ov
