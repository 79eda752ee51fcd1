// Answers of the order, trade, exec-order and quote queries.
#include "workers/query_answers.h"

#include <optional>
#include <string>

#include "datamgr/data_mgr.h"
#include "foundation/code_dict.h"
#include "protocol/call_log.h"

namespace ov {

using namespace OrvantisAPI;
using Spi = CQarelFtdcTraderSpi;

namespace {

// The key of an order, exec order or quote: front, session and reference
// from field k when it joins all three with '#' (the key that the insert
// sent), else the hashes of the exchange code (field 5) and of the business
// unit, which the record must hold already, with the gateway's local number
// (field 4) as the reference.
template <class Record, size_t N>
void SetKey(const CAnswerRow& row, int k, char (&ref)[N], Record& out)
{
    if (const std::optional<SOrderKey> key = row.KeySplit(k)) {
        SetText(ref, key->ref);
        out.FrontID = key->front;
        out.SessionID = key->session;
    } else {
        SetText(ref, row[4]);
        out.FrontID = HashString(row[5]);
        out.SessionID = HashString(out.BusinessCode);
    }
}

// 6145: orders.
void Decode(const CAnswerRow& row, CQarelFtdcOrderField& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[3]);
    if (row.IsBlank(35)) {
        SetText(out.InstrumentID, row[34]);
    } else {
        SetText(out.InstrumentID, std::string(row[33]) + " " + std::string(row[34]) + "&" + std::string(row[35]));
    }
    out.PriceType = row.Code(38, Dict::PriceTypeIn);
    out.Direction = row.Code(11, Dict::DirectionIn);
    out.OffsetFlags[0] = row.Code(9, Dict::OffsetIn);
    out.HedgeFlags[0] = row.HedgeCode(10);
    out.LimitPrice = row.Double(12);
    out.OrderVolume = row.Int(13);
    out.ValidityType = row.Char(39);
    out.VolumeRule = '1';
    out.MinimumVolume = row.Int(55);
    out.ConditionKind = '1';
    out.StopPrice = row.Double(41);
    SetText(out.BusinessCode, row[31]);
    out.RequestID = row.Int(45);
    SetText(out.LocalOrderNo, row[4]);
    SetText(out.ExchangeID, row.Exchange(5));
    SetText(out.ClientCode, row[20]);
    SetText(out.ExchangeInstrumentID, row.ExchangeInstrument(out.InstrumentID));
    out.SubmitStatus = row.Code(30, Dict::SubmitStatusIn);
    SetText(out.TradingDay, row.TradingDay());
    out.SettlementNo = row.Int(32);
    SetText(out.ExchangeOrderID, row[17]);
    out.OrderSource = '0';
    out.OrderStatus = row.Code(8, Dict::OrderStatusIn);
    out.OrderType = row[40] == "0" ? '2' : row[40] == "1" ? '5' : '0';
    out.TradedVolume = row.Int(16);
    out.RemainingVolume = row.Int(14);
    SetText(out.InsertDate, row.TradingDay());
    SetText(out.InsertTime, row[18]);
    SetText(out.ActiveTime, row[42]);
    SetText(out.CancelTime, row[23]);
    SetKey(row, 46, out.OrderRef, out);
    SetText(out.ClientProductInfo, row[44]);
    SetText(out.StatusText, row.StatusText(8));
    out.UserForcedClose = row.Int(29);
    out.ExtraNumber1 = row.Int(40);
}

// 6013: trades. The order reference comes from the order table, by the
// exchange and the exchange's order number.
void Decode(const CAnswerRow& row, CQarelFtdcTradeField& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row.LoginUser());
    SetText(out.InstrumentID, row[6]);
    SetText(out.ExchangeID, row.Exchange(3));
    const std::string sysId(row[18]);
    if (const auto order = row.Instance().DataMgr().OrderTable().FindBySysID(out.ExchangeID, sysId.c_str())) {
        SetText(out.OrderRef, order->OrderRef);
    }
    SetText(out.TradeID, row[25]);
    out.Direction = row.Code(8, Dict::DirectionIn);
    SetText(out.ExchangeOrderID, row[18]);
    SetText(out.ClientCode, row[17]);
    out.TradeRole = '2';
    SetText(out.ExchangeInstrumentID, row.ExchangeInstrument(out.InstrumentID));
    out.OffsetFlag = row.Code(10, Dict::OffsetIn);
    out.HedgeFlag = row.HedgeCode(12);
    out.Price = row.Double(15);
    out.Volume = row.Int(14);
    SetText(out.TradeDate, row.TradingDay());
    SetText(out.TradeTime, row[21]);
    out.TradeType = row.Char(26);
    out.PriceSource = out.Direction == '0' ? '1' : '2';
    SetText(out.LocalOrderNo, row[5]);
    out.SequenceNo = row.Int(24);
    SetText(out.TradingDay, row.TradingDay());
    out.TradeSource = '0';
}

