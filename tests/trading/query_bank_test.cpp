// The bank, transfer, settlement and notice queries through the public
// interface: the line the gateway receives and the records of rows in which
// each field holds a value of its own, with the serial-number cut, the
// settlement rule and the line end of the statement.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/trading/query_world.h"

namespace querytest {
namespace {

// Sends bank, settlement and notice requests to a scripted gateway and compares what goes out and
// what comes back. A request ID ties the steps together: a test takes a fresh one, scripts the
// reply under it and only then runs the request, so the answer is ready when the request goes out.
// Run returns the callbacks in order, and the last flag is checked on the final one. A row field
// that a test does not override holds its own number as text, so an expected "4" means that the
// value was read from field 4.
class QueryBank : public QueryWorld {};

// A transfer row that the query keeps: a kind of 01, 02 or 05 (field 17)
// and a result of 0 (field 16).
std::string TransferRow(const std::string& serial, const std::string& kind, const std::string& bank = "14")
{
    // Field 11 gets a fraction, so the amount check against 11.5 would notice a cut to whole
    // numbers. Fields not listed keep their own number, which is why TradeTime is expected as 18
    // and AccountID as 4.
    return Row(19, {{3, serial}, {11, "11.5"}, {14, bank}, {16, "0"}, {17, kind}, {19, "2"}});
}

TEST_F(QueryBank, TransferRowsCutTheSerialNumberAndTranslateTheCodes)
{
    const int id = NextId();
    // The row of kind 09 stands at the end of the reply, so the row before it must carry the last
    // flag. A flag tied to the final row received, rather than the final row kept, would fail
    // here.
    Script(id, ovsim::SReply::Rows({TransferRow("2026010500001234", "02"), TransferRow("", "05"),
                                    TransferRow("12345678", "01"), TransferRow("77", "09")}));
    CQarelFtdcQryTransferSerialField q{};
    std::strcpy(q.BrokerID, kBroker);
    std::strcpy(q.AccountID, kUser);
    const auto calls = Run(id, [&] { return Api().ReqQryTransferSerial(&q, id); });
    ExpectLine(id, "6043|9999|*|10001|*|");
    ASSERT_EQ(calls.size(), 3u);  // the kind 09 is not a transfer
    const auto t = calls[0].As<CQarelFtdcTransferSerialField>();
    // The serial loses its first eight characters: 2026010500001234 leaves 00001234. BankSerial
    // keeps that text with its zeros, while PlatformSerial and FuturesSerial hold it as the number
    // 1234.
    EXPECT_EQ(t.PlatformSerial, 1234);
    EXPECT_STREQ(t.TradeDate, "8");
    EXPECT_STREQ(t.TradingDay, "8");
    EXPECT_STREQ(t.TradeTime, "18");
    EXPECT_STREQ(t.TransferKindCode, "202002");
    EXPECT_STREQ(t.BankID, "14");
    EXPECT_EQ(t.BankAccountType, '1');
    EXPECT_STREQ(t.BankAccount, "6");
    EXPECT_STREQ(t.BankSerial, "00001234");
    EXPECT_STREQ(t.BrokerID, kBroker);
    EXPECT_STREQ(t.AccountID, "4");
    // InvestorID is the user, not a value of the row, although AccountID beside it comes from
    // field 4.
    EXPECT_STREQ(t.InvestorID, kUser);
    EXPECT_EQ(t.FuturesSerial, 1234);
    EXPECT_STREQ(t.CurrencyID, "USD");
    EXPECT_EQ(t.TradeAmount, 11.5);
    EXPECT_EQ(t.AvailabilityFlag, '1');
    EXPECT_STREQ(t.OperatorCode, "7");
    EXPECT_EQ(t.SessionID, 0);
    EXPECT_EQ(t.ErrorID, 0);
    EXPECT_FALSE(calls[0].last);

    const auto blank = calls[1].As<CQarelFtdcTransferSerialField>();
    // An empty serial does not drop the row; it gives an empty text and two zeros.
    EXPECT_STREQ(blank.BankSerial, "");
    EXPECT_EQ(blank.PlatformSerial, 0);
    EXPECT_EQ(blank.FuturesSerial, 0);
    EXPECT_STREQ(blank.TransferKindCode, "204002");
    // Eight characters have no bank part.
    const auto eight = calls[2].As<CQarelFtdcTransferSerialField>();
    EXPECT_STREQ(eight.BankSerial, "");
    EXPECT_EQ(eight.PlatformSerial, 0);
    EXPECT_STREQ(eight.TransferKindCode, "202001");
    EXPECT_TRUE(calls[2].last);
}

// The count of a bank answer is one more than its rows.
TEST_F(QueryBank, ContractBanksAndRegisteredAccounts)
{
    const std::vector<std::string> rows = {Row(8, {{8, "2"}}), Row(8, {{4, "B2"}, {8, "3"}})};
    // With 3 in the header and two rows behind it, a reader that took the number as the row count
    // would wait for a row that never comes. All three requests below get this same reply.
    const ovsim::SReply reply{"Y|3|", rows, {}};

    const int banks = NextId();
    Script(banks, reply);
    CQarelFtdcQryContractBankField cb{};
    std::strcpy(cb.BrokerID, kBroker);
    const auto bankCalls = Run(banks, [&] { return Api().ReqQryContractBank(&cb, banks); });
    // The request names only the broker, so the user 10001 in the line does not come from it.
    ExpectLine(banks, "6042|9999|*|10001|*|");
    ASSERT_EQ(bankCalls.size(), 2u);
    const auto b = bankCalls[0].As<CQarelFtdcContractBankField>();
    EXPECT_STREQ(b.BrokerID, kBroker);
    EXPECT_STREQ(b.BankID, "4");
    EXPECT_STREQ(b.BankBranchNo, "");
    EXPECT_STREQ(b.BankName, "5");
    EXPECT_TRUE(bankCalls[1].last);

    const int accounts = NextId();
    Script(accounts, reply);
    CQarelFtdcQryAccountregisterField ar{};
    std::strcpy(ar.BrokerID, kBroker);
    const auto accountCalls = Run(accounts, [&] { return Api().ReqQryAccountregister(&ar, accounts); });
    ExpectLine(accounts, "6042|9999|*|10001|*|");
    ASSERT_EQ(accountCalls.size(), 2u);
    // Both queries send function 6042 and receive the same rows, so the callback's name shows that
    // the answer went to the right query.
    EXPECT_EQ(accountCalls[0].name, "OnRspQryAccountregister");
    const auto a = accountCalls[0].As<CQarelFtdcAccountregisterField>();
    EXPECT_STREQ(a.TradeDay, kTradingDay);
    EXPECT_STREQ(a.BankID, "4");
    EXPECT_STREQ(a.BankAccount, "6");
    EXPECT_STREQ(a.BrokerID, kBroker);
    EXPECT_STREQ(a.AccountID, "3");
    EXPECT_STREQ(a.CurrencyID, "RMB");
    EXPECT_EQ(a.BankAccountType, '2');
    EXPECT_STREQ(a.CustomerName, "");
    EXPECT_TRUE(accountCalls[1].last);

    // One bank asked for: its row alone.
    const int one = NextId();
    Script(one, reply);
    std::strcpy(ar.BankID, "B2");
    // The reply still holds both rows, so the choice by BankID is made after the answer arrives.
    // The row of bank 4 is dropped, and B2 alone carries the last flag.
    const auto oneCall = Run(one, [&] { return Api().ReqQryAccountregister(&ar, one); });
    ASSERT_EQ(oneCall.size(), 1u);
    EXPECT_STREQ(oneCall[0].As<CQarelFtdcAccountregisterField>().BankID, "B2");
    EXPECT_TRUE(oneCall[0].last);
}

TEST_F(QueryBank, TheBankBalanceComesBackInTheRequestsRecord)
{
    const int id = NextId();
    // After its "Y" the answer's field k holds k - 1.
    Script(id, {"Y|" + Row(12, {{4, "2026010500004321"}}), {}, {}});
    CQarelFtdcReqQueryAccountField q{};
    std::strcpy(q.BankID, "1");
    // This differs from kBroker, so the check can tell the request's broker from the one expected
    // in the answer.
    std::strcpy(q.BrokerID, "other");
    std::strcpy(q.CustomerName, "Zhang");
    std::strcpy(q.AccountID, kUser);
    std::strcpy(q.Password, "secret");
    q.SessionID = 17;
    std::strcpy(q.CurrencyID, "RMB");
    q.RequestID = 23;
    const auto calls = Run(id, [&] { return Api().ReqQueryBankAccountMoneyByFuture(&q, id); });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].last);
    // Starts from the request, because fields the answer does not fill must come back as sent:
    // CustomerName, Password, SessionID, CurrencyID and RequestID. The lines below replace the
    // rest.
    auto want = q;
    std::strcpy(want.TransferKindCode, "204002");
    std::strcpy(want.BankID, "6");
    std::strcpy(want.BrokerID, kBroker);
    std::strcpy(want.TradeDate, kTradingDay);
    std::strcpy(want.TradeTime, "8");
    // The same cut as for transfers: 2026010500004321 leaves 00004321, and the number is 4321.
    std::strcpy(want.BankSerial, "00004321");
    std::strcpy(want.TradingDay, kTradingDay);
    want.PlatformSerial = 4321;
    want.CustomerType = '0';
    std::strcpy(want.BankAccount, "7");
    std::strcpy(want.AccountID, "3");
    want.FuturesSerial = 4321;
    std::strcpy(want.Digest, "11");
    want.BankAccountType = '1';
    const auto got = calls[0].As<CQarelFtdcReqQueryAccountField>();
    EXPECT_STREQ(got.BankID, want.BankID);
    EXPECT_STREQ(got.AccountID, want.AccountID);
    EXPECT_STREQ(got.BankSerial, want.BankSerial);
    // Compares the whole record, including fields not set above and any bytes left behind a
    // terminator when a shorter text replaced a longer one. The three text checks before it give a
    // readable message for the likelier differences.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof want), 0);
}

