// Answers of the account, investor and position queries.
#include "workers/query_answers.h"

#include <string>

#include "datamgr/data_mgr.h"
#include "protocol/call_log.h"

namespace ov {

using namespace OrvantisAPI;
using Spi = CQarelFtdcTraderSpi;

namespace {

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

void AddAccountAnswers(CAnswerTable& table)
{
    using AnswerOpt::NoRowCount;
    table.insert({
        {Func::QryTradingAccount,
         Answer<&Spi::OnRspQryTradingAccount, &CTraderLog::OnRspQryTradingAccount_Log, Decode>},
        {Func::QryCFMMCTradingAccountKey, Answer<&Spi::OnRspQryCFMMCTradingAccountKey,
                                                 &CTraderLog::OnRspQryCFMMCTradingAccountKey_Log, Decode, NoRowCount>},
    });
}

}  // namespace ov
