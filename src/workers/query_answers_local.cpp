// Answers the library gives itself: from the request record, the data
// manager and its tables; the text is the request's own and is not read.
#include "workers/query_answers.h"

#include "datamgr/data_mgr.h"
#include "protocol/call_log.h"

namespace ov {

using namespace OrvantisAPI;
using Spi = CQarelFtdcTraderSpi;

namespace {

// 1001: the three algorithm codes follow the exchange of the request.
void Decode(const CAnswerRow& row, CQarelFtdcBrokerTradingAlgosField& out)
{
    const auto request = row.Request<CQarelFtdcQryBrokerTradingAlgosField>();
    Set(out.BrokerID, request.BrokerID);
    Set(out.ExchangeID, request.ExchangeID);
    Set(out.InstrumentID, request.InstrumentID);
    const std::string_view exchange = out.ExchangeID;
    const char algorithm = exchange == "DCE" ? '2' : exchange == "CZCE" ? '3' : '1';
    out.PositionAlgorithmCode = algorithm;
    out.MarginRateAlgorithmCode = algorithm;
    out.AccountAlgorithmCode = algorithm;
}

// 1002: reports the current trading day as the confirmation date.
void Decode(const CAnswerRow& row, CQarelFtdcSettlementInfoConfirmField& out)
{
    const auto request = row.Request<CQarelFtdcQrySettlementInfoConfirmField>();
    Set(out.BrokerID, request.BrokerID);
    Set(out.InvestorID, request.InvestorID);
    Set(out.ConfirmDate, row.TradingDay());
}

// 6018: the data manager answers from its instrument table; only a query
// that could not be sent is answered here.
void AnswerInstruments(IInstanceHost& instance, const SOVFMsgField& msg)
{
    if (msg.RspInfo.ErrorID == 0) {
        instance.DataMgr().AnswerQryInstrument(msg);
        return;
    }
    CQarelFtdcRspInfoField info = msg.RspInfo;
    CallAnswer<&Spi::OnRspQryInstrument>(instance.Callbacks(), nullptr, info, msg.RequestID, true);
    CTraderLog::OnRspQryInstrument_Log(nullptr, &info, msg.RequestID, msg.IsLast != 0);
}

}  // namespace

void AddLocalAnswers(CAnswerTable& table)
{
    using AnswerOpt::NoRowCount;
    table.insert({
        {Func::QryBrokerTradingAlgos,
         Answer<&Spi::OnRspQryBrokerTradingAlgos, &CTraderLog::OnRspQryBrokerTradingAlgos_Log, Decode, NoRowCount>},
        {Func::QrySettlementInfoConfirm, Answer<&Spi::OnRspQrySettlementInfoConfirm,
                                                &CTraderLog::OnRspQrySettlementInfoConfirm_Log, Decode, NoRowCount>},
        {Func::QryInstrument, AnswerInstruments},
    });
}

}  // namespace ov
