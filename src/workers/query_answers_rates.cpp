// Answers of the rate and maximum-volume queries, and of the exchange
// margin rates.
#include <optional>
#include <string>

#include "datamgr/field_text.h"
#include "foundation/code_dict.h"
#include "protocol/call_log.h"
#include "protocol/func_no.h"
#include "workers/query_answers.h"

namespace ov {

using namespace OrvantisAPI;
using Spi = CQarelFtdcTraderSpi;

namespace {

// The instrument of a rate row: field k, or when it is blank the product
// and the delivery month of fields 7 and 8 joined.
template <size_t N>
void SetRateInstrument(char (&instrument)[N], const CAnswerRow& row, int k)
{
    if (row.IsBlank(k)) {
        SetText(instrument, std::string(row[7]) + std::string(row[8]));
    } else {
        SetText(instrument, row[k]);
    }
}

// 6130: margin rates. A row carries the ratios of the three hedge flags;
// the request's hedge flag picks one of them, none picks all three.
using MarginRateDelivery = CDelivery<&Spi::OnRspQryInstrumentMarginRate>;

void Deliver(const CAnswerRow& row, CQarelFtdcInstrumentMarginRateField& out, const MarginRateDelivery& deliver)
{
    SetRateInstrument(out.InstrumentID, row, 21);
    out.InvestorScope = '1';
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[4]);
    out.IsRelative = 0;
    // The four ratios of a hedge flag, from field `first` on: long by
    // volume, long by amount, short by volume, short by amount.
    const auto ratios = [&](char hedge, int first) -> CQarelFtdcInstrumentMarginRateField& {
        out.HedgeFlag = hedge;
        out.LongMarginRatioByVolume = row.Double(first);
        out.LongMarginRatioByAmount = row.Double(first + 1);
        out.ShortMarginRatioByVolume = row.Double(first + 2);
        out.ShortMarginRatioByAmount = row.Double(first + 3);
        return out;
    };
    const bool last = deliver.RowIsLast();
    switch (row.Request<CQarelFtdcQryInstrumentMarginRateField>().HedgeFlag) {
    case '\0':
        deliver(ratios('1', 9), false);
        deliver(ratios('3', 13), false);
        deliver(ratios('2', 17), last);
        break;
    case '1':
        deliver(ratios('1', 9), last);
        break;
    case '3':
        deliver(ratios('3', 13), last);
        break;
    case '2':
        deliver(ratios('2', 17), last);
        break;
    default:
        // A hedge flag that no row has: the query still ends, without a
        // record, so that the application does not wait for ever.
        if (last) {
            deliver.End();
        }
        break;
    }
}

// 6129 and 61291: commission rates; opening and closing share their ratios.
template <class Record>
void DecodeCommission(const CAnswerRow& row, Record& out)
{
    SetRateInstrument(out.InstrumentID, row, 23);
    out.InvestorScope = '1';
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[4]);
    out.OpenRatioByAmount = row.Double(10);
    out.OpenRatioByVolume = row.Double(9);
    out.CloseRatioByAmount = row.Double(10);
    out.CloseRatioByVolume = row.Double(9);
    out.CloseTodayRatioByAmount = row.Double(12);
    out.CloseTodayRatioByVolume = row.Double(11);
}

void Decode(const CAnswerRow& row, CQarelFtdcInstrumentCommissionRateField& out)
{
    DecodeCommission(row, out);
}

void Decode(const CAnswerRow& row, CQarelFtdcOptionInstrCommRateField& out)
{
    DecodeCommission(row, out);
    out.StrikeRatioByAmount = row.Double(22);
    out.StrikeRatioByVolume = row.Double(21);
}

// 6044, 6068, 6108: the largest volume, put into the request's own record
// (whose instrument stays as the application gave it).
void DecodeMaxOpen(const CAnswerRow& row, CQarelFtdcQueryMaxOrderVolumeField& out)
{
    out.MaxVolume = row.Int(4);
}