TEST_F(QueryBank, SettlementInfoAsksByMonthOrDayAndEndsEachLine)
{
    // Six characters ask for a month and send kind 2. Eight, seven or no characters send kind 1,
    // and the day goes into the line unchanged, even when it is empty.
    struct SCase {
        const char* day;
        const char* kind;
    } cases[] = {{"202601", "2"}, {"20260105", "1"}, {"", "1"}, {"2026011", "1"}};
    for (const auto& c : cases) {
        const int id = NextId();
        // The lengths lie around the limit once the two line-end characters are added: 499 + 2 =
        // 501 loses one, and 498 + 2 = 500 just fits.
        Script(id, ovsim::SReply::Rows({"abc|", std::string(499, 'x') + "|", std::string(498, 'y') + "|"}));
        CQarelFtdcQrySettlementInfoField q{};
        std::strcpy(q.BrokerID, kBroker);
        std::strcpy(q.InvestorID, kUser);
        std::strcpy(q.TradingDay, c.day);
        const auto calls = Run(id, [&] { return Api().ReqQrySettlementInfo(&q, id); });
        ExpectLine(id, std::string("6072|9999|*|10001|*|") + c.kind + "|" + c.day + "|");
        ASSERT_EQ(calls.size(), 3u);
        const auto s0 = calls[0].As<CQarelFtdcSettlementInfoField>();
        // The record carries kTradingDay whatever period was asked for, even the month 202601.
        EXPECT_STREQ(s0.TradingDay, kTradingDay);
        EXPECT_STREQ(s0.BrokerID, kBroker);
        EXPECT_STREQ(s0.InvestorID, kUser);
        EXPECT_EQ(s0.SettlementNo, 0);
        EXPECT_STREQ(s0.Content, "abc\r\n");
        // 500 characters at most: the line feed, then the carriage return go.
        EXPECT_EQ(std::string(calls[1].As<CQarelFtdcSettlementInfoField>().Content), std::string(499, 'x') + "\r");
        EXPECT_EQ(std::string(calls[2].As<CQarelFtdcSettlementInfoField>().Content), std::string(498, 'y') + "\r\n");
        EXPECT_TRUE(calls[2].last);
    }
}

