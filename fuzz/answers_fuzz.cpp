// Every answer decoder: the query-answer table and the trade-answer table,
// each given a fuzzed answer line, error block, last flag and copy of the
// caller's request record.
//
// Input: a table byte (odd: the trade table), two bytes that pick the key,
// the last flag, an error code byte, the request record's bytes up to a NUL,
// then the answer line.
#include <algorithm>
#include <vector>

#include "fuzz/fuzz_host.h"
#include "fuzz/targets.h"
#include "workers/query_rsp_thread.h"
#include "workers/trade_rsp_thread.h"

namespace {

using namespace ov;

struct STables {
    CTraderQueues queues;
    fuzz::CFuzzInstance instance{queues};
    std::vector<AnswerDecoder> query;
    std::vector<CTraderRspTradeThread::Decoder> trade;
    std::vector<int> queryKeys;
    std::vector<int> tradeKeys;

    STables()
    {
        for (const auto& [key, decoder] : CTraderRspQryThread::BuildAnswerTable()) {
            queryKeys.push_back(key);
            query.push_back(decoder);
        }
        for (const auto& [key, decoder] : CTraderRspTradeThread::BuildDecoderTable()) {
            tradeKeys.push_back(key);
            trade.push_back(decoder);
        }
    }
};

}  // namespace

int ov::fuzz::Answers(const uint8_t* data, size_t size)
{
    static STables tables;
    fuzz::CBytes in(data, size);
    const bool tradeTable = (in.Byte() & 1) != 0;
    const size_t count = tradeTable ? tables.trade.size() : tables.query.size();
    const size_t index = in.Word() % count;
    const int key = tradeTable ? tables.tradeKeys[index] : tables.queryKeys[index];
    const bool last = (in.Byte() & 1) != 0;
    const uint8_t error = in.Byte();
    const std::string_view request = in.Text();

    SOVFMsgField msg = fuzz::MakeMessage(tables.instance.Info().InstanceNo, key, 17, in.Rest());
    msg.IsLast = last ? 1 : 0;
    std::memcpy(msg.ReqData, request.data(), std::min(request.size(), sizeof msg.ReqData));
    if (error != 0) {
        msg.RspInfo.ErrorID = error;
        SetText(msg.RspInfo.ErrorMsg, request);
    }
    if (tradeTable) {
        tables.trade[index](tables.instance, msg, tables.queues);
    } else {
        tables.query[index](tables.instance, msg);
    }
    tables.instance.Drain();
    return 0;
}

OV_FUZZ_ENTRY(ov::fuzz::Answers)
