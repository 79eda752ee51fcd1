// Answers of the Xtr interface's strategy, notice, product-URL, rate and
// 6093 / 6331 queries. Rows begin at field 3; the single answers 6093 and
// 6331 have "Y" in field 3 and their data from field 4.
#include "workers/query_answers.h"

#include <string>
#include <string_view>

#include "datamgr/data_mgr.h"
#include "protocol/call_log.h"

namespace ov {

using namespace OrvantisAPI;
using Xtr = COVXtrSpi;

namespace {

// The fifth character of field k; NUL when the field is shorter.
char FifthChar(const CAnswerRow& row, int k)
{
    const std::string_view field = row[k];
    return field.size() >= 5 ? field[4] : '\0';
}

// '2' for a leg whose field is exactly "-1", else '1'.
char LegFlag(const CAnswerRow& row, int k)
{
    return row[k] == "-1" ? '2' : '1';
}

// 6034: close strategies.
void Decode(const CAnswerRow& row, COVCloseStrategyField& out)
{
    SetText(out.ExchangeID, row.Exchange(3));
    SetText(out.StrategyName, row[4]);
    out.StrategyCode = FifthChar(row, 5);
}

// 6104: combination strategies, four legs of five fields from field 9.
void Decode(const CAnswerRow& row, COVCombStrategyField& out)
{
    SetText(out.ExchangeID, row.Exchange(3));
    SetText(out.Text1, row[4]);
    out.Code1 = row.Char(5);
    out.Code2 = row.Code(6, Dict::DirectionIn);
    const char text2[] = {row.Code(7, Dict::OffsetIn), '\0'};
    SetText(out.Text2, text2);
    out.LegCount = row.Int(8);
    const auto leg = [&](int k, char& code1, char& code2, double& price1, char& code3, double& price2) {
        code1 = row.Code(k, Dict::DirectionIn);
        code2 = row.Code(k + 1, Dict::OffsetIn);
        price1 = row.Double(k + 2);
        code3 = LegFlag(row, k + 3);
        price2 = row.Double(k + 4);
    };
    leg(9, out.Leg1Code1, out.Leg1Code2, out.Leg1Price1, out.Leg1Code3, out.Leg1Price2);
    leg(14, out.Leg2Code1, out.Leg2Code2, out.Leg2Price1, out.Leg2Code3, out.Leg2Price2);
    leg(19, out.Leg3Code1, out.Leg3Code2, out.Leg3Price1, out.Leg3Code3, out.Leg3Price2);
    leg(24, out.Leg4Code1, out.Leg4Code2, out.Leg4Price1, out.Leg4Code3, out.Leg4Price2);
    SetText(out.StrategyName, row[29]);
}

// 6167: option combination strategies: the leg count in field 7, then four
// legs of seven fields from field 8.
void Decode(const CAnswerRow& row, COVOptionCombStrategyField& out)
{
    SetText(out.ExchangeID, row.Exchange(3));
    SetText(out.Text1, row[4]);
    out.Code1 = row.Code(5, Dict::DirectionIn);
    SetText(out.Text2, row[6]);
    out.LegCount = row.Int(7);
    const auto leg = [&](int k, char& code1, char& code2, char& code3, char& code4, char& code5, double& price1,
                         double& price2) {
        code1 = row.Char(k);
        code2 = row.Code(k + 1, Dict::DirectionIn);
        code3 = row.Code(k + 2, Dict::OptionsTypeCpzdIn);
        code4 = row.Char(k + 3);
        code5 = row.Code(k + 4, Dict::OffsetIn);
        price1 = row.Double(k + 5);
        price2 = row.Double(k + 6);
    };
    leg(8, out.Leg1Code1, out.Leg1Code2, out.Leg1Code3, out.Leg1Code4, out.Leg1Code5, out.Leg1Price1, out.Leg1Price2);
    leg(15, out.Leg2Code1, out.Leg2Code2, out.Leg2Code3, out.Leg2Code4, out.Leg2Code5, out.Leg2Price1, out.Leg2Price2);
    leg(22, out.Leg3Code1, out.Leg3Code2, out.Leg3Code3, out.Leg3Code4, out.Leg3Code5, out.Leg3Price1, out.Leg3Price2);
    leg(29, out.Leg4Code1, out.Leg4Code2, out.Leg4Code3, out.Leg4Code4, out.Leg4Code5, out.Leg4Price1, out.Leg4Price2);
    out.Code2 = row.Char(36);
}

// 6093, a single answer.
void Decode(const CAnswerRow& row, COVRspXtr6093Field& out)
{
    SetText(out.Text1, row[4]);
    SetText(out.Text2, row[5]);
    SetText(out.Text3, row[6]);
    SetText(out.Text4, row[7]);
    out.Amount1 = row.Double(8);
    out.Amount2 = row.Double(9);
    out.Amount3 = row.Double(10);
    out.Amount4 = row.Double(11);
    out.Amount5 = row.Double(12);
    out.Amount6 = row.Double(13);
    SetText(out.CurrencyID, row.StrCode(14, StrDict::CurrencyIn));
}

// 60901: trading notices of function 6090.
void Decode(const CAnswerRow& row, COVTradingNoticeField& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[3]);
    out.NoticeType = row.Char(4);
    SetText(out.NoticeTitle, row[5]);
    SetText(out.ContentText, row[6]);
    SetText(out.NoticeDate, row[7]);
    SetText(out.SendTime, row[8]);
    out.SequenceNo = row.Int(9);
    out.NoticeFlag = row.Char(10);
}

// 3001: each row carries one URL; the rest is the block that the query
// thread kept from the answer's header.
void Decode(const CAnswerRow& row, COVUserProductUrlField& out)
{
    out = row.Instance().DataMgr().GetUserProductUrlInfo();
    SetText(out.UrlText, row[7]);
}

// 6169: cross rates.
void Decode(const CAnswerRow& row, COVCrossRateField& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.Text1, row[4]);
    SetText(out.ExchangeID, row.Exchange(3));
    SetText(out.InstrumentID, row[5]);
    out.Rate1 = row.Double(6);
    out.Rate2 = row.Double(7);
}

// 6331, a single answer.
void Decode(const CAnswerRow& row, COVRspXtr6331Field& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row.LoginUser());
    out.Number1 = row.Int(4);
    out.Number2 = row.Int(5);
}

}  // namespace

void AddXtrAnswers(CAnswerTable& table)
{
    using AnswerOpt::NoRowCount;
    using Log = CTraderLog;
    table.insert({
        {Func::QryCloseStrategy, Answer<&Xtr::OnRspQryCloseStrategy, &Log::OnRspQryCloseStrategy_Log, Decode>},
        {Func::QryCombStrategy, Answer<&Xtr::OnRspQryCombStrategy, &Log::OnRspQryCombStrategy_Log, Decode>},
        {Func::QryOptionCombStrategy, Answer<&Xtr::OnRspQryOptionCombStrategy, nullptr, Decode>},
        {Func::Xtr6093, Answer<&Xtr::OnRspXtr6093, nullptr, Decode, NoRowCount>},
        {Func::Xtr6090, Answer<&Xtr::OnRspXtr6090, nullptr, Decode>},
        {Func::QryUserProductUrl, Answer<&Xtr::OnRspQryUserProductUrl, &Log::OnRspQryUserProductUrl_Log, Decode>},
        {Func::QryCrossRate, Answer<&Xtr::OnRspQryCrossRate, &Log::OnRspQryCrossRate_Log, Decode>},
        {Func::Xtr6331, Answer<&Xtr::OnRspXtr6331, nullptr, Decode, NoRowCount>},
    });
}

}  // namespace ov
