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
    Set(out.BrokerID, row.LoginBroker());
    Set(out.InvestorID, row[3]);
    Set(out.InstrumentID, row[6]);
    Set(out.ExecOrderRef, key ? std::string_view(key->ref) : row[4]);
    out.Volume = row.Int(9);
    out.RequestID = row.Int(31);
    Set(out.BusinessCode, row[24]);
    out.HedgeFlag = row.HedgeCode(8);
    Set(out.LocalExecOrderNo, row[4]);
    Set(out.ExchangeID, row.Exchange(5));
    Set(out.ClientCode, row[12]);
    Set(out.ExchangeInstrumentID, row.ExchangeInstrument(out.InstrumentID));
    out.InstallNo = 0;
    out.SubmitStatus = row.Code(7, Dict::SubmitStatusIn);
    Set(out.TradingDay, row.TradingDay());
    out.SettlementNo = row.Int(25);
    Set(out.ExchangeExecOrderID, row[11]);
    Set(out.InsertDate, row.TradingDay());
    Set(out.InsertTime, row[13]);
    Set(out.CancelTime, row[17]);
    out.ExecResult = row.Code(7, Dict::ExecResultIn);
    out.FrontID = key ? key->front : HashString(row[5]);
    out.SessionID = key ? key->session : HashString(out.BusinessCode);
    Set(out.ClientProductInfo, row[30]);
    Set(out.StatusText, row.StatusText(7));
    out.Code1 = row.Char(33);
    Set(out.UnderlyingInstrumentID, row[4]);
    out.Code2 = row.Code(35, Dict::DirectionIn);
    out.Code3 = row.Char(37);
    out.Code4 = row.Code(36, Dict::ExecDirectionIn);
}

// 6263.
void Decode(const CAnswerRow& row, COVRspOption6263Field& out)
{
    const std::optional<SOrderKey> key = row.KeySplit(21);
    Set(out.BrokerID, row.LoginBroker());
    Set(out.InvestorID, row[3]);
    Set(out.Text1, row[4]);
    Set(out.InstrumentID, row[5]);
    Set(out.Text2, row[6]);
    Set(out.Text3, row[9]);
    Set(out.Text4, row[10]);
    out.Price1 = row.Double(11);
    out.Price2 = row.Double(12);
    out.Number1 = row.Int(13);
    out.Price3 = row.Double(14);
    Set(out.CurrencyID, kOptionCurrency);
    out.Number2 = row.Int(16);
    out.Code1 = row.Code(17, Dict::DirectionIn);
    Set(out.ExchangeID, kOptionExchange);
    Set(out.Text5, row[19]);
    out.Number3 = row.Int(20);
    Set(out.Text6, key ? std::string_view(key->ref) : row[6]);
    out.FrontID = key ? key->front : HashString(out.ExchangeID);
    out.Number4 = key ? key->session : 0;
    out.Price4 = row.Double(22);
    out.Code2 = '0';
    Set(out.Text7, row[24]);
    Set(out.Text8, row[25]);
    out.Number5 = row.Int(26);
    out.Code3 = row.Code(27, Dict::OrderStatusIn);
    Set(out.Text9, row[28]);
    Set(out.Text10, row[29]);
    out.Code4 = row.Code(30, Dict::ProductClassIn);
    out.Code5 = row.Code(31, Dict::OffsetIn);
    Set(out.Text11, row[32]);
}

// 6264: three whole numbers of the row are kept as prices.
void Decode(const CAnswerRow& row, COVRspOption6264Field& out)
{
    const auto number = [&row](int k) { return static_cast<double>(row.Int(k)); };
    Set(out.BrokerID, row.LoginBroker());
    Set(out.InvestorID, row[3]);
    Set(out.Text1, row[4]);
    Set(out.Text2, row[5]);
    Set(out.CurrencyID, kOptionCurrency);
    Set(out.ExchangeID, kOptionExchange);
    Set(out.InstrumentID, row[9]);
    Set(out.Text3, row[10]);
    out.Number1 = row.Int(11);
    out.Price1 = number(12);
    Set(out.Text4, row[13]);
    Set(out.Text5, row[14]);
    out.Code1 = row.Code(15, Dict::OffsetIn);
    Set(out.Text6, row[16]);
    out.Price2 = number(17);
    Set(out.Text7, row[18]);
    Set(out.Text8, row[19]);
    out.Price3 = number(20);
    Set(out.Text9, row[21]);
    out.Code2 = row.Code(22, Dict::OptionsTypeCpzdIn);
    out.Code3 = row.HedgeCode(23);
    out.Number2 = row.Int(24);
    out.Number3 = row.Int(25);
    out.Price4 = number(26);
    out.Price5 = number(27);
    Set(out.Text10, row[28]);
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