// 6257: exercise orders; keyed as the orders are.
void Decode(const CAnswerRow& row, CQarelFtdcExecOrderField& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[3]);
    SetText(out.InstrumentID, row[6]);
    out.Volume = row.Int(9);
    out.RequestID = row.Int(31);
    SetText(out.BusinessCode, row[24]);
    out.HedgeFlag = row.HedgeCode(8);
    out.PositionDirection = row.Code(35, Dict::PosiDirectionIn);
    out.ReservePositionFlag = row.Code(36, Dict::ExecDirectionIn);
    out.CloseFlag = row.Char(37);
    SetText(out.LocalExecOrderNo, row[4]);
    SetText(out.ExchangeID, row.Exchange(5));
    SetText(out.ClientCode, row[12]);
    SetText(out.ExchangeInstrumentID, row.ExchangeInstrument(out.InstrumentID));
    out.InstallNo = 0;
    out.SubmitStatus = row.Code(7, Dict::SubmitStatusIn);
    SetText(out.TradingDay, row.TradingDay());
    out.SettlementNo = row.Int(25);
    SetText(out.ExchangeExecOrderID, row[11]);
    SetText(out.InsertDate, row.TradingDay());
    SetText(out.InsertTime, row[13]);
    SetText(out.CancelTime, row[17]);
    out.ExecResult = row.Code(7, Dict::ExecResultIn);
    SetKey(row, 32, out.ExecOrderRef, out);
    SetText(out.ClientProductInfo, row[30]);
    SetText(out.StatusText, row.StatusText(7));
}

// 6166: quotes; only the bid side's hedge flag is set.
void Decode(const CAnswerRow& row, CQarelFtdcQuoteField& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[3]);
    SetText(out.InstrumentID, row[10]);
    out.AskPrice = row.Double(18);
    out.BidPrice = row.Double(15);
    out.AskVolume = row.Int(19);
    out.BidVolume = row.Int(16);
    SetText(out.BusinessCode, row[6]);
    out.AskOffsetFlag = row.Code(17, Dict::OffsetIn);
    out.BidOffsetFlag = row.Code(14, Dict::OffsetIn);
    out.BidHedgeFlag = '1';
    SetText(out.ExchangeID, row.Exchange(5));
    SetText(out.ExchangeQuoteID, row[4]);
    SetText(out.InsertDate, row[42]);
    SetText(out.InsertTime, row[23]);
    SetText(out.CancelTime, row[24]);
    out.QuoteStatus = row.Code(7, Dict::OrderStatusIn);
    SetKey(row, 28, out.QuoteRef, out);
}

}  // namespace

void AddOrderAnswers(CAnswerTable& table)
{
    table.insert({
        {Func::QryOrder, Answer<&Spi::OnRspQryOrder, &CTraderLog::OnRspQryOrder_Log, Decode>},
        {Func::QryTrade, Answer<&Spi::OnRspQryTrade, &CTraderLog::OnRspQryTrade_Log, Decode>},
        {Func::QryExecOrder, Answer<&Spi::OnRspQryExecOrder, &CTraderLog::OnRspQryExecOrder_Log, Decode>},
        {Func::QryQuote, Answer<&Spi::OnRspQryQuote, &CTraderLog::OnRspQryQuote_Log, Decode>},
    });
}

}  // namespace ov
