// Answers of the Xtr interface's position and match-order queries.
#include "workers/query_answers.h"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "datamgr/data_mgr.h"
#include "datamgr/sync_text.h"
#include "foundation/gbk.h"
#include "protocol/call_log.h"

namespace ov {

using namespace OrvantisAPI;
using Xtr = COVXtrSpi;

namespace {

// '0' when the first 8 characters of field k, without blanks, tabs, CR and
// LF at either end, are "ordinary" in any letter case; else '4'.
char OrdinaryTest(const CAnswerRow& row, int k)
{
    std::string_view text = row[k].substr(0, 8);
    constexpr std::string_view kSpace = " \t\r\n";
    const size_t first = text.find_first_not_of(kSpace);
    text = first == std::string_view::npos ? std::string_view() : text.substr(first);
    text = text.substr(0, text.find_last_not_of(kSpace) + 1);
    constexpr std::string_view kOrdinary = "ordinary";
    if (text.size() != kOrdinary.size()) {
        return '4';
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != kOrdinary[i]) {
            return '4';
        }
    }
    return '0';
}

// 6035: the open position details.
void Decode(const CAnswerRow& row, CQarelFtdcInvestorPositionDetailField& out)
{
    SetText(out.InstrumentID, row[25]);
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[7]);
    out.HedgeFlag = row.HedgeCode(15);
    out.Direction = row.Code(14, Dict::DirectionIn);
    SetText(out.OpenDate, row[4]);
    SetText(out.TradeID, row[5]);
    out.Volume = row.Int(16);
    out.OpenPrice = row.Double(18);
    SetText(out.TradingDay, row.TradingDay());
    out.TradeType = OrdinaryTest(row, 22);
    SetText(out.ExchangeID, row.Exchange(9));
    out.Margin = row.Double(19);
    out.ExchangeMarginAmount = row.Double(20);
    out.LastSettlementPrice = row.Double(17);
}

// 6329: match orders. The key is field 39 ("front#session#reference"), or
// made from the exchange code, the insert time and field 4.
void Decode(const CAnswerRow& row, COVMatchOrderField& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[9]);
    SetText(out.InstrumentID, std::string(row[11]) + " " + std::string(row[12]) + "&" + std::string(row[13]));
    if (const std::optional<SOrderKey> key = row.KeySplit(39)) {
        out.FrontID = key->front;
        out.SessionID = key->session;
        SetText(out.OrderRef, key->ref);
    } else {
        out.FrontID = HashString(row[7]);
        out.SessionID = HashString(row[21]);
        SetText(out.OrderRef, row[4]);
    }
    SetText(out.UserID, row[6]);
    out.Direction = row.Char(17);
    out.Volume = row.Int(20);
    SetText(out.ExchangeOrderID, row[18]);
    SetText(out.InsertDate, row[3]);
    SetText(out.InsertTime, row[21]);
    SetText(out.UpdateTime, row[22]);
    SetText(out.CancelTime, row[23]);
    SetText(out.ActingUserID, row[24]);
    out.SequenceNo = row.Int(34);
    SetText(out.ClientProductInfo, row[37]);
    SetText(out.TradingDay, row[3]);
    out.OrderSource = '0';
    out.OrderStatus = row.Code(27, Dict::OrderStatusIn);
    out.SubmitStatus = row.Code(27, Dict::SubmitStatusIn);
    out.OrderType = '2';
    out.TradedVolume = row.Int(36);
    SetText(out.ClientCode, row[8]);
    SetText(out.ExchangeID, row.Exchange(7));
    SetText(out.StatusText, row[4].substr(0, 10));
    out.RemainingVolume = row.Int(38);
    out.OffsetFlag = row.Char(46);
    out.HedgeFlag = row.Char(47);
    out.MatchType = row.Char(16);
    out.BrokerOrderSeqNo = row.Int(35);
}

// 6036: the open combination positions loaded after the login, whatever
// the query thread put into the error block. The request ID travels as the
// text "<id>|".
void AnswerOpenCombinePositions(IInstanceHost& instance, const SOVFMsgField& msg)
{
    CTraderDataMgr& dataMgr = instance.DataMgr();
    CQarelFtdcRspInfoField info{};
    SetText(info.ErrorMsg, OV_GBK("正确"));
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
            if (std::atomic_ref<int32_t>(instance.Info().Pa5457).load() == 0) {
                SCombPositionKey key{};
                SetText(key.CombPositionID, record.CombinationTradeID);
                SetText(key.StrategyCode, entry->first.StrategyCode);
                SetText(record.CombInstrumentID, dataMgr.GetCombInstrumentName(key));
            }
            CallAnswer<&Xtr::OnRspQryInvestorOpenCombinePosition>(instance.Callbacks(), &record, info, requestId, last);
            CTraderLog::OnRspQryInvestorOpenCombinePosition_Log(&record, &info, requestId, last);
        }
    }
    if (!last) {
        CallAnswer<&Xtr::OnRspQryInvestorOpenCombinePosition>(instance.Callbacks(), nullptr, info, requestId, true);
        CTraderLog::OnRspQryInvestorOpenCombinePosition_Log(&record, &info, requestId, true);
    }
}

}  // namespace

void AddXtrPositionAnswers(CAnswerTable& table)
{
    table.insert({
        {Func::QryInvestorOpenPosition,
         Answer<&Xtr::OnRspQryInvestorOpenPosition, &CTraderLog::OnRspQryInvestorOpenPosition_Log, Decode>},
        {Func::QryInvestorOpenCombinePosition, AnswerOpenCombinePositions},
        {Func::Xtr6329, Answer<&Xtr::OnRspXtr6329, nullptr, Decode>},
    });
}

}  // namespace ov
