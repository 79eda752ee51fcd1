// Answers of the account, investor and position queries.
#include "workers/query_answers.h"

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "datamgr/data_mgr.h"
#include "foundation/code_dict.h"
#include "protocol/call_log.h"

namespace ov {

using namespace OrvantisAPI;
using Spi = CQarelFtdcTraderSpi;

namespace {

// A sum of two counts of the gateway's, saturated rather than overflowed:
// no sum of two ints leaves the range of 64 bits.
int Saturated(int64_t value)
{
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}
int Sum(int a, int b)
{
    return Saturated(int64_t{a} + b);
}
int Difference(int a, int b)
{
    return Saturated(int64_t{a} - b);
}

// The instrument of field k; when that is blank, the one named by its two
// parts in fields `parts` and `parts` + 1.
std::string Instrument(const CAnswerRow& row, int k, int parts)
{
    return row.IsBlank(k) ? std::string(row[parts]) + std::string(row[parts + 1]) : std::string(row[k]);
}

// 6114: the trading account. The withdraw quota was fetched into the data
// manager just before the rows, so every row of one query carries the same.
void Decode(const CAnswerRow& row, CQarelFtdcTradingAccountField& out)
{
    SetText(out.BrokerID, row.Request<CQarelFtdcQryTradingAccountField>().BrokerID);
    SetText(out.AccountID, row[3]);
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
    SetText(out.TradingDay, row.TradingDay());
    out.Credit = row.Double(26);
    out.Mortgage = row.Double(25);
    out.ExchangeMargin = row.Double(24);
    out.DeliveryMargin = row.Double(23) - row.Double(13) - row.Double(14);
    SetText(out.CurrencyID, "RMB");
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
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.MemberID, row[5]);
    SetText(out.AccountID, row[4]);
    out.KeyID = row.Int(6);
    SetText(out.CurrentKey, std::string(row[7]) + std::string(row[8]) + std::string(row[9]));
}

// 6045: the investor.
void Decode(const CAnswerRow& row, CQarelFtdcInvestorField& out)
{
    SetText(out.InvestorID, row[3]);
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorGroupID, row[21]);
    SetText(out.InvestorName, row[5]);
    out.IdentityKind = 'x';
    SetText(out.IdentityNumber, row[6]);
    out.IsActive = 1;
    SetText(out.Telephone, row[8]);
    SetText(out.Address, row[12]);
    SetText(out.OpenDate, row[32]);
    SetText(out.Mobile, row[25]);
}

// 6014: one position of one instrument, direction and hedge flag. The
// gateway gives the position and today's position in two parts each, and
// prices per unit: the costs are for the whole position.
void Decode(const CAnswerRow& row, CQarelFtdcInvestorPositionField& out)
{
    SetText(out.InstrumentID, row[5]);
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row.LoginUser());
    out.PositionDirection = row.Code(24, Dict::PosiDirectionIn);
    out.HedgeFlag = row.HedgeCode(6);
    out.PositionDate = '1';
    out.Position = Sum(row.Int(7), row.Int(9));
    out.TodayPosition = Sum(row.Int(20), row.Int(21));
    out.YesterdayPosition = Difference(out.Position, out.TodayPosition);
    const int multiple = row.VolumeMultiple(out.InstrumentID);
    out.PositionCost = row.Double(22) * out.Position * multiple;
    out.UsedMargin = row.Double(27);
    out.PositionProfit = row.Double(15);
    out.SettlementPrice = row.Double(22);
    SetText(out.TradingDay, row.TradingDay());
    out.OpenCost = row.Double(23) * out.Position * multiple;
}

