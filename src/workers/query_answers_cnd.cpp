// Answers of the conditional-order interface's queries (6078, 6074), one
// order a row, and the order records that the trade answers of the other
// conditional-order functions share with them. No call-log line.
#include "workers/query_answers.h"

#include "datamgr/data_mgr.h"
#include "foundation/code_dict.h"
#include "workers/cnd_order_fields.h"

namespace ov {

using namespace OrvantisAPI;
using Spi = COVCndSpi;

// Field numbers below are those of a query row.
void FillCnd6077Order(const CAnswerRow& line, int shift, COVCnd6077OrderField& out)
{
    const auto f = [shift](int k) { return k + shift; };
    SetText(out.BrokerID, line.LoginBroker());
    SetText(out.InvestorID, line.LoginUser());
    out.CndOrderNo = line.Int(f(3));
    SetText(out.Text1, line[f(4)]);
    SetText(out.ExchangeID, line.Exchange(f(5)));
    SetText(out.InstrumentID, line[f(7)]);
    out.OrderStatus = line.IsBlank(f(8)) ? 'b' : line.Code(f(8), Dict::OrderStatusIn);
    out.OffsetFlag = line.Code(f(9), Dict::OffsetIn);
    out.HedgeFlag = line.Code(f(10), Dict::HedgeIn);
    out.Direction = line.Code(f(11), Dict::DirectionIn);
    out.Price1 = line.Double(f(12));
    out.Volume = line.Int(f(13));
    SetText(out.Text2, line[f(14)]);
    SetText(out.Text3, line[f(16)]);
    SetText(out.Text4, line[f(17)]);
    SetText(out.Text5, line[f(18)]);
    // The status's second character is field 10 of the line read, in a
    // trade answer (its offset flag) as in a query row (its hedge flag).
    out.Code1 = CTraderDataMgr::MapCondOrderStatus(line.Char(f(21)), line.Char(10));
    SetText(out.Text6, line[f(22)]);
    out.Code2 = line.Char(f(25));
    out.Number1 = line.Int(f(39));
    out.Code3 = line.Char(f(40));
    SetText(out.Text7, line[f(41)]);
    SetText(out.Text8, line[f(42)]);
    SetText(out.Text9, line[f(43)]);
}

void FillCnd6073Order(const CAnswerRow& line, int shift, COVCnd6073OrderField& out)
{
    const auto f = [shift](int k) { return k + shift; };
    SetText(out.BrokerID, line.LoginBroker());
    SetText(out.InvestorID, line[f(5)]);
    out.CndOrderNo = line.Int(f(3));
    SetText(out.Text1, line[f(4)]);
    SetText(out.InstrumentID, line[f(6)]);
    SetText(out.Text2, line[f(7)]);
    out.Price1 = line.Double(f(8));
    out.Price2 = line.Double(f(9));
    out.Code1 = line.Char(f(12));
    out.Price3 = line.Double(f(13));
    out.Price4 = line.Double(f(14));
    SetText(out.Text3, line[f(15)]);
    SetText(out.Text4, line[f(16)]);
    SetText(out.Text5, line[f(17)]);
    out.Code2 = line.Char(f(18));
    out.Number1 = line.Int(f(19));
    SetText(out.ExchangeID, line.Exchange(f(21)));
    SetText(out.Text6, line[f(23)]);
    SetText(out.Text7, line[f(24)]);
    out.OffsetFlag = line.Code(f(26), Dict::OffsetIn);
    out.HedgeFlag = line.Code(f(27), Dict::HedgeIn);
    out.Direction = line.Code(f(25), Dict::DirectionIn);
    out.Price5 = line.Double(f(29));
    out.Volume = line.Int(f(28));
    out.Code3 = line.Char(f(30));
    SetText(out.Text8, line[f(22)]);
    out.Code4 = line.Char(f(32));
    out.Price6 = line.Double(f(34));
    out.Price7 = line.Double(f(35));
}

namespace {

// 6078. A query row also says how its order is priced: "99999" in field 26
// puts the price of field 27 into Price2, a "0" in field 27 the price of
// field 26.
void Decode(const CAnswerRow& row, COVCnd6077OrderField& out)
{
    FillCnd6077Order(row, 0, out);
    if (row[26] == "99999") {
        out.Code4 = '0';
        out.Price2 = row.Double(27);
    } else if (row[27] == "0") {
        out.Code4 = '1';
        out.Price2 = row.Double(26);
    }
}

// 6074.
void Decode(const CAnswerRow& row, COVCnd6073OrderField& out)
{
    FillCnd6073Order(row, 0, out);
}

}  // namespace

void AddCndAnswers(CAnswerTable& table)
{
    table.insert({
        {Func::Cnd6078, Answer<&Spi::OnRspCnd6078, nullptr, Decode>},
        {Func::Cnd6074, Answer<&Spi::OnRspCnd6074, nullptr, Decode>},
    });
}

}  // namespace ov
