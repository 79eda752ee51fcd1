// The call log: its line forms over sample records, each record's member list
// against the record's layout, and lines stored through the real API log.
//
// In the sample records member i holds "t<i>", i or i.5 by its type; chars
// run A, B, C... in record order. A member written twice, left out or moved
// shows in the line.
#include "protocol/call_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "foundation/api_log.h"
#include "foundation/gbk.h"
#include "foundation/log_test_support.h"
#include "foundation/text_util.h"
#include "protocol/call_log_members.h"
#include "trading/recorders.h"

namespace ov {
namespace {

using namespace OrvantisAPI;
using Lines = std::vector<std::string>;

// One line as the sink received it. The text is held by value, so it stays valid after the sink
// call has returned.
struct SCaught {
    int level;
    std::string line;
};
// Catch has no context argument, so what it receives has to land in a global. LinesOf empties it
// before a call and copies the texts out afterwards; one LinesOf inside another would therefore
// lose the outer call's lines.
std::vector<SCaught> g_caught;  // the sink runs on the test's own thread

// The sink LinesOf installs. It builds a std::string from `line`, which must therefore be a
// NUL-terminated text and not null.
void Catch(int level, const char* line)
{
    g_caught.push_back({level, line});
}

// The lines that `call` writes, each checked to be of `level`.
Lines LinesOf(const std::function<void()>& call, int level = CAPILog::kLevelCall)
{
    // Lines of an earlier call would otherwise be counted as this call's.
    g_caught.clear();
    CTraderLog::SetSink(&Catch);
    call();
    // Taking the sink out again matters to CallLogFile, whose lines must go to the API log's file
    // and not to g_caught.
    CTraderLog::SetSink(nullptr);
    Lines lines;
    for (const auto& c : g_caught) {
        // A wrong level is reported with its line but does not stop the loop, so the caller still
        // compares the complete list of texts.
        EXPECT_EQ(c.level, level) << c.line;
        lines.push_back(c.line);
    }
    return lines;
}

// `text` written n times in a row; zero or a negative n gives an empty string.
std::string Repeat(const std::string& text, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += text;
    }
    return out;
}

// C++20 wants designators in declaration order, which keeps the numbers in step with the record:
// LimitPrice is member 9 and prints as 9.500000. ExtraNumber2 is set although the request line
// ends with ExtraNumber1, so a list that ran one member too far would show "22|".
const CQarelFtdcInputOrderField kInputOrder{.BrokerID = "t0",
                                            .InvestorID = "t1",
                                            .InstrumentID = "t2",
                                            .OrderRef = "t3",
                                            .UserID = "t4",
                                            .PriceType = 'A',
                                            .Direction = 'B',
                                            .OffsetFlags = "t7",
                                            .HedgeFlags = "t8",
                                            .LimitPrice = 9.5,
                                            .OrderVolume = 10,
                                            .ValidityType = 'C',
                                            .ValidUntilDate = "t12",
                                            .VolumeRule = 'D',
                                            .MinimumVolume = 14,
                                            .ConditionKind = 'E',
                                            .StopPrice = 16.5,
                                            .ForcedCloseReason = 'F',
                                            .AutoSuspend = 18,
                                            .BusinessCode = "t19",
                                            .RequestID = 20,
                                            .ExtraNumber1 = 21,
                                            .ExtraNumber2 = 22};

// The first 21 members repeat kInputOrder's, value for value. The last two, t55 and 56, lie behind
// the point where the order lines stop; they are filled so that a line running on would differ
// from kOrderValues.
const CQarelFtdcOrderField kOrder{.BrokerID = "t0",
                                  .InvestorID = "t1",
                                  .InstrumentID = "t2",
                                  .OrderRef = "t3",
                                  .UserID = "t4",
                                  .PriceType = 'A',
                                  .Direction = 'B',
                                  .OffsetFlags = "t7",
                                  .HedgeFlags = "t8",
                                  .LimitPrice = 9.5,
                                  .OrderVolume = 10,
                                  .ValidityType = 'C',
                                  .ValidUntilDate = "t12",
                                  .VolumeRule = 'D',
                                  .MinimumVolume = 14,
                                  .ConditionKind = 'E',
                                  .StopPrice = 16.5,
                                  .ForcedCloseReason = 'F',
                                  .AutoSuspend = 18,
                                  .BusinessCode = "t19",
                                  .RequestID = 20,
                                  .LocalOrderNo = "t21",
                                  .ExchangeID = "t22",
                                  .MemberID = "t23",
                                  .ClientCode = "t24",
                                  .ExchangeInstrumentID = "t25",
                                  .ExchangeTraderID = "t26",
                                  .InstallNo = 27,
                                  .SubmitStatus = 'G',
                                  .NoticeSequence = 29,
                                  .TradingDay = "t30",
                                  .SettlementNo = 31,
                                  .ExchangeOrderID = "t32",
                                  .OrderSource = 'H',
                                  .OrderStatus = 'I',
                                  .OrderType = 'J',
                                  .TradedVolume = 36,
                                  .RemainingVolume = 37,
                                  .InsertDate = "t38",
                                  .InsertTime = "t39",
                                  .ActiveTime = "t40",
                                  .SuspendTime = "t41",
                                  .UpdateTime = "t42",
                                  .CancelTime = "t43",
                                  .ActingTraderID = "t44",
                                  .ClearingMemberID = "t45",
                                  .SequenceNo = 46,
                                  .FrontID = 47,
                                  .SessionID = 48,
                                  .ClientProductInfo = "t49",
                                  .StatusText = "t50",
                                  .UserForcedClose = 51,
                                  .ActingUserID = "t52",
                                  .BrokerOrderSeqNo = 53,
                                  .RelatedExchangeOrderID = "t54",
                                  .ReservedText1 = "t55",
                                  .ExtraNumber1 = 56};
// Up to RelatedExchangeOrderID.
const std::string kOrderValues =
    "t0|t1|t2|t3|t4|A|B|t7|t8|9.500000|10|C|t12|D|14|E|16.500000|F|18|t19|20|t21|t22|t23|t24|t25|t26|27|G|29|t30|31|"
    "t32|H|I|J|36|37|t38|t39|t40|t41|t42|t43|t44|t45|46|47|48|t49|t50|51|t52|53|t54|";

// Members 17 and 19 are the passwords and hold words of their own instead of t17 and t19, so
// PasswordsReachNoLine can search for them. The request line writes the whole record, while the
// bank answers take just BankID (t1) and AccountID (t18) from it.
const CQarelFtdcReqTransferField kTransfer{.TransferKindCode = "t0",
                                           .BankID = "t1",
                                           .BankBranchCode = "t2",
                                           .BrokerID = "t3",
                                           .BrokerBranchCode = "t4",
                                           .TradeDate = "t5",
                                           .TradeTime = "t6",
                                           .BankSerial = "t7",
                                           .TradingDay = "t8",
                                           .PlatformSerial = 9,
                                           .IsLastFragment = 'A',
                                           .SessionID = 11,
                                           .CustomerName = "t12",
                                           .IdentityType = 'B',
                                           .IdentityNumber = "t14",
                                           .CustomerType = 'C',
                                           .BankAccount = "t16",
                                           .BankPassword = "bankpw",
                                           .AccountID = "t18",
                                           .Password = "futpw",
                                           .InstallNo = 20,
                                           .FuturesSerial = 21,
                                           .UserID = "t22",
                                           .VerifyIdentityFlag = 'D',
                                           .CurrencyID = "t24",
                                           .TradeAmount = 25.5,
                                           .FuturesWithdrawableAmount = 26.5,
                                           .FeePayer = 'E',
                                           .CustomerFee = 28.5,
                                           .BrokerFee = 29.5,
                                           .Message = "t30",
                                           .Digest = "t31",
                                           .BankAccountType = 'F',
                                           .DeviceID = "dv",
                                           .BankFundsAccountType = 'G',
                                           .BrokerCodeAtBank = "t35",
                                           .BankFundsAccount = "t36",
                                           .BankPasswordFlag = 'H',
                                           .FundsPasswordFlag = 'I',
                                           .OperatorNo = "t39",
                                           .RequestID = 40,
                                           .TransferNo = 41,
                                           .TransferStatus = 'J'};

// Two amounts leave the i.5 pattern to pin the number format: -3.25 must keep its sign (-3.250000)
// and 0.1234567 must be rounded to six decimals (0.123457). ReserveBalance and what follows it are
// set but must not show, as the line ends with member 29. The members between ExtAmount1 (32) and
// ExtAmount14 (45) are not named and so are zero.
const CQarelFtdcTradingAccountField kAccount{.BrokerID = "t0",
                                             .AccountID = "t1",
                                             .PrevMortgage = 2.5,
                                             .PrevCredit = -3.25,
                                             .PrevDeposit = 0.1234567,
                                             .PrevBalance = 5.5,
                                             .PrevMargin = 6.5,
                                             .InterestBase = 7.5,
                                             .Interest = 8.5,
                                             .Deposit = 9.5,
                                             .Withdraw = 10.5,
                                             .FrozenMargin = 11.5,
                                             .FrozenCash = 12.5,
                                             .FrozenCommission = 13.5,
                                             .CurrentMargin = 14.5,
                                             .CashIn = 15.5,
                                             .Commission = 16.5,
                                             .CloseProfit = 17.5,
                                             .PositionProfit = 18.5,
                                             .Balance = 19.5,
                                             .Available = 20.5,
                                             .WithdrawQuota = 21.5,
                                             .Reserve = 22.5,
                                             .TradingDay = "t23",
                                             .SettlementNo = 24,
                                             .Credit = 25.5,
                                             .Mortgage = 26.5,
                                             .ExchangeMargin = 27.5,
                                             .DeliveryMargin = 28.5,
                                             .ExchangeDeliveryMargin = 29.5,
                                             .ReserveBalance = 30.5,
                                             .CurrencyID = "t31",
                                             .ExtAmount1 = 32.5,
                                             .ExtAmount14 = 45.5};

// Serves two lines of different order. The request writes the 14 members as they stand here; the
// answer leaves out members 2, 4 and 11 and moves others, giving t0, t1, t3, 5, 6, t7, t13, t12,
// t8, 10.500000, A.
const CQarelFtdcInputOrderActionField kAction{.BrokerID = "t0",
                                              .InvestorID = "t1",
                                              .OrderActionRef = 2,
                                              .OrderRef = "t3",
                                              .RequestID = 4,
                                              .FrontID = 5,
                                              .SessionID = 6,
                                              .ExchangeID = "t7",
                                              .ExchangeOrderID = "t8",
                                              .ActionFlag = 'A',
                                              .LimitPrice = 10.5,
                                              .VolumeChange = 11,
                                              .UserID = "t12",
                                              .InstrumentID = "t13"};

// Its four codes sit at positions 7, 11, 15 and 16 and read A to D in the line, so two codes
// swapped with each other would be noticed.
const CQarelFtdcAccountregisterField kRegister{.TradeDay = "t0",
                                               .BankID = "t1",
                                               .BankBranchCode = "t2",
                                               .BankAccount = "t3",
                                               .BrokerID = "t4",
                                               .BrokerBranchCode = "t5",
                                               .AccountID = "t6",
                                               .IdentityType = 'A',
                                               .IdentityNumber = "t8",
                                               .CustomerName = "t9",
                                               .CurrencyID = "t10",
                                               .OpenOrClose = 'B',
                                               .RegDate = "t12",
                                               .OutDate = "t13",
                                               .TransferNo = 14,
                                               .CustomerType = 'C',
                                               .BankAccountType = 'D'};

// Constant because several tests share it; CallLogFile changes a copy. Password is member 3, where
// a line must show the mask instead of "loginpw".
const CQarelFtdcReqUserLoginField kLogin{.TradingDay = "t0",
                                         .BrokerID = "t1",
                                         .UserID = "t2",
                                         .Password = "loginpw",
                                         .ClientProductInfo = "t4",
                                         .CertAuthorityInfo = "t5",
                                         .CertExtraInfo = "t6",
                                         .ReservedText1 = "t7",
                                         .CertLoginText = "t8",
                                         .ClientIPAddress = "t9"};
// Filled by position, so the values rely on the record's member order: two ids, then the old and
// the new password. The two differ, so a search shows which of them got through.
const CQarelFtdcUserPasswordUpdateField kPasswords{"t0", "t1", "oldpw", "newpw"};
// The same values in the account's own record type, which has its own request and answer calls.
const CQarelFtdcTradingAccountPasswordUpdateField kAccountPasswords{"t0", "t1", "oldpw", "newpw"};
// Three codes in a row followed by a count: a code written as a number would show as 65 instead of
// A.
const CQarelFtdcQueryMaxOrderVolumeField kMaxVolume{"t0", "t1", "t2", 'A', 'B', 'C', 6};
// Member 3 is negative on purpose: its line must read -3, which a conversion to an unsigned type
// would spoil.
const CQarelFtdcTradingNoticeField kNotice{"t0", 'A', "t2", -3, "t4", "t5", 6, "t7"};
// The answer line skips member 3, so "t3" must not turn up between t2 and A.
const COVExecOrderVolumeField kExecVolume{"t0", "t1", "t2", "t3", 'A', 5, 6, 7, 8, 'B'};
// This record and the next hold equal values, so the two query lines differ only in their heads
// and request numbers.
const COVQryInvestorOpenPositionField kOpenPosition{"t0", "t1", "t2"};
const COVQryInvestorOpenCombinePositionField kOpenCombine{"t0", "t1", "t2"};

// ErrorID alone decides between record and error block: with 0 the text beside it is ignored and
// the record is written.
const CQarelFtdcRspInfoField kSuccess{0, "whatever the text"};
// A negative ErrorID counts as an error too, so the check has to be for non-zero and not for
// greater than zero.
const CQarelFtdcRspInfoField kLocalReject{-3, "x"};

// One row of the LineForms table. `call` may write several lines; `lines` is the complete list in
// order, so an extra line fails the row just as a missing or changed one does.
struct SLineCase {
    const char* name;
    std::function<void()> call;
    Lines lines;
};

// Compares whole lines, so field order, separators, number format and trailing blanks are fixed to
// the character. A request line is the head, "$", the request number and the fields, each followed
// by '|'; an answer puts true or false after the number. A change to a line form has to be made in
// this table as well.
TEST(CallLog, LineForms)
{
    // Not constant, because its text is set in the next step. The error case captures it by
    // reference, which holds since the cases run before this test returns.
    CQarelFtdcRspInfoField refused{15, ""};
    // The expected line is built from the same OV_GBK text, so the comparison is of GBK bytes
    // whatever the encoding of the source file.
    SetText(refused.ErrorMsg, OV_GBK("Orvantis平台:报单引用字段错误"));
    // The fields of a zero detail record: seven empty ones, 0, 0.000000, an empty one, 0, three
    // empty ones, ten amounts, 0 and a last amount. Numbers still print as zeros while texts and
    // codes print nothing between their bars, so the field count stays the same. The blank at the
    // end is part of the line form.
    const std::string zeroDetail = "|||||||0|0.000000||0||||" + Repeat("0.000000|", 10) + "0|0.000000| ";

    // The lambdas reach the sample records without capturing them, as those live at namespace
    // scope. The string in each row is the message shown when the row fails.
    const SLineCase cases[] = {
        // Requests: all members, or all up to one; passwords masked.
        {"order insert stops after ExtraNumber1",
         [] { CTraderLog::ReqOrderInsert_Log(&kInputOrder, 7); },
         {"CTraderLog::ReqOrderInsert_Log:$7|t0|t1|t2|t3|t4|A|B|t7|t8|9.500000|10|C|t12|D|14|E|16.500000|F|18|t19|20|"
          "21|"}},
        {"order action, all members",
         [] { CTraderLog::ReqOrderAction_Log(&kAction, 8); },
         {"CTraderLog::ReqOrderAction_Log:$8|t0|t1|2|t3|4|5|6|t7|t8|A|10.500000|11|t12|t13|"}},
        {"login masks its password",
         [] { CTraderLog::ReqUserLogin_Log(&kLogin, 1); },
         {"CTraderLog::ReqUserLogin_Log:$1|t0|t1|t2|******|t4|t5|t6|t7|t8|t9|"}},
        {"password change masks both passwords",
         [] { CTraderLog::ReqUserPasswordUpdate_Log(&kPasswords, 2); },
         {"CTraderLog::ReqUserPasswordUpdate_Log:$2|t0|t1|******|******|"}},
        {"account password change masks both passwords",
         [] { CTraderLog::ReqTradingAccountPasswordUpdate_Log(&kAccountPasswords, 3); },
         {"CTraderLog::ReqTradingAccountPasswordUpdate_Log:$3|t0|t1|******|******|"}},
        {"bank transfer masks the bank and the futures password",
         [] { CTraderLog::ReqFromBankToFutureByFuture_Log(&kTransfer, 4); },
         {"CTraderLog::ReqFromBankToFutureByFuture_Log:$4|t0|t1|t2|t3|t4|t5|t6|t7|t8|9|A|11|t12|B|t14|C|t16|******|t18|"
          "******|20|21|t22|D|t24|25.500000|26.500000|E|28.500000|29.500000|t30|t31|F|dv|G|t35|t36|H|I|t39|40|41|J|"}},
        {"max volume: codes as characters, the volume as a number",
         [] { CTraderLog::ReqQueryMaxOrderVolume_Log(&kMaxVolume, 5); },
         {"CTraderLog::ReqQueryMaxOrderVolume_Log:$5|t0|t1|t2|A|B|C|6|"}},
        {"a text filling its array without a NUL is printed to the array's end",
         [] {
             CQarelFtdcQryExchangeField q;
             // Overwrites the terminator's place as well, so only the array's size can end the
             // text. The nine X in the expected line are sizeof(ExchangeID); a plain "%s" would
             // read on into whatever follows the array.
             std::memset(q.ExchangeID, 'X', sizeof(q.ExchangeID));
             CTraderLog::ReqQryExchange_Log(&q, 6);
         },
         {"CTraderLog::ReqQryExchange_Log:$6|XXXXXXXXX|"}},
        {"the open-position queries head their lines without the class",
         [] {
             // These two heads lack "_Log:" as well as the class name: the call's name is followed
             // directly by "$" and the request number.
             CTraderLog::ReqQueryInvestorOpenPosition_Log(&kOpenPosition, 7);
             CTraderLog::ReqQueryInvestorOpenCombinePosition_Log(&kOpenCombine, 8);
         },
         {"ReqQueryInvestorOpenPosition$7|t0|t1|t2|", "ReqQueryInvestorOpenCombinePosition$8|t0|t1|t2|"}},
        {"a NULL record names the call",
         [] {
             // The request number does not appear in this form, so 7 to 10 leave no trace. The
             // open-position and bulk cancel calls, whose normal lines have special forms, share
             // the common text here.
             CTraderLog::ReqOrderInsert_Log(nullptr, 7);
             CTraderLog::ReqQryQuote_Log(nullptr, 8);
             CTraderLog::ReqQueryInvestorOpenPosition_Log(nullptr, 9);
             CTraderLog::ReqBulkCancelOrder_Log(nullptr, 10);
         },
         {"The input parameters of function ReqOrderInsert is NULL!",
          "The input parameters of function ReqQryQuote is NULL!",
          "The input parameters of function ReqQueryInvestorOpenPosition is NULL!",
          "The input parameters of function ReqBulkCancelOrder is NULL!"}},

        // Answers and pushes.
        {"order insert answer lists its own members; ErrorID 0 is success whatever the text",
         [] { CTraderLog::OnRspOrderInsert_Log(&kInputOrder, &kSuccess, 7, false); },
         {"CTraderLog::OnRspOrderInsert_Log:$7|false|t0|t1|t2|t3|t4|A|B|t7|t8|9.500000|10|C|16.500000|"}},
        {"order action answer lists its members in its own order",
         [] { CTraderLog::OnRspOrderAction_Log(&kAction, nullptr, 8, true); },
         {"CTraderLog::OnRspOrderAction_Log:$8|true|t0|t1|t3|5|6|t7|t13|t12|t8|10.500000|A|"}},
        {"order query answer and order push stop after RelatedExchangeOrderID",
         [] {
             // Both calls share one value list. The answer puts "9|false|" before it, whereas the
             // push has neither a request number nor a last flag, so its values start right after
             // the "$".
             CTraderLog::OnRspQryOrder_Log(&kOrder, &kSuccess, 9, false);
             CTraderLog::OnRtnOrder_Log(&kOrder);
         },
         {"CTraderLog::OnRspQryOrder_Log:$9|false|" + kOrderValues, "CTraderLog::OnRtnOrder_Log:$" + kOrderValues}},
        {"account answer: six decimals, stops after ExchangeDeliveryMargin",
         [] { CTraderLog::OnRspQryTradingAccount_Log(&kAccount, nullptr, 3, true); },
         {"CTraderLog::OnRspQryTradingAccount_Log:$3|true|t0|t1|2.500000|-3.250000|0.123457|5.500000|6.500000|7.500000|"
          "8.500000|9.500000|10.500000|11.500000|12.500000|13.500000|14.500000|15.500000|16.500000|17.500000|18.500000|"
          "19.500000|20.500000|21.500000|22.500000|t23|24|25.500000|26.500000|27.500000|28.500000|29.500000|"}},
        {"a short member in decimal",
         [] { CTraderLog::OnRspQryTradingNotice_Log(&kNotice, nullptr, 4, true); },
         {"CTraderLog::OnRspQryTradingNotice_Log:$4|true|t0|A|t2|-3|t4|t5|6|t7|"}},
        {"password change answers mask both passwords",
         [] {
             // A null info pointer counts as success, as an ErrorID of 0 does, so the record's
             // fields are written and not the error block.
             CTraderLog::OnRspUserPasswordUpdate_Log(&kPasswords, nullptr, 5, true);
             CTraderLog::OnRspTradingAccountPasswordUpdate_Log(&kAccountPasswords, nullptr, 6, true);
         },
         {"CTraderLog::OnRspUserPasswordUpdate_Log:$5|true|t0|t1|******|******|",
          "CTraderLog::OnRspTradingAccountPasswordUpdate_Log:$6|true|t0|t1|******|******|"}},
        {"exercise volume answer lists its own members",
         [] { CTraderLog::OnRspQryExecOrderVolume_Log(&kExecVolume, nullptr, 7, true); },
         {"CTraderLog::OnRspQryExecOrderVolume_Log:$7|true|t0|t1|t2|A|5|6|7|8|B|"}},
        {"account register answer has a blank after the last flag",
         [] { CTraderLog::OnRspQryAccountregister_Log(&kRegister, nullptr, 7, true); },
         {"CTraderLog::OnRspQryAccountregister_Log:$7|true |t0|t1|t2|t3|t4|t5|t6|A|t8|t9|t10|B|t12|t13|14|C|D|"}},
        {"bank answers write bank and account and end with a blank",
         [] {
             CTraderLog::OnRspFromBankToFutureByFuture_Log(&kTransfer, nullptr, 7, true);
             CTraderLog::OnRspFromFutureToBankByFuture_Log(&kTransfer, nullptr, 8, false);
             // Without a record both fields are empty but keep their bars: "true|", "|", "|" and
             // the final blank make "true||| ".
             CTraderLog::OnRspQueryBankAccountMoneyByFuture_Log(nullptr, nullptr, 9, true);
         },
         {"CTraderLog::OnRspFromBankToFutureByFuture_Log:$7|true|t1|t18| ",
          "CTraderLog::OnRspFromFutureToBankByFuture_Log:$8|false|t1|t18| ",
          "CTraderLog::OnRspQueryBankAccountMoneyByFuture_Log:$9|true||| "}},
        {"a NULL answer record is written as a zero one; NUL codes are empty",
         [] {
             // A NULL record in an answer is no fault, unlike in a request: the line keeps its
             // full shape with zero values. Both position calls must give the same fields, one
             // with a null info pointer and one with ErrorID 0.
             CTraderLog::OnRspQryInvestorPositionDetail_Log(nullptr, nullptr, 3, false);
             CTraderLog::OnRspQryInvestorOpenPosition_Log(nullptr, &kSuccess, 4, true);
         },
         {"CTraderLog::OnRspQryInvestorPositionDetail_Log:$3|false|" + zeroDetail,
          "CTraderLog::OnRspQryInvestorOpenPosition_Log:$4|true|" + zeroDetail}},
        {"an error answer writes the error block in place of the record",
         [&refused] {
             // The record is given here but none of its values may appear: the line holds only the
             // request number, the last flag, ErrorID and ErrorMsg. The head changes too, to
             // "Error" and the call's name without class and "_Log:".
             CTraderLog::OnRspOrderInsert_Log(&kInputOrder, &refused, 7, true);
             // The error block does not depend on the record, so a null one changes nothing.
             CTraderLog::OnRspQuoteAction_Log(nullptr, &kLocalReject, 9, false);
             // The special blanks belong to the normal lines only: the account register's error
             // line has none after "true", and the position detail's below has none at its end.
             CTraderLog::OnRspQryAccountregister_Log(&kRegister, &kLocalReject, 10, true);
             CTraderLog::OnRspQryInvestorPositionDetail_Log(nullptr, &kLocalReject, 11, true);
         },
         {std::string("ErrorOnRspOrderInsert$7|true|15|") + OV_GBK("Orvantis平台:报单引用字段错误") + "|",
          "ErrorOnRspQuoteAction$9|false|-3|x|", "ErrorOnRspQryAccountregister$10|true|-3|x|",
          "ErrorOnRspQryInvestorPositionDetail$11|true|-3|x|"}},

        // Set-up and connection.
        {"set-up lines",
         [] {
             // The recorder is built on the log, so the log is declared first and destroyed last.
             // Here the recorder merely supplies a pointer that is not null; its address must not
             // show in any line.
             ovtest::CCallLog log;
             ovtest::CTraderRecorder spi(log);
             CTraderLog::OnFrontConnected_Log();
             // The reason is written in hexadecimal with its 0x prefix; in decimal this line would
             // read 8194.
             CTraderLog::OnFrontDisconnected_Log(0x2002);
             CTraderLog::Init_Log();
             CTraderLog::Release_Log();
             CTraderLog::GetTradingDay_Log("20240902");
             CTraderLog::RegisterFront_Log("tcp://127.0.0.1:17001");
             // A null address is written as the word NULL within the usual form. RegisterSpi and
             // LoadExtApi instead have a separate "is NULL!" line for a null pointer.
             CTraderLog::RegisterNameServer_Log(nullptr);
             CTraderLog::RegisterSpi_Log(&spi);
             CTraderLog::RegisterSpi_Log(nullptr);
             CTraderLog::SubscribePrivateTopic_Log(2);
             CTraderLog::SubscribePublicTopic_Log(0);
             CTraderLog::LoadExtApi_Log(&spi);
             CTraderLog::LoadExtApi_Log(nullptr);
         },
         {"OnFrontConnected", "CTraderLog::OnFrontDisconnected_Log:$0x2002|", "Init", "Release",
          "CTraderLog::GetTradingDay_Log:$20240902|", "CTraderLog::RegisterFront_Log:$tcp://127.0.0.1:17001|",
          "CTraderLog::RegisterNameServer_Log:$NULL|", "CTraderLog::RegisterSpi_Log",
          "CTraderLog::RegisterSpi_Log is NULL!", "CTraderLog::SubscribePrivateTopic_Log:$2|",
          "CTraderLog::SubscribePublicTopic_Log:$0|", "LoadExtApi", "LoadExtApi is NULL!"}},
    };
    for (const auto& c : cases) {
        // An EXPECT, so one wrong row does not hide the rows after it.
        EXPECT_EQ(LinesOf(c.call), c.lines) << c.name;
    }
}

// Looks for the password words themselves, whatever the line's form, and so still holds when the
// forms in LineForms are changed. A new call whose record carries a password has to be added here
// by hand.
TEST(CallLog, PasswordsReachNoLine)
{
    const Lines lines = LinesOf([] {
        // Zeroed, then given only its two passwords: the other fields print as empty or zero, and
        // the line must still contain the mask.
        CQarelFtdcReqQueryAccountField query{};
        SetText(query.BankPassword, "bankpw");
        SetText(query.Password, "futpw");
        CTraderLog::ReqUserLogin_Log(&kLogin, 1);
        CTraderLog::ReqUserPasswordUpdate_Log(&kPasswords, 2);
        CTraderLog::OnRspUserPasswordUpdate_Log(&kPasswords, nullptr, 2, true);
        CTraderLog::ReqTradingAccountPasswordUpdate_Log(&kAccountPasswords, 3);
        CTraderLog::OnRspTradingAccountPasswordUpdate_Log(&kAccountPasswords, nullptr, 3, true);
        CTraderLog::ReqFromBankToFutureByFuture_Log(&kTransfer, 4);
        CTraderLog::ReqFromFutureToBankByFuture_Log(&kTransfer, 5);
        CTraderLog::ReqQueryBankAccountMoneyByFuture_Log(&query, 6);
    });
    // One line for each of the eight calls. It must be an ASSERT: with no lines caught the loop
    // below would have nothing to check and the test would pass.
    ASSERT_EQ(lines.size(), 8u);
    for (const auto& line : lines) {
        // Every password value set in the records used above; a new sample value must be added
        // here or its leak goes unnoticed.
        for (const char* secret : {"loginpw", "oldpw", "newpw", "bankpw", "futpw"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
        // A line that simply dropped the password field would pass the search above; this demands
        // the mask as a field of its own. One match is enough, since a second password left
        // readable is caught by the search.
        EXPECT_NE(line.find("|******|"), std::string::npos) << line;
    }
}

// Checks the masking function by itself and then through both calls that log an address, so a call
// that stopped using it would fail even while the function is right.
TEST(CallLog, AddressesAreLoggedWithoutTheirProxyPassword)
{
    struct SCase {
        const char* address;
        const char* logged;
    };
    // With an '@' the password runs from the ':' after the user name up to the '@', so "p:w" and
    // "pa/ss" are hidden whole. Without one, a part holding a single ':' is a plain host and port
    // and stays as it is, while in "u:nothing-after:2" the text between the two ':' is masked. The
    // mask is six stars whatever the password's length, so it does not give that length away.
    const SCase cases[] = {
        {"socks5://10.0.0.1:17001/alice:s3cret@10.0.0.9:1080", "socks5://10.0.0.1:17001/alice:******@10.0.0.9:1080"},
        {"http://gw:80/u:pa/ss@proxy:3128", "http://gw:80/u:******@proxy:3128"},  // as the parser splits it
        {"socks5://h:1/u:nothing-after:2", "socks5://h:1/u:******:2"},            // no '@': all of the field
        {"socks5://h:1/u:p:w@x:2", "socks5://h:1/u:******@x:2"},                  // a ':' in the password
        {"socks5://10.0.0.1:17001/10.0.0.9:1080", "socks5://10.0.0.1:17001/10.0.0.9:1080"},
        {"tcp://127.0.0.1:17001", "tcp://127.0.0.1:17001"},
        {"", ""},
    };
    for (const SCase& c : cases) {
        // Names the address in any failure below, where the comparison alone would not tell which
        // row it came from.
        SCOPED_TRACE(c.address);
        EXPECT_EQ(ov::MaskAddressPassword(c.address), c.logged);
        const Lines lines = LinesOf([&] {
            CTraderLog::RegisterFront_Log(c.address);
            CTraderLog::RegisterNameServer_Log(c.address);
        });
        // The empty address gives "$|" here, which keeps it apart from a null one, logged as
        // "$NULL|".
        EXPECT_EQ(lines, (Lines{std::string("CTraderLog::RegisterFront_Log:$") + c.logged + "|",
                                std::string("CTraderLog::RegisterNameServer_Log:$") + c.logged + "|"}));
    }
}

// Covers the counts at which the behaviour changes: 0, a few, 20 as the largest accepted and 21 as
// the first refused.
TEST(CallLog, BulkCancelWritesOneLinePerKeyUpToTwenty)
{
    // The members not named here, nCount and the keys among them, start as zero. Only two keys are
    // filled below, so the rest print with empty texts and zero numbers.
    COVBulkCancelOrderField bulk{.BrokerID = "t0", .InvestorID = "t1", .UserID = "t2", .ActionFlag = 'A'};
    bulk.Keys[0] = {"k0", 1, 2, "e0", "x0"};
    bulk.Keys[1] = {"k1", 3, 4, "e1", "x1"};
    // Sets the count in the shared record and returns the lines of one call with request number 7.
    // The keys stay as they are between calls; only the count decides how many are written.
    const auto linesFor = [&bulk](int count) {
        bulk.nCount = count;
        return LinesOf([&bulk] { CTraderLog::ReqBulkCancelOrder_Log(&bulk, 7); });
    };
    // With no keys the header line is still written, and it shows the count 0.
    EXPECT_EQ(linesFor(0), Lines({"CTraderLog::ReqBulkCancelOrder_Log:$7|t0|t1|t2|A|0|"}));
    EXPECT_EQ(linesFor(2), Lines({"CTraderLog::ReqBulkCancelOrder_Log:$7|t0|t1|t2|A|2|",
                                  "ReqBulkCancelOrder_Key$7|k0|1|2|e0|x0|", "ReqBulkCancelOrder_Key$7|k1|3|4|e1|x1|"}));
    const Lines twenty = linesFor(20);
    // The header and 20 key lines. It is an ASSERT because back() below needs a list that is not
    // empty.
    ASSERT_EQ(twenty.size(), 21u);
    // The twentieth key was never filled: an empty text, two zeros and two empty texts. This shows
    // that the keys are written by count, without skipping blank ones.
    EXPECT_EQ(twenty.back(), "ReqBulkCancelOrder_Key$7||0|0|||");
    // A count above 20 gives this single line in place of the header and the keys, so no key is
    // read for it.
    EXPECT_EQ(linesFor(21), Lines({"pBulkCancelOrder->nCount is large:$7|21|"}));
}

TEST(CallLog, MessagesAreFreeTextAtLevelOneCutAtTheLineSize)
{
    // Has to be longer than CAPILog::kMaxLine, otherwise the cut would not show.
    const std::string longText(20000, 'm');
    // The second argument makes LinesOf expect kLevelDetail for these lines instead of its
    // default, kLevelCall.
    EXPECT_EQ(LinesOf(
                  [&longText] {
                      CTraderLog::Message_Log("%s %d", "Query OpenCombinePosition failed!", 5);
                      CTraderLog::Message_Log("%s", OV_GBK("现状态为已登录，无需再次登录"));
                      // A null format writes nothing, not even an empty line: four calls, three
                      // expected lines.
                      CTraderLog::Message_Log(nullptr);
                      CTraderLog::Message_Log("%s", longText.c_str());
                  },
                  CAPILog::kLevelDetail),
              Lines({"Query OpenCombinePosition failed! 5", OV_GBK("现状态为已登录，无需再次登录"),
                     std::string(CAPILog::kMaxLine - 1, 'm')}));
}

// Each record's member list against its layout: the members come in record
// order without overlap and together cover every byte that is not padding.
// Where the compiler can clear an object's padding the padding is known
// exactly; elsewhere a gap must only be smaller than the next member's
// alignment, which misses a char left out just before wider padding.
struct SExtent {
    // Must point into the record under test, because the check subtracts the record's address from
    // it to get an offset.
    const void* at;
    size_t size;
    // Read only by the check that has no cleared padding to look at; the exact check ignores it.
    size_t align;
};

// Takes the member by reference: a copy would have an address outside the record. For a text
// member T is the whole array, so the size counts all its characters and the alignment is that of
// one char.
template <class T>
SExtent ExtentOf(const T& member)
{
    return {&member, sizeof(T), alignof(T)};
}

// Chosen over the general overload for a masked password, as the more specialised template. It
// describes the field behind the wrapper and not the wrapper, so a masked member counts as covered
// like any other; a char array needs no alignment beyond 1.
template <size_t N>
SExtent ExtentOf(const calllog::CMasked<N>& masked)
{
    return {&masked.field, N, 1};
}

// Walks the record's member list and compares each member's place with the end of the one before.
// `size` is how much of the record the list must cover; a smaller value than the default leaves
// out a tail that is logged in another way.
template <class R>
void ExpectMembersCover(size_t size = sizeof(R))
{
    R r;
    // Marks each byte as used. After the padding is cleared, a zero byte can only be padding, so
    // the values themselves do not matter; the members are only asked for their addresses.
    std::memset(static_cast<void*>(&r), 0xFF, sizeof(R));
    const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
#if defined(__has_builtin)
#if __has_builtin(__builtin_clear_padding)
// The two tests are nested because a preprocessor that lacks __has_builtin could not parse its
// use, even behind a defined() in the same condition.
#define OV_CLEARS_PADDING 1
#endif
#endif
#if defined(OV_CLEARS_PADDING)
    // Has to come after the memset and before the first gap is checked, or no gap would read as
    // padding.
    __builtin_clear_padding(&r);
    // With a char at 0 and a double at 8, bytes 1 to 7 are zero and pass. If the record had a
    // second char at 1 that the list left out, byte 1 would still be 0xFF and the gap would be
    // reported. An empty gap passes.
    const auto gapIsPadding = [bytes](size_t from, size_t to, size_t) {
        for (size_t i = from; i < to; ++i) {
            if (bytes[i] != 0) {
                return false;
            }
        }
        return true;
    };
#else
    // With the last member ending at 1 and a double at 8 the gap is 7, less than 8, and passes. A
    // double left out between 8 and 16 leaves a gap of 8 and is reported.
    const auto gapIsPadding = [](size_t from, size_t to, size_t align) { return to - from < align; };
#endif
    // Many records pass through this template, so each message needs the type's name; its spelling
    // depends on the compiler.
    const char* name = typeid(R).name();
    // The offset just behind the last member seen; it starts at 0, so a first member left out is
    // noticed as well.
    size_t end = 0;
    int index = 0;
    const auto visit = [&](const SExtent& m) {
        const size_t offset = static_cast<size_t>(static_cast<const unsigned char*>(m.at) - bytes);
        // A member listed twice or listed too late starts before `end` and fails here.
        EXPECT_GE(offset, end) << name << ": member " << index << " is out of order";
        // Skipped after an order failure, as the gap would be negative and wrap around in size_t.
        if (offset >= end) {
            EXPECT_TRUE(gapIsPadding(end, offset, m.align)) << name << ": a member is missing before member " << index;
        }
        // Moves on even after a failure, so the members that follow are judged against this one.
        end = offset + m.size;
        ++index;
    };
    // The comma fold visits the members strictly from left to right, which the comparison with
    // `end` depends on. They arrive by reference, so ExtentOf sees their addresses in `r`.
    calllog::Members(r, [&visit](const auto&... members) { (visit(ExtentOf(members)), ...); });
    // The end rounded up to the record's alignment: with an end of 21 and an alignment of 8 this
    // is (21 + 7) / 8 * 8 = 24. A record of 24 bytes is then complete, while one of 32 must have
    // another member.
    const size_t tail = (end + alignof(R) - 1) / alignof(R) * alignof(R);
    // Both conditions are needed for the tail: the bytes up to `size` must be padding, and there
    // must be no more of them than the alignment explains.
    EXPECT_TRUE(gapIsPadding(end, size, alignof(R)) && tail >= size) << name << ": members are missing at the end";
}

// Runs the check for each type in turn with its full size. A failure in one does not stop the
// next.
template <class... R>
void ExpectAllCover()
{
    (ExpectMembersCover<R>(), ...);
}

// Keeps the member lists in step with the record definitions: a member added to a record but not
// to its list fails here. The types are listed by hand, so a new record is checked only once it is
// added to one of these groups.
TEST(CallLog, MemberListsCoverTheirRecords)
{
    ExpectAllCover<CQarelFtdcRspInfoField, CQarelFtdcReqUserLoginField, CQarelFtdcRspUserLoginField,
                   CQarelFtdcUserLogoutField, CQarelFtdcUserPasswordUpdateField,
                   CQarelFtdcTradingAccountPasswordUpdateField, CQarelFtdcSettlementInfoConfirmField,
                   CQarelFtdcSettlementInfoField, CQarelFtdcTradingAccountField, CQarelFtdcInvestorField,
                   CQarelFtdcTradingCodeField, CQarelFtdcBrokerTradingParamsField, CQarelFtdcBrokerTradingAlgosField,
                   CQarelFtdcCFMMCTradingAccountKeyField, CQarelFtdcNoticeField, CQarelFtdcTradingNoticeField>();
    ExpectAllCover<CQarelFtdcInputOrderField, CQarelFtdcInputOrderActionField, CQarelFtdcOrderField,
                   CQarelFtdcTradeField, CQarelFtdcQueryMaxOrderVolumeField, CQarelFtdcInputExecOrderField,
                   CQarelFtdcInputExecOrderActionField, CQarelFtdcExecOrderField, CQarelFtdcInputForQuoteField,
                   CQarelFtdcInputQuoteField, CQarelFtdcInputQuoteActionField, CQarelFtdcQuoteField>();
    ExpectAllCover<CQarelFtdcInvestorPositionField, CQarelFtdcInvestorPositionDetailField,
                   CQarelFtdcInvestorPositionCombineDetailField, CQarelFtdcInstrumentMarginRateField,
                   CQarelFtdcInstrumentCommissionRateField, CQarelFtdcExchangeField, CQarelFtdcProductField,
                   CQarelFtdcInstrumentField, CQarelFtdcDepthMarketDataField, CQarelFtdcEWarrantOffsetField>();
    ExpectAllCover<CQarelFtdcQryOrderField, CQarelFtdcQryTradeField, CQarelFtdcQryInvestorPositionField,
                   CQarelFtdcQryTradingAccountField, CQarelFtdcQryInvestorField, CQarelFtdcQryTradingCodeField,
                   CQarelFtdcQryInstrumentMarginRateField, CQarelFtdcQryInstrumentCommissionRateField,
                   CQarelFtdcQryExchangeField, CQarelFtdcQryProductField, CQarelFtdcQryInstrumentField,
                   CQarelFtdcQryDepthMarketDataField, CQarelFtdcQrySettlementInfoField,
                   CQarelFtdcQryInvestorPositionDetailField, CQarelFtdcQryNoticeField,
                   CQarelFtdcQrySettlementInfoConfirmField, CQarelFtdcQryInvestorPositionCombineDetailField,
                   CQarelFtdcQryCFMMCTradingAccountKeyField, CQarelFtdcQryEWarrantOffsetField,
                   CQarelFtdcQryExchangeMarginRateField, CQarelFtdcQryOptionInstrCommRateField,
                   CQarelFtdcQryExecOrderField, CQarelFtdcQryQuoteField, CQarelFtdcQryTransferSerialField,
                   CQarelFtdcQryAccountregisterField, CQarelFtdcQryContractBankField, CQarelFtdcQryTradingNoticeField,
                   CQarelFtdcQryBrokerTradingParamsField, CQarelFtdcQryBrokerTradingAlgosField>();
    ExpectAllCover<CQarelFtdcAccountregisterField, CQarelFtdcContractBankField, CQarelFtdcTransferSerialField,
                   CQarelFtdcReqTransferField, CQarelFtdcReqQueryAccountField>();
    ExpectAllCover<COVQryInvestorOpenPositionField, COVQryInvestorOpenCombinePositionField,
                   COVInvestorOpenCombinePositionField, COVBulkCancelKeyField, COVQryCloseStrategyField,
                   COVCloseStrategyField, COVQryCombStrategyField, COVCombStrategyField, COVQryOptionCombStrategyField,
                   COVUserProductUrlField, COVCrossRateField>();
    // The keys of a bulk cancel are lines of their own.
    ExpectMembersCover<COVBulkCancelOrderField>(offsetof(COVBulkCancelOrderField, Keys));
}

// Through the real API log: no sink, the lines are stored after the API log's
// own rules (empty fields as one blank, field 7 masked when field 3 reads as
// a number), and the level of each line counts.
class CallLogFile : public logtest::CTempDirTest {};

// Shows what the file holds once the API log has applied its rules, which LinesOf cannot see
// because its sink receives the lines before them.
TEST_F(CallLogFile, LinesAreStoredByTheApiLog)
{
    // An ASSERT, since nothing after it makes sense without an open file. The level given here
    // lets lines of kLevelCall through.
    ASSERT_TRUE(g_ApiLog.Open(m_dir.c_str(), "OVTradeAPI", CAPILog::kLevelCall, 3));
    const std::string path = g_ApiLog.CurrentPath();
    // A copy, so the sample shared with the other tests keeps its values.
    CQarelFtdcReqUserLoginField login = kLogin;
    SetText(login.TradingDay, "");
    // Digits only, to set off the masking of field 7. The head counts as field 0, so the user id
    // is field 3 and CertExtraInfo (t6) is field 7: it is stored as eight stars, whereas the
    // password in field 4 already came with its six.
    SetText(login.UserID, "80012345");
    SetText(login.ClientProductInfo, "");
    CTraderLog::ReqUserLogin_Log(&login, 7);
    // Written while the level is still kLevelCall, so this is the NULL line that appears in the
    // file.
    CTraderLog::ReqOrderInsert_Log(nullptr, 8);
    // From here on lines of kLevelCall are dropped and those of kLevelDetail are still kept. The
    // same NULL call therefore leaves no second line, while the message after it is stored.
    g_ApiLog.SetLevel(CAPILog::kLevelDetail);
    CTraderLog::ReqOrderInsert_Log(nullptr, 9);
    CTraderLog::Message_Log("%s", "kept at level 1");
    // Must come before the file is parsed: the expected texts end with the line that closing adds.
    g_ApiLog.Close();

    const auto file = logtest::ParseFile(path);
    // The file is dereferenced below, so a failed parse has to end the test here and name the
    // path.
    ASSERT_TRUE(file) << path;
    logtest::ExpectWellFormed(*file);
    // The two emptied members show as one blank each, and so does the empty piece behind the
    // line's last '|', which explains the blank at the end of the login line.
    EXPECT_EQ(
        file->Texts(),
        Lines({"VXL is opened...", "CTraderLog::ReqUserLogin_Log:$7| |t1|80012345|******| |t5|********|t7|t8|t9| ",
               "The input parameters of function ReqOrderInsert is NULL!", "kept at level 1", "VXL is closed!"}));
}

}  // namespace
}  // namespace ov
