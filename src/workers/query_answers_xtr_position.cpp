// Answers of the Xtr interface's position and match-order queries.
#include "workers/query_answers.h"

#include <iterator>

#include "datamgr/data_mgr.h"
#include "foundation/gbk.h"
#include "protocol/call_log.h"

namespace ov {

using namespace OrvantisAPI;
using Spi = CQarelFtdcTraderSpi;

namespace {

// 6036: the open combination positions loaded after the login, whatever
// the query thread put into the error block. The request ID travels as the
// text "<id>|".
void AnswerOpenCombinePositions(IInstanceHost& instance, const SOVFMsgField& msg)
{
    CTraderDataMgr& dataMgr = instance.DataMgr();
    CQarelFtdcRspInfoField info{};
    Set(info.ErrorMsg, OV_GBK("正确"));
    bool last = msg.IsLast != 0;
    const int requestId = CRow(msg.Text).Int(0);

    CCombPositionMap positions;
    dataMgr.CopyCombPositions(positions);
    COVInvestorOpenCombinePositionField record{};
    for (auto entry = positions.begin(); entry != positions.end(); ++entry) {
        const auto& legs = entry->second;
        for (size_t i = 0; i < legs.size(); ++i) {
            last = std::next(entry) == positions.end() && i + 1 == legs.size();
            record = legs[i];
            if (instance.Info().Pa5457 == 0) {
                SCombPositionKey key{};
                Set(key.CombPositionID, record.CombinationTradeID);
                Set(key.StrategyCode, entry->first.StrategyCode);
                Set(record.CombInstrumentID, dataMgr.GetCombInstrumentName(key));
            }
            CallAnswer<&COVXtrSpi::OnRspQryInvestorOpenCombinePosition>(instance.Callbacks(), &record, info, requestId,
                                                                        last);
            CTraderLog::OnRspQryInvestorOpenCombinePosition_Log(&record, &info, requestId, last);
        }
    }
    if (!last) {
        CallAnswer<&COVXtrSpi::OnRspQryInvestorOpenCombinePosition>(instance.Callbacks(), nullptr, info, requestId,
                                                                    true);
        CTraderLog::OnRspQryInvestorOpenCombinePosition_Log(&record, &info, requestId, true);
    }
}

}  // namespace

void AddXtrPositionAnswers(CAnswerTable& table)
{
    table.insert({
        {Func::QryInvestorOpenCombinePosition, AnswerOpenCombinePositions},
    });
}

}  // namespace ov
