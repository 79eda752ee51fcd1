// Answers of the depth market data queries: the rows of all instruments
// (6150) and the single answer of one (6017), which carries the same values
// one field further right, after its "Y". An empty price is the largest
// finite double, which marks a price the market does not have.
#include "workers/query_answers.h"

#include <cfloat>

#include "protocol/call_log.h"

namespace ov {

using namespace OrvantisAPI;
using Spi = CQarelFtdcTraderSpi;

namespace {

// S is 0 for a row and 1 for the single answer.
template <int S>
void DecodeMarket(const CAnswerRow& row, CQarelFtdcDepthMarketDataField& out)
{
    SetText(out.TradingDay, row[45 + S]);
    SetText(out.InstrumentID, row[5 + S]);
    SetText(out.ExchangeID, row.Exchange(3 + S));
    SetText(out.ExchangeInstrumentID, row.ExchangeInstrument(out.InstrumentID));
    out.LastPrice = row.Price(11 + S);
    out.PrevSettlementPrice = row.Price(21 + S);
    out.PrevClosePrice = row.Price(7 + S);
    out.PrevOpenInterest = row.Price(44 + S);
    out.OpenPrice = row.Price(8 + S);
    out.HighestPrice = row.Price(9 + S);
    out.LowestPrice = row.Price(10 + S);
    out.Volume = row.Int(12 + S);
    out.Turnover = row.Price(13 + S);
    out.OpenInterest = row.Price(25 + S);
    out.ClosePrice = row.Price(43 + S);
    out.UpperLimitPrice = row.Price(19 + S);
    out.LowerLimitPrice = row.Price(20 + S);
    out.PrevDelta = row.Price(49 + S);
    out.CurrentDelta = row.Price(48 + S);
    SetText(out.UpdateTime, row[46 + S]);
    const int milliseconds = row.Int(47 + S);
    out.UpdateMilliseconds = milliseconds % 1000;
    out.BidPrice1 = row.Price(15 + S);
    out.BidVolume1 = row.Int(17 + S);
    out.AskPrice1 = row.Price(16 + S);
    out.AskVolume1 = row.Int(18 + S);
    out.BidPrice2 = row.Price(28 + S);
    out.BidVolume2 = row.Int(27 + S);
    out.AskPrice2 = row.Price(36 + S);
    out.AskVolume2 = row.Int(35 + S);
    out.BidPrice3 = row.Price(30 + S);
    out.BidVolume3 = row.Int(29 + S);
    out.AskPrice3 = row.Price(38 + S);
    out.AskVolume3 = row.Int(37 + S);
    out.BidPrice4 = row.Price(32 + S);
    out.BidVolume4 = row.Int(31 + S);
    out.AskPrice4 = row.Price(40 + S);
    out.AskVolume4 = row.Int(39 + S);
    out.BidPrice5 = row.Price(34 + S);
    out.BidVolume5 = row.Int(33 + S);
    out.AskPrice5 = row.Price(42 + S);
    out.AskVolume5 = row.Int(41 + S);

    // Below a second the millisecond field carries no settlement: field 22
    // is then the average price. From a second on it is the settlement, and
    // the average is the turnover per lot and unit of the contract.
    const double price = row.Price(22 + S);
    if (milliseconds < 1000) {
        out.SettlementPrice = DBL_MAX;
        out.AveragePrice = price;
    } else {
        out.SettlementPrice = price;
        out.AveragePrice = out.Volume == 0 ? DBL_MAX
                                           : out.Turnover / static_cast<double>(out.Volume) /
                                                 static_cast<double>(row.VolumeMultiple(out.InstrumentID));
    }
}

}  // namespace

void AddMarketAnswers(CAnswerTable& table)
{
    using AnswerOpt::NoRowCount;
    table.insert({
        {Func::QryDepthMarketData,
         Answer<&Spi::OnRspQryDepthMarketData, &CTraderLog::OnRspQryDepthMarketData_Log, DecodeMarket<0>>},
        {Func::QryDepthMarketDataOne,
         Answer<&Spi::OnRspQryDepthMarketData, &CTraderLog::OnRspQryDepthMarketData_Log, DecodeMarket<1>, NoRowCount>},
    });
}

}  // namespace ov