// 6151: position details. A position opened today carries its trade number
// in field 24, an older one in field 5, which is also its settlement number.
void Decode(const CAnswerRow& row, CQarelFtdcInvestorPositionDetailField& out)
{
    SetText(out.InstrumentID, Instrument(row, 30, 12));
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[7]);
    out.HedgeFlag = row.HedgeCode(15);
    out.Direction = row.Code(14, Dict::DirectionIn);
    SetText(out.OpenDate, row[4]);
    SetText(out.TradeID, std::string_view(out.OpenDate) == row.TradingDay() ? row[24] : row[5]);
    out.Volume = row.Int(16);
    out.OpenPrice = row.Double(18);
    SetText(out.TradingDay, row[3]);
    out.SettlementNo = row.Int(5);
    out.TradeType = row[22] == "ordinary" ? '0' : '4';
    SetText(out.CombInstrumentID, row[26]);
    SetText(out.ExchangeID, row.Exchange(9));
    out.Margin = row.Double(19);
    out.ExchangeMarginAmount = row.Double(20);
    out.LastSettlementPrice = row.Double(28);
    out.SettlementPrice = row.Double(27);
}

// 6152: the legs of combination positions. A combination opened today
// carries its trade number in field 13, an older one in field 14, which is
// also its settlement number. The row names no investor of its own: the
// login's user stands there, as in the positions.
void Decode(const CAnswerRow& row, CQarelFtdcInvestorPositionCombineDetailField& out)
{
    SetText(out.TradingDay, row[3]);
    SetText(out.OpenDate, row[12]);
    SetText(out.ExchangeID, row.Exchange(4));
    out.SettlementNo = row.Int(14);
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row.LoginUser());
    SetText(out.CombinationTradeID, row[10]);
    SetText(out.TradeID, std::string_view(out.OpenDate) == row.TradingDay() ? row[13] : row[14]);
    SetText(out.InstrumentID, Instrument(row, 40, 15));
    out.HedgeFlag = row.HedgeCode(20);
    out.Direction = row.Code(21, Dict::DirectionIn);
    out.TotalAmount = row.Int(18);
    out.Margin = row.Double(30);
    out.ExchangeMarginAmount = row.Double(31);
    out.LegID = row.Int(8);
    out.LegMultiple = row.Int(38);
    SetText(out.CombInstrumentID, row[39]);
}

// 6097: electronic-warrant offsets.
void Decode(const CAnswerRow& row, CQarelFtdcEWarrantOffsetField& out)
{
    SetText(out.TradingDay, row[3]);
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[4]);
    SetText(out.ExchangeID, row.Exchange(5));
    SetText(out.InstrumentID, row[6]);
    out.Direction = row.Code(7, Dict::DirectionIn);
    out.HedgeFlag = row.HedgeCode(8);
    out.Volume = row.Int(9);
}

}  // namespace

void AddAccountAnswers(CAnswerTable& table)
{
    using AnswerOpt::NoRowCount;
    table.insert({
        {Func::QryTradingAccount,
         Answer<&Spi::OnRspQryTradingAccount, &CTraderLog::OnRspQryTradingAccount_Log, Decode>},
        {Func::QryCFMMCTradingAccountKey, Answer<&Spi::OnRspQryCFMMCTradingAccountKey,
                                                 &CTraderLog::OnRspQryCFMMCTradingAccountKey_Log, Decode, NoRowCount>},
        {Func::QryInvestor, Answer<&Spi::OnRspQryInvestor, &CTraderLog::OnRspQryInvestor_Log, Decode>},
        {Func::QryInvestorPosition,
         Answer<&Spi::OnRspQryInvestorPosition, &CTraderLog::OnRspQryInvestorPosition_Log, Decode>},
        {Func::QryInvestorPositionDetail,
         Answer<&Spi::OnRspQryInvestorPositionDetail, &CTraderLog::OnRspQryInvestorPositionDetail_Log, Decode>},
        {Func::QryInvestorPositionCombineDetail,
         Answer<&Spi::OnRspQryInvestorPositionCombineDetail, &CTraderLog::OnRspQryInvestorPositionCombineDetail_Log,
                Decode>},
        {Func::QryEWarrantOffset,
         Answer<&Spi::OnRspQryEWarrantOffset, &CTraderLog::OnRspQryEWarrantOffset_Log, Decode>},
    });
}

}  // namespace ov
