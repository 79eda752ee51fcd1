// Answers of the reference-data queries: those the library gives itself
// (from the request record, the data manager and its tables; their text is
// the request's own and is not read) and the gateway's exchanges, products,
// trading codes and broker trading parameters.
#include "workers/query_answers.h"

#include <string_view>

#include "datamgr/data_mgr.h"
#include "foundation/code_dict.h"
#include "protocol/call_log.h"

namespace ov {

using namespace OrvantisAPI;
using Spi = CQarelFtdcTraderSpi;

namespace {

// 1001: the three algorithm codes follow the exchange of the request.
void Decode(const CAnswerRow& row, CQarelFtdcBrokerTradingAlgosField& out)
{
    const auto request = row.Request<CQarelFtdcQryBrokerTradingAlgosField>();
    SetText(out.BrokerID, request.BrokerID);
    SetText(out.ExchangeID, request.ExchangeID);
    SetText(out.InstrumentID, request.InstrumentID);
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
    SetText(out.BrokerID, request.BrokerID);
    SetText(out.InvestorID, request.InvestorID);
    SetText(out.ConfirmDate, row.TradingDay());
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

// 6038: exchanges.
void Decode(const CAnswerRow& row, CQarelFtdcExchangeField& out)
{
    SetText(out.ExchangeID, row.Exchange(3));
    SetText(out.ExchangeName, row[4]);
    out.ExchangeAttribute = '0';
}

// 6168: products. Field 8 is the smallest order of either kind.
void Decode(const CAnswerRow& row, CQarelFtdcProductField& out)
{
    SetText(out.ProductID, row[5]);
    SetText(out.ProductName, row[6]);
    SetText(out.ExchangeID, row.Exchange(3));
    out.ProductKind = row.Code(14, Dict::ProductClassIn);
    out.ContractMultiplier = row.Int(7);
    out.PriceTick = row.Double(20);
    out.MaxMarketOrderVolume = row.Int(9);
    out.MinMarketOrderVolume = row.Int(8);
    out.MaxLimitOrderVolume = row.Int(10);
    out.MinLimitOrderVolume = row.Int(8);
    out.PositionType = '1';
    SetText(out.TradeCurrencyID, row.StrCode(17, StrDict::CurrencyIn));
    SetText(out.ExchangeProductID, row[4]);
}

// 6040: trading codes. IsActive holds the code of the character '1' (49)
// or '2' (50) as an int; a code on CFFEX is always '1'.
void Decode(const CAnswerRow& row, CQarelFtdcTradingCodeField& out)
{
    constexpr int kCodeOfOne = 49;
    constexpr int kCodeOfTwo = 50;
    SetText(out.InvestorID, row[3]);
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.ExchangeID, row.Exchange(4));
    SetText(out.ClientCode, row[5]);
    out.IsActive = std::string_view(out.ExchangeID) != "CFFEX" && row.Int(6) == 2 ? kCodeOfTwo : kCodeOfOne;
    out.ClientCodeType = row.Code(8, Dict::HedgeIn);
}

// 6026: the broker's trading parameters, also from an answer without rows.
void Decode(const CAnswerRow& row, CQarelFtdcBrokerTradingParamsField& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row.LoginUser());
    out.MarginPriceKind = '4';
    out.Algorithm = row[5] == "T1" ? '2' : '1';
    out.AvailableWithCloseProfit = '0';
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
        {Func::QryExchange, Answer<&Spi::OnRspQryExchange, &CTraderLog::OnRspQryExchange_Log, Decode>},
        {Func::QryProduct, Answer<&Spi::OnRspQryProduct, &CTraderLog::OnRspQryProduct_Log, Decode>},
        {Func::QryTradingCode, Answer<&Spi::OnRspQryTradingCode, &CTraderLog::OnRspQryTradingCode_Log, Decode>},
        {Func::QryBrokerTradingParams,
         Answer<&Spi::OnRspQryBrokerTradingParams, &CTraderLog::OnRspQryBrokerTradingParams_Log, Decode, NoRowCount>},
    });
}

}  // namespace ov
