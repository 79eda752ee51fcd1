#include "workers/query_rsp_thread.h"

#include <iterator>

#include "datamgr/data_mgr.h"
#include "foundation/code_dict.h"
#include "foundation/gbk.h"
#include "protocol/call_log.h"

namespace ov {

using namespace OrvantisAPI;
using Spi = CQarelFtdcTraderSpi;

namespace {

// ============================================================ local answers
// Answered from the request record and the data manager; the text is the
// request's own and is not read.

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

// ========================================================= gateway answers
// One function per record: the fields in record order, each from its field
// of the answer row (data from field 3; a single answer's from field 4).

// 6145: orders.
void Decode(const CAnswerRow& row, CQarelFtdcOrderField& out)
{
    const std::optional<SOrderKey> key = row.KeySplit(46);
    Set(out.BrokerID, row.LoginBroker());
    Set(out.InvestorID, row[3]);
    if (row.IsBlank(35)) {
        Set(out.InstrumentID, row[34]);
    } else {
        Set(out.InstrumentID, std::string(row[33]) + " " + std::string(row[34]) + "&" + std::string(row[35]));
    }
    Set(out.OrderRef, key ? std::string_view(key->ref) : row[4]);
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
    Set(out.BusinessCode, row[31]);
    out.RequestID = row.Int(45);
    Set(out.LocalOrderNo, row[4]);
    Set(out.ExchangeID, row.Exchange(5));
    Set(out.ClientCode, row[20]);
    Set(out.ExchangeInstrumentID, row.ExchangeInstrument(out.InstrumentID));
    out.SubmitStatus = row.Code(30, Dict::SubmitStatusIn);
    Set(out.TradingDay, row.TradingDay());
    out.SettlementNo = row.Int(32);
    Set(out.ExchangeOrderID, row[17]);
    out.OrderSource = '0';
    out.OrderStatus = row.Code(8, Dict::OrderStatusIn);
    out.OrderType = row[40] == "0" ? '2' : row[40] == "1" ? '5' : '0';
    out.TradedVolume = row.Int(16);
    out.RemainingVolume = row.Int(14);
    Set(out.InsertDate, row.TradingDay());
    Set(out.InsertTime, row[18]);
    Set(out.ActiveTime, row[42]);
    Set(out.CancelTime, row[23]);
    out.FrontID = key ? key->front : HashString(row[5]);
    out.SessionID = key ? key->session : HashString(out.BusinessCode);
    Set(out.ClientProductInfo, row[44]);
    Set(out.StatusText, row.StatusText(8));
    out.UserForcedClose = row.Int(29);
    out.ExtraNumber1 = row.Int(40);
}

// 6013: trades. The order reference comes from the order table, by the
// exchange and the exchange's order number.
void Decode(const CAnswerRow& row, CQarelFtdcTradeField& out)
{
    Set(out.BrokerID, row.LoginBroker());
    Set(out.InvestorID, row.LoginUser());
    Set(out.InstrumentID, row[6]);
    Set(out.ExchangeID, row.Exchange(3));
    const std::string sysId(row[18]);
    if (const auto order = row.Instance().DataMgr().OrderTable().FindBySysID(out.ExchangeID, sysId.c_str())) {
        Set(out.OrderRef, order->OrderRef);
    }
    Set(out.TradeID, row[25]);
    out.Direction = row.Code(8, Dict::DirectionIn);
    Set(out.ExchangeOrderID, row[18]);
    Set(out.ClientCode, row[17]);
    out.TradeRole = '2';
    Set(out.ExchangeInstrumentID, row.ExchangeInstrument(out.InstrumentID));
    out.OffsetFlag = row.Code(10, Dict::OffsetIn);
    out.HedgeFlag = row.HedgeCode(12);
    out.Price = row.Double(15);
    out.Volume = row.Int(14);
    Set(out.TradeDate, row.TradingDay());
    Set(out.TradeTime, row[21]);
    out.TradeType = row.Char(26);
    out.PriceSource = out.Direction == '0' ? '1' : '2';
    Set(out.LocalOrderNo, row[5]);
    out.SequenceNo = row.Int(24);
    Set(out.TradingDay, row.TradingDay());
    out.TradeSource = '0';
}

// 6114: the trading account. The withdraw quota was fetched into the data
// manager just before the rows, so every row of one query carries the same.
void Decode(const CAnswerRow& row, CQarelFtdcTradingAccountField& out)
{
    Set(out.BrokerID, row.Request<CQarelFtdcQryTradingAccountField>().BrokerID);
    Set(out.AccountID, row[3]);
    out.PrevBalance = row.Double(7);
    out.Deposit = row.Double(19);
    out.Withdraw = row.Double(20);
    out.FrozenMargin = row.Double(9) + row.Double(10);
    out.FrozenCash = row.Double(22);
    out.FrozenCommission = row.Double(11);
    out.CurrentMargin = row.Double(13) + row.Double(14);
    out.Commission = row.Double(12);
    out.CloseProfit = row.Double(15);
    out.PositionProfit = row.Double(16);
    out.Balance = row.Double(21);
    out.Available = row.Double(8);
    out.WithdrawQuota = row.Instance().DataMgr().GetWithdrawQuota();
    Set(out.TradingDay, row.TradingDay());
    out.Credit = row.Double(26);
    out.Mortgage = row.Double(25);
    out.ExchangeMargin = row.Double(24);
    out.DeliveryMargin = row.Double(23) - row.Double(13) - row.Double(14);
    Set(out.CurrencyID, "RMB");
    out.ExtAmount7 = row.Double(49);
    out.ExtAmount8 = row.Double(44);
    out.ExtAmount9 = row.Double(52);
    out.ExtAmount10 = row.Double(51);
    out.ExtAmount11 = row.Double(54);
    out.ExtAmount12 = row.Double(53);
    out.ExtAmount13 = row.Double(50);
    out.ExtAmount14 = row.Double(40);
}

// 6056: the CFMMC key, a single answer (data from field 4).
void Decode(const CAnswerRow& row, CQarelFtdcCFMMCTradingAccountKeyField& out)
{
    Set(out.BrokerID, row.LoginBroker());
    Set(out.MemberID, row[5]);
    Set(out.AccountID, row[4]);
    out.KeyID = row.Int(6);
    Set(out.CurrentKey, std::string(row[7]) + std::string(row[8]) + std::string(row[9]));
}

}  // namespace

CAnswerTable CTraderRspQryThread::BuildAnswerTable()
{
    using AnswerOpt::NoRowCount;
    return {
        // Local answers.
        {Func::QryBrokerTradingAlgos,
         Answer<&Spi::OnRspQryBrokerTradingAlgos, &CTraderLog::OnRspQryBrokerTradingAlgos_Log, Decode, NoRowCount>},
        {Func::QrySettlementInfoConfirm, Answer<&Spi::OnRspQrySettlementInfoConfirm,
                                                &CTraderLog::OnRspQrySettlementInfoConfirm_Log, Decode, NoRowCount>},
        {Func::QryInstrument, AnswerInstruments},
        {Func::QryInvestorOpenCombinePosition, AnswerOpenCombinePositions},
        // Gateway answers.
        {Func::QryOrder, Answer<&Spi::OnRspQryOrder, &CTraderLog::OnRspQryOrder_Log, Decode>},
        {Func::QryTrade, Answer<&Spi::OnRspQryTrade, &CTraderLog::OnRspQryTrade_Log, Decode>},
        {Func::QryTradingAccount,
         Answer<&Spi::OnRspQryTradingAccount, &CTraderLog::OnRspQryTradingAccount_Log, Decode>},
        {Func::QryCFMMCTradingAccountKey, Answer<&Spi::OnRspQryCFMMCTradingAccountKey,
                                                 &CTraderLog::OnRspQryCFMMCTradingAccountKey_Log, Decode, NoRowCount>},
    };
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