TEST_F(QueryBank, TradingNoticesAndNotices)
{
    const int trading = NextId();
    Script(trading, ovsim::SReply::Rows({Row(9)}));
    CQarelFtdcQryTradingNoticeField tn{};
    std::strcpy(tn.BrokerID, kBroker);
    std::strcpy(tn.InvestorID, kUser);
    const auto tnCalls = Run(trading, [&] { return Api().ReqQryTradingNotice(&tn, trading); });
    // The request sets no dates, so both dates in the line are filled in by the library.
    ExpectLine(trading, "6090|9999|*|10001|*|1||20260105|20260105|");
    ASSERT_EQ(tnCalls.size(), 1u);
    const auto t = tnCalls[0].As<CQarelFtdcTradingNoticeField>();
    EXPECT_STREQ(t.BrokerID, kBroker);
    EXPECT_EQ(t.InvestorScope, '1');
    // Read from field 3 of the row, not copied from the request's InvestorID.
    EXPECT_STREQ(t.InvestorID, "3");
    EXPECT_EQ(t.SequenceGroup, 0);
    EXPECT_STREQ(t.UserID, "");
    EXPECT_STREQ(t.SendTime, "8");
    EXPECT_EQ(t.SequenceNo, 9);
    EXPECT_STREQ(t.ContentText, "6");
    EXPECT_TRUE(tnCalls[0].last);

    const int notice = NextId();
    // The two rows differ only in field 3, so the Content checks also prove their order.
    Script(notice, ovsim::SReply::Rows({Row(4), Row(4, {{3, "second"}})}));
    CQarelFtdcQryNoticeField n{};
    std::strcpy(n.BrokerID, kBroker);
    const auto nCalls = Run(notice, [&] { return Api().ReqQryNotice(&n, notice); });
    ExpectLine(notice, "6091|9999|*|10001|*|");
    ASSERT_EQ(nCalls.size(), 2u);
    const auto first = nCalls[0].As<CQarelFtdcNoticeField>();
    EXPECT_STREQ(first.BrokerID, kBroker);
    EXPECT_STREQ(first.Content, "3");
    EXPECT_STREQ(first.SequenceLabel, "");
    EXPECT_STREQ(nCalls[1].As<CQarelFtdcNoticeField>().Content, "second");
    EXPECT_TRUE(nCalls[1].last);
}

}  // namespace
}  // namespace querytest
