// Answers of the option queries whose rows describe orders: the exercise
// orders of the option interface (62572) and the answers of 6263 and 6264.
// They carry an order key "front#session#reference"; a row without one is
// given a key made up from its exchange and business codes. No call-log line.
#include "workers/query_answers.h"

#include <optional>

#include "foundation/code_dict.h"

namespace ov {

using namespace OrvantisAPI;
using Spi = COVOptionSpi;

namespace {

// The exchange text of the answers 6263 and 6264, which carry none.
constexpr const char* kOptionExchange = "SSE";
constexpr const char* kOptionCurrency = "RMB";

// 62572: one exercise order. Field 7 gives three values through three
// mappings.
void Decode(const CAnswerRow& row, COVExecOrderField& out)
{
    const std::optional<SOrderKey> key = row.KeySplit(32);
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[3]);
    SetText(out.InstrumentID, row[6]);
    SetText(out.ExecOrderRef, key ? std::string_view(key->ref) : row[4]);
    out.Volume = row.Int(9);
    out.RequestID = row.Int(31);
    SetText(out.BusinessCode, row[24]);
    out.HedgeFlag = row.HedgeCode(8);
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
    out.FrontID = key ? key->front : HashString(row[5]);
    out.SessionID = key ? key->session : HashString(out.BusinessCode);
    SetText(out.ClientProductInfo, row[30]);
    SetText(out.StatusText, row.StatusText(7));
    out.Code1 = row.Char(33);
    SetText(out.UnderlyingInstrumentID, row[4]);
    out.Code2 = row.Code(35, Dict::DirectionIn);
    out.Code3 = row.Char(37);
    out.Code4 = row.Code(36, Dict::ExecDirectionIn);
}

// 6263.
void Decode(const CAnswerRow& row, COVRspOption6263Field& out)
{
    const std::optional<SOrderKey> key = row.KeySplit(21);
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[3]);
    SetText(out.Text1, row[4]);
    SetText(out.InstrumentID, row[5]);
    SetText(out.Text2, row[6]);
    SetText(out.Text3, row[9]);
    SetText(out.Text4, row[10]);
    out.Price1 = row.Double(11);
    out.Price2 = row.Double(12);
    out.Number1 = row.Int(13);
    out.Price3 = row.Double(14);
    SetText(out.CurrencyID, kOptionCurrency);
    out.Number2 = row.Int(16);
    out.Code1 = row.Code(17, Dict::DirectionIn);
    SetText(out.ExchangeID, kOptionExchange);
    SetText(out.Text5, row[19]);
    out.Number3 = row.Int(20);
    SetText(out.Text6, key ? std::string_view(key->ref) : row[6]);
    out.FrontID = key ? key->front : HashString(out.ExchangeID);
    out.Number4 = key ? key->session : 0;
    out.Price4 = row.Double(22);
    out.Code2 = '0';
    SetText(out.Text7, row[24]);
    SetText(out.Text8, row[25]);
    out.Number5 = row.Int(26);
    out.Code3 = row.Code(27, Dict::OrderStatusIn);
    SetText(out.Text9, row[28]);
    SetText(out.Text10, row[29]);
    out.Code4 = row.Code(30, Dict::ProductClassIn);
    out.Code5 = row.Code(31, Dict::OffsetIn);
    SetText(out.Text11, row[32]);
}

// 6264: three whole numbers of the row are kept as prices.
void Decode(const CAnswerRow& row, COVRspOption6264Field& out)
{
    const auto number = [&row](int k) { return static_cast<double>(row.Int(k)); };
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[3]);
    SetText(out.Text1, row[4]);
    SetText(out.Text2, row[5]);
    SetText(out.CurrencyID, kOptionCurrency);
    SetText(out.ExchangeID, kOptionExchange);
    SetText(out.InstrumentID, row[9]);
    SetText(out.Text3, row[10]);
    out.Number1 = row.Int(11);
    out.Price1 = number(12);
    SetText(out.Text4, row[13]);
    SetText(out.Text5, row[14]);
    out.Code1 = row.Code(15, Dict::OffsetIn);
    SetText(out.Text6, row[16]);
    out.Price2 = number(17);
    SetText(out.Text7, row[18]);
    SetText(out.Text8, row[19]);
    out.Price3 = number(20);
    SetText(out.Text9, row[21]);
    out.Code2 = row.Code(22, Dict::OptionsTypeCpzdIn);
    out.Code3 = row.HedgeCode(23);
    out.Number2 = row.Int(24);
    out.Number3 = row.Int(25);
    out.Price4 = number(26);
    out.Price5 = number(27);
    SetText(out.Text10, row[28]);
}

}  // namespace

void AddExecOrderAnswers(CAnswerTable& table)
{
    table.insert({
        {Func::QryOVExecOrder, Answer<&Spi::OnRspQryOVExecOrder, nullptr, Decode>},
        {Func::Option6263, Answer<&Spi::OnRspOption6263, nullptr, Decode>},
        {Func::Option6264, Answer<&Spi::OnRspOption6264, nullptr, Decode>},
    });
}

}  // namespace ov
