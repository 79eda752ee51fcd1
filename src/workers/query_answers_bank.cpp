// Answers of the bank, transfer, settlement and notice queries.
#include <string>
#include <string_view>

#include "foundation/code_dict.h"
#include "foundation/gbk.h"
#include "protocol/call_log.h"
#include "protocol/func_no.h"
#include "workers/query_answers.h"

namespace ov {

using namespace OrvantisAPI;
using Spi = CQarelFtdcTraderSpi;

namespace {

// The bank's part of the gateway's serial number of a transfer: its text
// from the ninth character on, both as the bank's serial text and as the
// platform's and the futures side's serial numbers.
template <class Record>
void SetSerials(const CAnswerRow& row, int k, Record& out)
{
    const std::string_view tail = row.Tail(k);
    SetText(out.BankSerial, tail);
    out.PlatformSerial = ToInt(tail);
    out.FuturesSerial = ToInt(tail);
}

// 6043: bank-futures transfers.
void Decode(const CAnswerRow& row, CQarelFtdcTransferSerialField& out)
{
    SetSerials(row, 3, out);
    SetText(out.TradeDate, row[8]);
    SetText(out.TradingDay, row[8]);
    SetText(out.TradeTime, row[18]);
    SetText(out.TransferKindCode, row.StrCode(17, StrDict::BankKindIn));
    SetText(out.BankID, row[14]);
    out.BankAccountType = '1';
    SetText(out.BankAccount, row[6]);
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.AccountID, row[4]);
    SetText(out.InvestorID, row.LoginUser());
    SetText(out.CurrencyID, row.StrCode(19, StrDict::CurrencyIn));
    out.TradeAmount = row.Double(11);
    out.AvailabilityFlag = '1';
    SetText(out.OperatorCode, row[7]);
}

// 6042: the banks that the broker has contracts with.
void Decode(const CAnswerRow& row, CQarelFtdcContractBankField& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.BankID, row[4]);
    SetText(out.BankName, row[5]);
}

// 60421: the investor's registered bank accounts.
void Decode(const CAnswerRow& row, CQarelFtdcAccountregisterField& out)
{
    SetText(out.TradeDay, row.TradingDay());
    SetText(out.BankID, row[4]);
    SetText(out.BankAccount, row[6]);
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.AccountID, row[3]);
    SetText(out.CurrencyID, "RMB");
    out.BankAccountType = row.Char(8);
}

// 60415: the bank balance, into the request's own record.
void Decode(const CAnswerRow& row, CQarelFtdcReqQueryAccountField& out)
{
    SetText(out.TransferKindCode, "204002");
    SetText(out.BankID, row[7]);
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.TradeDate, row.TradingDay());
    SetText(out.TradeTime, row[9]);
    SetSerials(row, 5, out);
    SetText(out.TradingDay, row.TradingDay());
    out.CustomerType = '0';
    SetText(out.BankAccount, row[8]);
    SetText(out.AccountID, row[4]);
    SetText(out.Digest, row[12]);
    out.BankAccountType = '1';
}

// 6072: one line of the settlement statement, with its line end.
void Decode(const CAnswerRow& row, CQarelFtdcSettlementInfoField& out)
{
    SetText(out.TradingDay, row.TradingDay());
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row.LoginUser());
    SetText(out.Content, std::string(row[3]) + "\r\n");
}

// 6090: trading notices.
void Decode(const CAnswerRow& row, CQarelFtdcTradingNoticeField& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    out.InvestorScope = '1';
    SetText(out.InvestorID, row[3]);
    SetText(out.SendTime, row[8]);
    out.SequenceNo = row.Int(9);
    SetText(out.ContentText, row[6]);
}

// 6091: notices.
void Decode(const CAnswerRow& row, CQarelFtdcNoticeField& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.Content, row[3]);
}

}  // namespace

void AddBankAnswers(CAnswerTable& table)
{
    constexpr unsigned kSingleFromRequest = AnswerOpt::NoRowCount | AnswerOpt::FromRequest;
    table.insert({
        {Func::QryTransferSerial,
         Answer<&Spi::OnRspQryTransferSerial, &CTraderLog::OnRspQryTransferSerial_Log, Decode>},
        {Func::QryContractBank, Answer<&Spi::OnRspQryContractBank, &CTraderLog::OnRspQryContractBank_Log, Decode>},
        {Func::QryAccountregister,
         Answer<&Spi::OnRspQryAccountregister, &CTraderLog::OnRspQryAccountregister_Log, Decode>},
        {Func::QueryBankAccountMoney,
         Answer<&Spi::OnRspQueryBankAccountMoneyByFuture, &CTraderLog::OnRspQueryBankAccountMoneyByFuture_Log, Decode,
                kSingleFromRequest>},
        {Func::QrySettlementInfo,
         Answer<&Spi::OnRspQrySettlementInfo, &CTraderLog::OnRspQrySettlementInfo_Log, Decode>},
        {Func::QryTradingNotice, Answer<&Spi::OnRspQryTradingNotice, &CTraderLog::OnRspQryTradingNotice_Log, Decode>},
        {Func::QryNotice, Answer<&Spi::OnRspQryNotice, &CTraderLog::OnRspQryNotice_Log, Decode>},
    });
}

}  // namespace ov