// Closing a long position or today's position has a volume of its own;
// any other request keeps its own.
void DecodeMaxClose(const CAnswerRow& row, CQarelFtdcQueryMaxOrderVolumeField& out)
{
    if (out.OffsetFlag == '1') {
        out.MaxVolume = row.Int(6);
    } else if (out.OffsetFlag == '3') {
        out.MaxVolume = row.Int(7);
    }
}

void DecodeMaxComb(const CAnswerRow& row, CQarelFtdcQueryMaxOrderVolumeField& out)
{
    SetText(out.InvestorID, row[4]);
    out.MaxVolume = out.OffsetFlag == '0' ? row.Int(7) : row.Int(8);
}

// 6128: exchange margin rates, of the request's instrument.
using ExchangeMarginRateDelivery = CDelivery<&Spi::OnRspQryExchangeMarginRate>;

void Deliver(const CAnswerRow& row, CQarelFtdcExchangeMarginRateField& out, const ExchangeMarginRateDelivery& deliver)
{
    const auto request = row.Request<CQarelFtdcQryExchangeMarginRateField>();
    const std::optional<char> hedge = ExchangeMarginRateHedge(request.HedgeFlag, row);
    if (!hedge) {
        return;
    }
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InstrumentID, FieldView(request.InstrumentID));
    out.HedgeFlag = *hedge;
    out.LongMarginRatioByAmount = row.Double(15);
    out.LongMarginRatioByVolume = row.Double(16);
    out.ShortMarginRatioByAmount = row.Double(17);
    out.ShortMarginRatioByVolume = row.Double(18);
    // The one row of a chosen hedge flag is the answer.
    deliver(out, IsHedgeChoice(request.HedgeFlag) || deliver.RowIsLast());
}

}  // namespace

bool IsHedgeChoice(char requested)
{
    return requested == '1' || requested == '2' || requested == '3';
}

std::optional<char> ExchangeMarginRateHedge(char requested, const CRow& row)
{
    const char code = row.Char(8);
    switch (requested) {
    case '1':
        return code == '0' ? std::optional<char>('1') : std::nullopt;
    case '2':
        return code == '2' ? std::optional<char>('2') : std::nullopt;
    case '3':
        return code == '1' ? std::optional<char>('3') : std::nullopt;
    default:
        return row.Code(8, Dict::HedgeIn);
    }
}

void AddRateAnswers(CAnswerTable& table)
{
    constexpr unsigned kSingleFromRequest = AnswerOpt::NoRowCount | AnswerOpt::FromRequest;
    table.insert({
        {Func::QryInstrumentMarginRate,
         AnswerRecords<&Spi::OnRspQryInstrumentMarginRate, &CTraderLog::OnRspQryInstrumentMarginRate_Log, Deliver>},
        {Func::QryInstrumentCommissionRate,
         Answer<&Spi::OnRspQryInstrumentCommissionRate, &CTraderLog::OnRspQryInstrumentCommissionRate_Log, Decode>},
        {Func::QryOptionInstrCommRate, Answer<&Spi::OnRspQryOptionInstrCommRate, nullptr, Decode>},
        {Func::QryMaxOrderVolumeOpen, Answer<&Spi::OnRspQueryMaxOrderVolume, &CTraderLog::OnRspQueryMaxOrderVolume_Log,
                                             DecodeMaxOpen, kSingleFromRequest>},
        {Func::QryMaxOrderVolumeClose, Answer<&Spi::OnRspQueryMaxOrderVolume, &CTraderLog::OnRspQueryMaxOrderVolume_Log,
                                              DecodeMaxClose, AnswerOpt::FromRequest>},
        {Func::QryMaxOrderVolumeComb, Answer<&Spi::OnRspQueryMaxOrderVolume, &CTraderLog::OnRspQueryMaxOrderVolume_Log,
                                             DecodeMaxComb, kSingleFromRequest>},
        {Func::QryExchangeMarginRate, AnswerRecords<&Spi::OnRspQryExchangeMarginRate, nullptr, Deliver>},
    });
}

}  // namespace ov
