// The session, order, quote and transfer requests of the trader interface:
// what each one queues, field by field, with the reference data that its
// look-ups read. Every record field that a line carries has a value of its
// own, so a field written into the wrong place shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/data_mgr.h"
#include "foundation/gbk.h"
#include "foundation/text_util.h"
#include "protocol/call_log.h"
#include "protocol/func_no.h"
#include "protocol/trader_queues.h"
#include "trading/request_submit.h"
#include "trading/trader_api_impl.h"

namespace ov {
namespace {

namespace fs = std::filesystem;
using namespace OrvantisAPI;
using Fields = std::vector<std::string>;

// The instance number shows up twice in what the tests expect: in the InstanceNo of the queued
// message and behind the '@' in the last field of a login line, as in "8001@41".
constexpr int kInstanceNo = 41;
// Front and session are joined with a record's reference into the key that the lines carry:
// reference "9" gives "1234#56#9". The expected lines spell these numbers out, so changing a
// constant here means changing those texts too.
constexpr int kFrontNo = 1234;
constexpr int kSessionNo = 56;
// The request number of the calls made here. It stands in field 2 of the lines, in the message's
// RequestID and in log texts such as "ReqOrderInsert(31)". Order() gives its record another
// number, 88, so that the two cannot be mixed up unseen.
constexpr int kId = 31;

// Lines of the call log and the API log's messages, as the requests write them.
std::vector<std::pair<int, std::string>> g_log;
// The sink that SetUp installs. It gathers lines in a global, so a test that counts messages
// clears g_log before the call it looks at; otherwise messages of earlier calls would be counted
// too.
void Catch(int level, const char* line)
{
    g_log.emplace_back(level, line);
}

// A record whose every byte is 'z' until a test sets it: a field that a
// request sends without the test having set it shows up as "zzz".
template <typename T>
T Filled()
{
    // Left uninitialised because memset writes the whole object, padding included, which needs a
    // plain record type. Numbers are filled as well: a 32-bit int reads 0x7A7A7A7A, that is
    // 2054847098, and a double becomes a huge finite value, so a number sent without being set
    // also shows.
    T r;
    std::memset(&r, 'z', sizeof r);
    return r;
}

// Fields of a line; the '|' that ends a line opens no further field.
Fields Split(const std::string& text)
{
    // Starts with one open field, and each '|' opens the next. "a|b|" first gives "a", "b" and an
    // empty field, which is then dropped.
    Fields out(1);
    for (char ch : text) {
        if (ch == '|') {
            out.emplace_back();
        } else {
            out.back() += ch;
        }
    }
    // Just one empty field is dropped, so an empty last field survives: "a||" gives "a" and "". An
    // empty text gives no field. A line ending in "| " keeps its last blank as a field, which is
    // what Rejoined adds.
    if (out.back().empty()) {
        out.pop_back();
    }
    return out;
}

// The line as the field list joins it again: every empty field one blank
// and a blank after the last '|'.
Fields Rejoined(Fields fields)
{
    // For example "a" and "" become "a", " " and " ", the fields of the text "a| | ". The blank is
    // appended after the loop, as the field behind the last '|'.
    for (auto& f : fields) {
        if (f.empty()) {
            f = " ";
        }
    }
    fields.emplace_back(" ");
    return fields;
}

// Compares a line with its expected fields one at a time, so that a failure names the field
// instead of showing two long lines. The checks are EXPECTs, so one run reports each field that
// differs.
void ExpectLine(const char* text, const Fields& expected)
{
    const Fields actual = Split(text);
    for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        EXPECT_EQ(i < actual.size() ? actual[i] : "<none>", i < expected.size() ? expected[i] : "<none>")
            << "field " << i << " of " << text;
    }
    const std::string line(text);
    // Split reads "a|b" and "a|b|" alike, so the ending needs its own check. The second form is
    // the one that a rejoined line has.
    EXPECT_TRUE(line.ends_with("|") || line.ends_with("| ")) << line;
}

// What a request was given (after the call, as the caller's record then
// reads) and what it returned.
struct SSent {
    // 0 does not mean that a line went out: a reference that is not new is also answered with 0,
    // and the refusal arrives as a queued message.
    int result;
    std::string record;
};

// Makes one call on a private copy of the record. Taking the record by value lets a test send the
// same one twice, or send one out of a const table, although the request may change what it is
// given.
template <typename Record, typename Call>
SSent Send(Record record, Call call)
{
    const int result = call(&record);
    // The bytes are taken after the call, because a request may trim or rewrite fields in the
    // caller's record. The length is given explicitly, as the record holds zero bytes that would
    // otherwise end the string.
    return {result, std::string(reinterpret_cast<const char*>(&record), sizeof record)};
}

// Drives CTraderApiImpl directly, with no gateway behind it: a test makes a call and then pops the
// queues itself. SetUp fills the login and the reference tables that the requests read, and the
// tests change the state, the system mode or the stored orders on top of that.
class Requests : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path dir = fs::path(::testing::TempDir()) / "ov_requests";
        fs::create_directories(dir);
        SApiInstanceInfo info{};
        info.InstanceNo = kInstanceNo;
        info.ConnIndex = 3;
        info.FrontNo = kFrontNo;
        info.SessionNo = kSessionNo;
        m_api = std::make_unique<CTraderApiImpl>(info, dir.string().c_str(), m_queues);
        g_log.clear();
        CTraderLog::SetSink(&Catch);

        // These values differ from those of the records, so a line shows where a field came from:
        // "BRK" is the login's broker and "RB1" the record's. The product text is used in two
        // ways, whole as "other#PRD" in field 5 and as "PRD" alone further back in the order,
        // exercise and quote lines.
        SLoginInfo login{};
        SetText(login.BrokerID, "BRK");
        SetText(login.ProductInfo, "other#PRD");
        SetText(login.UserID, "U100");
        SetText(login.Password, "LPW");
        Dm().SetLoginInfo(login);

        // Two exchanges, so that a look-up ending at the wrong one shows. The path goes from the
        // instrument to its exchange code and on to the exchange: "cu2501" gives "F1", then "SHFE"
        // and "EXNO-0001".
        AddExchange("SHFE", "F1", "EXNO-0001");
        AddExchange("CZCE", "Z9", "EXNO-0009");
        AddInstrument("cu2501", "F1");
        AddInstrument("SP a&b", "Z9");
        AddInstrument("a&b", "Z9");
        // SHFE has two codes so that the line shows which one was picked. A record with hedge flag
        // '3' is sent with "TC-S3", in system mode 3 with "TC-S1"; a request for quote carries
        // "TC-S1".
        AddTradingCode("SHFE", '1', "TC-S1");
        AddTradingCode("SHFE", '3', "TC-S3");
        AddTradingCode("CZCE", '3', "TC-Z3");
        // The bank account and the futures account are unlike each other because the transfer
        // lines carry one or the other, depending on the direction.
        CQarelFtdcAccountregisterField account{};
        SetText(account.BankID, "B07");
        SetText(account.BankAccount, "6222000011112222333");
        SetText(account.AccountID, "FA0000000012");
        Dm().AccountTable().Add(account);
    }

    // Runs before the fixture's members are destroyed, so the sink is changed while m_api still
    // exists.
    void TearDown() override { CTraderLog::SetSink(nullptr); }

    // A reference to the live data, not a copy: what a test adds to a table or sets as the state
    // is what its next request reads.
    CTraderDataMgr& Dm() { return m_api->DataMgr(); }
    CTraderApiImpl& Api() { return *m_api; }

    // The record starts zeroed, unlike those from Filled(), and gets just the fields that the
    // tests depend on. The code ("F1") and the number ("EXNO-0001") both go into lines, in fields
    // of their own.
    void AddExchange(const char* id, const char* code, const char* number)
    {
        SOVFExchangeInfoField e{};
        SetText(e.Exchange.ExchangeID, id);
        SetText(e.ExchangeCode, code);
        SetText(e.ExchangeNo, number);
        Dm().ExchangeTable().Add(e);
    }
    // The second argument is the exchange's code, such as "F1", not its name "SHFE"; it has to
    // match a code given to AddExchange for the exchange to be found.
    void AddInstrument(const char* id, const char* exchangeCode)
    {
        SOVFInstrInfoField i{};
        SetText(i.Instrument.InstrumentID, id);
        SetText(i.ExchangeCode, exchangeCode);
        Dm().InstrumentTable().Add(i);
    }
    // Here the exchange is given by name, "SHFE", unlike in AddInstrument. The kind is the
    // character by which the codes of one exchange are told apart.
    void AddTradingCode(const char* exchange, char kind, const char* code)
    {
        CQarelFtdcTradingCodeField t{};
        SetText(t.ExchangeID, exchange);
        t.ClientCodeType = kind;
        SetText(t.ClientCode, code);
        Dm().TradingCodeTable().Add(t);
    }
    // A stored order can be found in two ways, by front, session and reference, or by exchange and
    // exchange number. Its reference also sets the bar that new references of the same session
    // must exceed.
    void AddOrder(int front, int session, const char* ref, const char* exchange, const char* sysID,
                  const char* instrument, const char* business, const char* localNo, char type)
    {
        CQarelFtdcOrderField o{};
        o.FrontID = front;
        o.SessionID = session;
        SetText(o.OrderRef, ref);
        SetText(o.ExchangeID, exchange);
        SetText(o.ExchangeOrderID, sysID);
        SetText(o.InstrumentID, instrument);
        SetText(o.BusinessCode, business);
        SetText(o.LocalOrderNo, localNo);
        o.OrderType = type;
        Dm().OrderTable().Add(o);
    }

    // The one message a request queued; every other queue stays empty.
    SOVFMsgField PopOnly(int queue)
    {
        SOVFMsgField msg{};
        // The wait allows for a message that is not there at once. This has to be an EXPECT, since
        // an ASSERT cannot stand in a function that returns a value; when nothing arrives the
        // caller goes on with the empty message and fails on its fields as well.
        EXPECT_TRUE(m_queues.Get(queue)->Pop(&msg, 1000)) << "nothing on queue " << queue;
        ExpectNothingQueued();
        return msg;
    }
    void ExpectNothingQueued()
    {
        SOVFMsgField msg{};
        // Also looks at the queue that PopOnly has just read, so a request that queued its message
        // twice fails. The pops do not wait, and they take out what they find.
        for (int q = 0; q < TQ_COUNT; ++q) {
            EXPECT_FALSE(m_queues.Get(q)->Pop(&msg, 0)) << "queue " << q << ": " << msg.FuncNo << " " << msg.Text;
        }
    }

    // The message of a request that was sent: its key, flags, the copy of
    // the record (of the record's size, zero behind it) and its line.
    void ExpectSent(const SSent& sent, int queue, int funcNo, bool isLast, const Fields& fields)
    {
        EXPECT_EQ(sent.result, 0);
        const SOVFMsgField msg = PopOnly(queue);
        EXPECT_EQ(msg.InstanceNo, kInstanceNo);
        // The message's number is not always the one in the line. Where one gateway function
        // serves several requests the message has a digit more: both password changes send 6023,
        // but are queued as 60231 and 60232.
        EXPECT_EQ(msg.FuncNo, funcNo);
        EXPECT_EQ(msg.RequestID, kId);
        EXPECT_EQ(msg.IsLast, isLast ? 1 : 0);
        // The copy is compared with the record as it was after the call, so a field that the
        // request trimmed has to be trimmed in the message too.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(msg.ReqData), sent.record.size()), sent.record);
        EXPECT_TRUE(std::all_of(msg.ReqData + sent.record.size(), std::end(msg.ReqData), [](uint8_t b) {
            return b == 0;
        })) << "ReqData holds more than the record";
        EXPECT_EQ(msg.RspInfo.ErrorID, 0);
        // The expected text is converted as well, because the message holds its texts in GBK and
        // the comparison goes byte by byte.
        EXPECT_STREQ(msg.RspInfo.ErrorMsg, OV_GBK("正确"));
        ExpectLine(msg.Text, fields);
    }

    // The local answer of a reference that is not new: no line, error 15,
    // the record as the request left it.
    void ExpectRefused(const SSent& sent, int funcNo)
    {
        // The request still counts as accepted. The refusal lies on the answer queue,
        // TQ_TRADE_RSP, and PopOnly makes sure that nothing went to the request queue beside it.
        EXPECT_EQ(sent.result, 0);
        const SOVFMsgField msg = PopOnly(TQ_TRADE_RSP);
        EXPECT_EQ(msg.FuncNo, funcNo);
        EXPECT_EQ(msg.RequestID, kId);
        EXPECT_EQ(msg.RspInfo.ErrorID, 15);
        EXPECT_STREQ(msg.RspInfo.ErrorMsg, OV_GBK("Orvantis平台:报单引用字段错误"));
        EXPECT_STREQ(msg.Text, "");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(msg.ReqData), sent.record.size()), sent.record);
    }

    // Declared before m_api, which is built on it: members are destroyed in reverse order, so the
    // queues outlive the API object.
    CTraderQueues m_queues;
    std::unique_ptr<CTraderApiImpl> m_api;
};

// ------------------------------------------------------------ records

CQarelFtdcInputOrderField Order(const char* instrument, const char* ref = "9")
{
    // The base order of the tests. Several flags are chosen so that the value sent differs from
    // the value given, which a request that merely copied them would not pass. The user "RU2" is
    // set as well, but the lines expect the investor "INV6".
    auto r = Filled<CQarelFtdcInputOrderField>();
    SetText(r.BrokerID, "RB1");
    SetText(r.InvestorID, "INV6");
    SetText(r.InstrumentID, instrument);
    SetText(r.OrderRef, ref);
    SetText(r.UserID, "RU2");
    r.PriceType = '3';  // -> '2'
    r.Direction = '1';
    SetText(r.OffsetFlags, "3");  // -> '2'
    SetText(r.HedgeFlags, "3");   // -> '1'
    r.LimitPrice = 4321.5;
    r.OrderVolume = 17;
    r.ValidityType = '3';  // -> '0'
    r.VolumeRule = '2';
    r.MinimumVolume = 5;
    // Goes into the plain line alone, as "4300.250000" in field 19. The two extra numbers below
    // are the reverse case: 61 and 62 appear in the combination line, in fields 11 and 19, and not
    // in the plain one.
    r.StopPrice = 4300.25;
    r.RequestID = 88;
    r.ExtraNumber1 = 61;
    r.ExtraNumber2 = 62;
    return r;
}

// What Order("cu2501") must become with reference 9 outside system mode 3. Tests copy it and
// overwrite fields by index, so the positions matter: 12 is the hedge code, 14 the price, 15 the
// trading code, 22 the key and 28 the minimum volume.
Fields OrderLine()
{
    return {"R",   "",   "31",        "6021", "RB1",         "other#PRD", "INV6",      "LPW", "F1", "cu2501",
            "1",   "2",  "1",         "17",   "4321.500000", "TC-S3",     "EXNO-0001", "2",   "0",  "4300.250000",
            "PRD", "88", "1234#56#9", "A",    "1",           "",          "2",         "",    "5"};
}

// The line of an order on two legs. The instrument is taken apart: "SP a&b" gives the strategy
// "SP" in field 16 and the legs "a" and "b" in fields 23 and 24. Without a strategy in front,
// field 16 carries the whole "a&b".
Fields CombinationLine(const char* strategy)
{
    return {"R", "",  "31", "6101",        "RB1",    "other#PRD", "INV6", "LPW", "TC-Z3", "Z9", "EXNO-0009", "61",
            "2", "1", "17", "4321.500000", strategy, "2",         "0",    "62",  "1",     "2",  "1",         "a",
            "b", "",  "",   "PRD",         "88",     "1234#56#9", "J",    "",    "",      "",   "",          "5"};
}

CQarelFtdcQueryMaxOrderVolumeField MaxVolume(const char* instrument, char offset)
{
    // The offset decides the request for a single instrument: '0' asks with 6044 and '1' with
    // 6068. A combination is asked for with 6108 in any case.
    auto r = Filled<CQarelFtdcQueryMaxOrderVolumeField>();
    SetText(r.BrokerID, "RB1");
    SetText(r.InvestorID, "INV6");
    SetText(r.InstrumentID, instrument);
    r.Direction = '1';
    r.OffsetFlag = offset;
    r.HedgeFlag = '3';
    return r;
}

// The action is both sent, in field 10, and used to pick the number under which the message is
// queued. As it is a single character, a test can also pass '|' to break the line.
CQarelFtdcInputExecOrderField Exec(char action)
{
    auto r = Filled<CQarelFtdcInputExecOrderField>();
    SetText(r.BrokerID, "RB1");
    SetText(r.InvestorID, "INV6");
    SetText(r.InstrumentID, "cu2501");
    SetText(r.ExecOrderRef, "14");
    r.Volume = 4;
    r.RequestID = 89;
    r.HedgeFlag = '3';
    r.ActionType = action;
    r.PositionDirection = '3';    // -> '1'
    r.ReservePositionFlag = 'd';  // -> 'c'
    r.CloseFlag = '\0';           // an empty last field, not a line cut short
    return r;
}

// The closing "" stands for the zero CloseFlag: the text ends in "c||", and Split drops one of the
// two empty ends and keeps the other.
Fields ExecLine(const char* action)
{
    return {"R",      "",     "31", "6251", "RB1",   "other#PRD", "INV6", "LPW", "F1",
            "cu2501", action, "1",  "4",    "TC-S3", "EXNO-0001", "PRD",  "89",  "1234#56#14",
            "",       "",     "1",  "",     "1",     "c",         ""};
}

// A quote has three references, its own and one for each side. The largest is checked against the
// session, while the line's key is built from the quote's own. Prices, volumes and offsets differ
// between the sides, so swapped sides show.
CQarelFtdcInputQuoteField Quote(const char* quoteRef, const char* askRef, const char* bidRef)
{
    auto r = Filled<CQarelFtdcInputQuoteField>();
    SetText(r.BrokerID, "RB1");
    SetText(r.InvestorID, "INV6");
    SetText(r.InstrumentID, "cu2501");
    SetText(r.QuoteRef, quoteRef);
    r.AskPrice = 11.5;
    r.BidPrice = 10.25;
    r.AskVolume = 6;
    r.BidVolume = 7;
    r.AskOffsetFlag = '1';
    r.BidOffsetFlag = '3';  // -> '2'
    r.BidHedgeFlag = '3';   // -> '1'
    SetText(r.AskOrderRef, askRef);
    SetText(r.BidOrderRef, bidRef);
    return r;
}

// The bid side stands before the ask side: offset, price and volume are fields 13 to 15 for the
// bid and 16 to 18 for the ask. Field 4 is the login's broker, although the record names "RB1".
Fields QuoteLine(const char* key)
{
    return {"R",         "",      "31",     "6164", "BRK", "other#PRD", "INV6", "LPW", "F1",
            "EXNO-0001", "TC-S3", "cu2501", "1",    "2",   "10.250000", "7",    "1",   "11.500000",
            "6",         "",      "",       "",     "PRD", "31",        key};
}

CQarelFtdcInputForQuoteField ForQuote(const char* ref)
{
    auto r = Filled<CQarelFtdcInputForQuoteField>();
    SetText(r.BrokerID, "RB1");
    SetText(r.InvestorID, "INV6");
    SetText(r.InstrumentID, "cu2501");
    SetText(r.ForQuoteRef, ref);
    return r;
}

// Shared by the two transfer directions and the balance query. The amount is left at its filler: a
// test that transfers money sets it, and the query's line must leave that field empty.
template <typename Record>
Record Transfer(const char* bank)
{
    auto r = Filled<Record>();
    SetText(r.BankID, bank);
    SetText(r.BrokerID, "RB1");
    SetText(r.AccountID, "RFA");
    SetText(r.Password, "FPW");
    SetText(r.BankPassword, "BPW");
    return r;
}

// The certificate text decides the form of the line. The other certificate fields are set in any
// case, so a login without the text also proves that "3X" and "EXT" stay out of it.
CQarelFtdcReqUserLoginField Login(const char* user, const char* product, const char* cert)
{
    auto r = Filled<CQarelFtdcReqUserLoginField>();
    SetText(r.TradingDay, "20250102");
    SetText(r.BrokerID, "LB1");
    SetText(r.UserID, user);
    SetText(r.Password, "PW9");
    SetText(r.ClientProductInfo, product);
    SetText(r.CertAuthorityInfo, "3X");
    SetText(r.CertExtraInfo, "EXT");
    SetText(r.ReservedText1, "");
    SetText(r.CertLoginText, cert);
    SetText(r.ClientIPAddress, "10.1.2.3");
    return r;
}

// ------------------------------------------------------------ session

TEST_F(Requests, SessionRequestsSendTheirFieldsWithTheLoginsProductAndPassword)
{
    auto logout = Filled<CQarelFtdcUserLogoutField>();
    SetText(logout.BrokerID, "RB1");
    SetText(logout.UserID, "RU2");
    auto userPw = Filled<CQarelFtdcUserPasswordUpdateField>();
    SetText(userPw.BrokerID, "RB1");
    SetText(userPw.UserID, "RU2");
    SetText(userPw.OldPassword, "OLD3");
    SetText(userPw.NewPassword, "NEW4");
    auto accountPw = Filled<CQarelFtdcTradingAccountPasswordUpdateField>();
    SetText(accountPw.BrokerID, "RB1");
    SetText(accountPw.AccountID, "ACC5");
    SetText(accountPw.OldPassword, "OLD3");
    SetText(accountPw.NewPassword, "NEW4");
    auto confirm = Filled<CQarelFtdcSettlementInfoConfirmField>();
    SetText(confirm.BrokerID, "RB1");
    SetText(confirm.InvestorID, "INV6");
    SetText(confirm.ConfirmDate, "20250103");
    SetText(confirm.ConfirmTime, "09:00:00");

    CTraderApiImpl& api = Api();
    // Here field 7 is the login's password "LPW". The password changes below put the record's old
    // password in that place, followed by the new one and a "1" for the user or a "2" for the
    // account.
    ExpectSent(Send(logout, [&](auto* p) { return api.ReqUserLogout(p, kId); }), TQ_TRADE_REQ, 6061, false,
               {"R", "", "31", "6061", "RB1", "other#PRD", "RU2", "LPW"});
    ExpectSent(Send(userPw, [&](auto* p) { return api.ReqUserPasswordUpdate(p, kId); }), TQ_TRADE_REQ, 60231, false,
               {"R", "", "31", "6023", "RB1", "other#PRD", "RU2", "OLD3", "NEW4", "1"});
    ExpectSent(Send(accountPw, [&](auto* p) { return api.ReqTradingAccountPasswordUpdate(p, kId); }), TQ_TRADE_REQ,
               60232, false, {"R", "", "31", "6023", "RB1", "other#PRD", "ACC5", "OLD3", "NEW4", "2"});
    // The date and time of the record are set but stand nowhere in the line; this is also the one
    // of these four messages that is marked as last.
    ExpectSent(Send(confirm, [&](auto* p) { return api.ReqSettlementInfoConfirm(p, kId); }), TQ_TRADE_REQ, 6071, true,
               {"R", "", "31", "6071", "RB1", "other#PRD", "INV6", "LPW"});
    EXPECT_STREQ(Dm().LoginInfo().SecondPassword, "") << "no request fills the second password";
}

TEST_F(Requests, LoginIsRefusedUnlessTheFrontIsConnected)
{
    const struct {
        int state;
        const char* message;
    } cases[] = {
        {State::Created, OV_GBK("API未连接网关")},
        {State::Initialised, OV_GBK("API未连接网关")},
        {State::Disconnected, OV_GBK("API未连接网关")},
        {State::LoggedIn, OV_GBK("现状态为已登录，无需再次登录")},
    };
    // The return value is -1 for both reasons, so the log text is what tells a missing connection
    // from a login already made.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        Dm().SetState(c.state);
        g_log.clear();
        auto login = Login("8001", "", "");
        EXPECT_EQ(Api().ReqUserLogin(&login, kId), -1);
        ExpectNothingQueued();
        EXPECT_STREQ(Dm().LoginInfo().BrokerID, "BRK") << "the login information stays";
        // The call is logged before the state is checked, which makes two messages: the call-log
        // line and the reason. Without the clearing above, the second round would already count
        // four.
        ASSERT_EQ(g_log.size(), 2u);
        EXPECT_TRUE(g_log[0].second.starts_with("CTraderLog::ReqUserLogin_Log:$31|")) << g_log[0].second;
        EXPECT_EQ(g_log[1], std::make_pair(1, std::string(c.message)));
    }
}

TEST_F(Requests, LoginLinesAndTheLoginInformationTheyLeave)
{
    const struct {
        const char* user;
        const char* product;
        const char* cert;
        // The last field is the user as a number, '@' and the instance number. "123456789012345"
        // does not fit into 32 bits and goes out as 2147483647; the user in field 6 stays as
        // given.
        Fields line;
        const char* storedUser;
        // Differs from the text sent when the application names no product: the line carries
        // "other#", while the login information keeps "other#OVF", which later requests then send.
        const char* storedProduct;
    } cases[] = {
        {"8001",
         "",
         "",
         {"R",           "", "31", "6011", "LB1", "other#", "8001", "PW9", "10.1.2.3", "1", "1",      "", "",
          "2.3.41219.0", "", "",   "",     "",    "",       "",     "",    "",         "",  "8001@41"},
         "8001",
         "other#OVF"},
        // The certificate form; a user number without digits counts as 0.
        {"U-12",
         "APP7",
         "CERT-TEXT",
         {"R",           "",  "31", "6011", "LB1", "other#APP7", "U-12", "PW9", "10.1.2.3", "1", "1",   "3", "",
          "2.3.41219.0", "2", "3X", "",     "",    "CERT-TEXT",  "EXT",  "",    "OVCA",     "",  "0@41"},
         "U-12",
         "other#APP7"},
        // The record's user number is sent whole and stored cut to 12.
        {"123456789012345",
         "APP7",
         "",
         {"R",
          "",
          "31",
          "6011",
          "LB1",
          "other#APP7",
          "123456789012345",
          "PW9",
          "10.1.2.3",
          "1",
          "1",
          "",
          "",
          "2.3.41219.0",
          "",
          "",
          "",
          "",
          "",
          "",
          "",
          "",
          "",
          "2147483647@41"},
         "123456789012",
         "other#APP7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        // Set in each round, since a login is accepted in this state alone.
        Dm().SetState(State::FrontConnected);
        ExpectSent(Send(Login(c.user, c.product, c.cert), [&](auto* p) { return Api().ReqUserLogin(p, kId); }),
                   TQ_TRADE_REQ, 6011, true, c.line);
        const SLoginInfo stored = Dm().LoginInfo();
        EXPECT_STREQ(stored.BrokerID, "LB1");
        EXPECT_STREQ(stored.UserID, c.storedUser);
        EXPECT_STREQ(stored.Password, "PW9");
        EXPECT_STREQ(stored.ProductInfo, c.storedProduct);
        EXPECT_STREQ(stored.SecondPassword, "");
        // The key is made of the stored values, not of those sent. The third case gives
        // "LB1|other#APP7|123456789012|PW9", with the user already cut.
        EXPECT_EQ(Dm().LoginKey(), std::string("LB1|") + c.storedProduct + "|" + c.storedUser + "|PW9");
    }

    // Later requests carry the stored product text in field 5.
    auto logout = Filled<CQarelFtdcUserLogoutField>();
    SetText(logout.BrokerID, "RB1");
    SetText(logout.UserID, "RU2");
    Dm().SetState(State::FrontConnected);
    // The last case left "other#APP7" behind, so a login without a product is made again to bring
    // back "other#OVF".
    auto plain = Login("8001", "", "");
    ASSERT_EQ(Api().ReqUserLogin(&plain, kId), 0);
    // Takes the login's message off the queue; ExpectSent below accepts just one message, the
    // logout.
    PopOnly(TQ_TRADE_REQ);
    ExpectSent(Send(logout, [&](auto* p) { return Api().ReqUserLogout(p, kId); }), TQ_TRADE_REQ, 6061, false,
               {"R", "", "31", "6061", "RB1", "other#OVF", "RU2", "PW9"});
}

TEST_F(Requests, NullRecordsAreRefusedAfterTheirCallLogLine)
{
    CTraderApiImpl& api = Api();
    // With the front connected, the state gives no reason to refuse the login, so the null record
    // is what is being tested.
    Dm().SetState(State::FrontConnected);
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"ReqUserLogin", [&] { return api.ReqUserLogin(nullptr, kId); }},
        {"ReqUserLogout", [&] { return api.ReqUserLogout(nullptr, kId); }},
        {"ReqUserPasswordUpdate", [&] { return api.ReqUserPasswordUpdate(nullptr, kId); }},
        {"ReqTradingAccountPasswordUpdate", [&] { return api.ReqTradingAccountPasswordUpdate(nullptr, kId); }},
        {"ReqSettlementInfoConfirm", [&] { return api.ReqSettlementInfoConfirm(nullptr, kId); }},
        {"ReqOrderInsert", [&] { return api.ReqOrderInsert(nullptr, kId); }},
        {"ReqOrderAction", [&] { return api.ReqOrderAction(nullptr, kId); }},
        {"ReqQueryMaxOrderVolume", [&] { return api.ReqQueryMaxOrderVolume(nullptr, kId); }},
        {"ReqExecOrderInsert", [&] { return api.ReqExecOrderInsert(nullptr, kId); }},
        {"ReqExecOrderAction", [&] { return api.ReqExecOrderAction(nullptr, kId); }},
        {"ReqForQuoteInsert", [&] { return api.ReqForQuoteInsert(nullptr, kId); }},
        {"ReqQuoteInsert", [&] { return api.ReqQuoteInsert(nullptr, kId); }},
        {"ReqQuoteAction", [&] { return api.ReqQuoteAction(nullptr, kId); }},
        {"ReqFromBankToFutureByFuture", [&] { return api.ReqFromBankToFutureByFuture(nullptr, kId); }},
        {"ReqFromFutureToBankByFuture", [&] { return api.ReqFromFutureToBankByFuture(nullptr, kId); }},
        {"ReqQueryBankAccountMoneyByFuture", [&] { return api.ReqQueryBankAccountMoneyByFuture(nullptr, kId); }},
    };
    for (const auto& [name, call] : calls) {
        g_log.clear();
        EXPECT_EQ(call(), -1) << name;
        // Exactly one message, the one about the null record. Where a real record is refused, the
        // tests find two.
        ASSERT_EQ(g_log.size(), 1u) << name;
        EXPECT_EQ(g_log[0].second, std::string("The input parameters of function ") + name + " is NULL!");
    }
    ExpectNothingQueued();
}

// A value that would shift the fields of the line or is no number: the
// request returns -1, queues nothing, and the API log names the request and
// the field, never the value (a password, often).
TEST_F(Requests, AFieldThatWouldChangeTheLineKeepsTheRequestFromBeingSent)
{
    CTraderApiImpl& api = Api();
    Dm().SetState(State::FrontConnected);
    auto login = Login("8001", "APP7", "");
    SetText(login.Password, "p|w9");
    auto userPw = Filled<CQarelFtdcUserPasswordUpdateField>();
    SetText(userPw.BrokerID, "RB1");
    SetText(userPw.UserID, "RU2");
    SetText(userPw.OldPassword, "OLD3");
    SetText(userPw.NewPassword, "N|EW4");
    auto nanPrice = Order("cu2501");
    // A value that is no number cannot be written as a price, so the request has to stop at field
    // 14 instead of sending "nan".
    nanPrice.LimitPrice = std::nan("");
    auto pipeInstrument = Order("cu|2501");
    auto pipeCode = Exec('|');
    auto infAmount = Transfer<CQarelFtdcReqTransferField>("B07");
    infAmount.TradeAmount = HUGE_VAL;
    auto pipeBankPassword = Transfer<CQarelFtdcReqTransferField>("B07");
    SetText(pipeBankPassword.BankPassword, "BP|W");
    const struct {
        const char* name;
        std::function<int()> call;
        // The position in the line, counted from 0 as in the expected lines of the other tests: 7
        // is the login's password, 10 the exercise action and 9 the transfer amount.
        int field;
        // Null skips the search for the value. That is the case with the exercise action, whose
        // value is a lone '|'.
        const char* secret;
    } cases[] = {
        {"ReqUserLogin", [&] { return api.ReqUserLogin(&login, kId); }, 7, "p|w9"},
        {"ReqUserPasswordUpdate", [&] { return api.ReqUserPasswordUpdate(&userPw, kId); }, 8, "N|EW4"},
        {"ReqOrderInsert", [&] { return api.ReqOrderInsert(&nanPrice, kId); }, 14, "nan"},
        {"ReqOrderInsert", [&] { return api.ReqOrderInsert(&pipeInstrument, kId); }, 9, "cu|2501"},
        {"ReqExecOrderInsert", [&] { return api.ReqExecOrderInsert(&pipeCode, kId); }, 10, nullptr},
        {"ReqFromBankToFutureByFuture", [&] { return api.ReqFromBankToFutureByFuture(&infAmount, kId); }, 9, "inf"},
        {"ReqFromBankToFutureByFuture", [&] { return api.ReqFromBankToFutureByFuture(&pipeBankPassword, kId); }, 8,
         "BP|W"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " field " + std::to_string(c.field));
        g_log.clear();
        EXPECT_EQ(c.call(), -1);
        ExpectNothingQueued();
        ASSERT_EQ(g_log.size(), 2u) << "the call-log line and the reason";
        const auto& [level, reason] = g_log[1];
        EXPECT_EQ(level, 1);
        EXPECT_EQ(reason.find(std::string(c.name) + "(31)"), 0u) << reason;
        // The blank behind the number is part of the search, so "field 1 " would not be found in a
        // text about field 14.
        EXPECT_NE(reason.find("field " + std::to_string(c.field) + " "), std::string::npos) << reason;
        if (c.secret != nullptr) {
            EXPECT_EQ(reason.find(c.secret), std::string::npos) << reason;
        }
    }
    // Holds only if the login information is written after the line has been accepted. If it were
    // written first, later requests would carry the broker and password of a login that was never
    // sent.
    EXPECT_STREQ(Dm().LoginInfo().Password, "LPW") << "a login not sent leaves the login information";
    EXPECT_STREQ(Dm().LoginInfo().BrokerID, "BRK");
}

// The road itself refuses a line longer than a message holds, for any
// request that builds its line with the writer.
TEST_F(Requests, ALineLongerThanAMessageHoldsIsNotSent)
{
    // Passed because Submit wants a record to log and copy; the builder below does not read it.
    auto record = Filled<CQarelFtdcUserLogoutField>();
    for (const size_t length : {size_t{2048}, size_t{2049}}) {
        SCOPED_TRACE(length);
        g_log.clear();
        const int result = Submit(Api(), "ReqLong", CTraderLog::ReqUserLogout_Log, &record, kId, kNotLast, [&] {
            CLineWriter line(kId, 6061);
            line.Fields(8);
            // Pads the line to the wanted length. If it is n characters long so far, n plus
            // (length - n - 5) of 'x' plus the 5 of "|end|" makes exactly that length. The 'x' go
            // into field 8 and "end" into field 9.
            line.At(8, std::string(length - line.Build().size() - std::strlen("|end|"), 'x'), "end");
            return Command(TQ_TRADE_REQ, 6061, line);
        });
        if (length == 2048) {
            EXPECT_EQ(result, 0);
            // 2048 characters still fit, so the message's text has room for the ending zero
            // besides them.
            const SOVFMsgField msg = PopOnly(TQ_TRADE_REQ);
            EXPECT_EQ(std::strlen(msg.Text), 2048u);
            EXPECT_TRUE(std::string(msg.Text).ends_with("x|end|"));
        } else {
            EXPECT_EQ(result, -1);
            ExpectNothingQueued();
            ASSERT_EQ(g_log.size(), 2u);
            // One character more and the refusal names field 9: the long field 8 still fits, and
            // the line breaks its limit with "end".
            EXPECT_EQ(g_log[1].second.find("ReqLong(31) not sent: field 9 "), 0u) << g_log[1].second;
        }
    }
}

// ------------------------------------------------------------ orders

TEST_F(Requests, OrderInsertLinesForPlainAndCombinationInstruments)
{
    Fields mode3 = OrderLine();
    mode3[12] = "3";      // the hedge code as the application gave it
    mode3[15] = "TC-S1";  // and the one trading code of the exchange
    // The price type '1' with a price that counts as zero: 0.000005 is still written out, but is
    // treated like 0. Field 17 becomes "1" and field 18 "2", and the line is joined again, hence
    // Rejoined in the table.
    Fields adjustedPrice = OrderLine();
    adjustedPrice[14] = "0.000005";
    adjustedPrice[17] = "1";
    adjustedPrice[18] = "2";
    // The same order with a price of 0.5, which does not count as zero: field 17 becomes "0"
    // instead of "1". The line is not joined again, so its empty fields stay empty.
    Fields keptPrice = OrderLine();
    keptPrice[14] = "0.500000";
    keptPrice[17] = "0";
    keptPrice[18] = "2";
    // Volume rule '3' puts "1" into field 18, where the unchanged validity '3' alone would give
    // "0".
    Fields adjustedVolume = OrderLine();
    adjustedVolume[17] = "0";
    adjustedVolume[18] = "1";
    adjustedVolume[28] = "0";  // the minimum volume goes only with rule '2'
    Fields adjustedCombination = CombinationLine("SP");
    adjustedCombination[15] = "0.000000";
    adjustedCombination[17] = "1";
    adjustedCombination[18] = "2";

    const auto priced = [](const char* instrument, char type, char validity, double price) {
        auto r = Order(instrument);
        r.PriceType = type;
        r.ValidityType = validity;
        r.LimitPrice = price;
        return r;
    };
    auto volumeRule = Order("cu2501");
    volumeRule.PriceType = '2';
    volumeRule.VolumeRule = '3';

    const struct {
        const char* name;
        int sysMode;
        CQarelFtdcInputOrderField order;
        int funcNo;
        Fields line;
    } cases[] = {
        {"plain", 0, Order("cu2501"), 6021, OrderLine()},
        {"system mode 3", 3, Order("cu2501"), 6021, mode3},
        {"strategy and legs", 0, Order("SP a&b"), 6101, CombinationLine("SP")},
        {"legs alone", 0, Order("a&b"), 6101, CombinationLine("a&b")},
        {"any price, zero price", 0, priced("cu2501", '1', '1', 0.000005), 6021, Rejoined(adjustedPrice)},
        {"any price, real price", 0, priced("cu2501", '1', '1', 0.5), 6021, keptPrice},
        {"volume rule 3", 0, volumeRule, 6021, Rejoined(adjustedVolume)},
        {"combination, zero price", 0, priced("SP a&b", '1', '1', 0.0), 6101, Rejoined(adjustedCombination)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one API object, so the mode is set each time; otherwise the 3 of the
        // second case would stay for those after it.
        Api().Info().SysMode = c.sysMode;
        // The cases all send reference "9" and are accepted: queueing an order does not use up its
        // reference. What counts is the order table, which is empty in this test.
        ExpectSent(Send(c.order, [&](auto* p) { return Api().ReqOrderInsert(p, kId); }), TQ_TRADE_REQ, c.funcNo, false,
                   c.line);
    }
}

TEST_F(Requests, ReferencesMustGrowWithinTheSession)
{
    // The bar for this session is therefore 7: a reference of 7 or less is refused and 8 is the
    // first to pass. Were the 20 or the 30 below to count, 8 would be refused too.
    AddOrder(kFrontNo, kSessionNo, "7", "SHFE", "1", "cu2501", "", "", '0');
    AddOrder(kFrontNo, kSessionNo + 1, "20", "SHFE", "2", "cu2501", "", "", '0');  // other sessions do not count
    AddOrder(kFrontNo + 1, kSessionNo, "30", "SHFE", "3", "cu2501", "", "", '0');
    CTraderApiImpl& api = Api();
    const auto insert = [&](auto* p) { return api.ReqOrderInsert(p, kId); };

    const SSent refused = Send(Order("cu2501", " 7 "), insert);
    ExpectRefused(refused, 6021);
    EXPECT_STREQ(reinterpret_cast<const CQarelFtdcInputOrderField*>(refused.record.data())->OrderRef, "7")
        << "the reference is trimmed in the caller's record";
    ExpectRefused(Send(Order("SP a&b", "6"), insert), 6021);
    ExpectRefused(Send(Order("cu2501", "x8"), insert), 6021);  // no digits: 0

    Fields accepted = OrderLine();
    accepted[22] = "1234#56#8";
    ExpectSent(Send(Order("cu2501", " 8"), insert), TQ_TRADE_REQ, 6021, false, accepted);

    // Requests for quote and quotes are measured against the references of stored orders, so the
    // kinds share one sequence within a session.
    ExpectRefused(Send(ForQuote("7"), [&](auto* p) { return api.ReqForQuoteInsert(p, kId); }), 6254);
    // Refused as its largest reference is 7, which is not above the stored 7. The quote after it
    // passes on "8 " alone, although its own reference 3 is lower, and its key still ends in 3.
    ExpectRefused(Send(Quote("7", "6", "2"), [&](auto* p) { return api.ReqQuoteInsert(p, kId); }), 6164);
    // The largest of the quote's three references decides.
    ExpectSent(Send(Quote("3", " 5", "8 "), [&](auto* p) { return api.ReqQuoteInsert(p, kId); }), TQ_TRADE_REQ, 6164,
               false, QuoteLine("1234#56#3"));
}

TEST_F(Requests, OrderActionFindsTheStoredOrderByExchangeNumberOrByKey)
{
    AddOrder(kFrontNo, kSessionNo, "7", "SHFE", "778899", "cu2501", "BU-A", "LN-A", '0');
    AddOrder(kFrontNo, kSessionNo, "12", "CZCE", "5566", "SP a&b", "BU-B", "LN-B", '2');
    const auto action = [](const char* ref, const char* exchange, const char* sysID, const char* instrument) {
        auto r = Filled<CQarelFtdcInputOrderActionField>();
        SetText(r.BrokerID, "RB1");
        SetText(r.InvestorID, "INV6");
        SetText(r.OrderRef, ref);
        r.FrontID = kFrontNo;
        r.SessionID = kSessionNo;
        SetText(r.ExchangeID, exchange);
        SetText(r.ExchangeOrderID, sysID);
        r.LimitPrice = 12.25;
        r.VolumeChange = 3;
        SetText(r.InstrumentID, instrument);
        return r;
    };
    // The common form of a plain cancel. What comes from the stored order is its local number in
    // field 15 and its business code in field 19; price and volume change come from the record.
    const auto cancel = [](const char* instrument, const char* localNo, const char* business) {
        return Fields{"R", "", "31", "6022", "RB1",       "other#PRD", "INV6", "LPW", "F1",        instrument,
                      "",  "", "",   "",     "12.250000", localNo,     "3",    "",    "EXNO-0001", business};
    };
    // The exchange number "0" counts as none, and the key is used. With a number the reference
    // does not matter: "99" belongs to no order, yet 778899 finds the first one. A blank
    // instrument is filled from the order. Without a stored order the line still goes out, with
    // the instrument, local number and business code empty.
    const struct {
        const char* name;
        CQarelFtdcInputOrderActionField action;
        int funcNo;
        Fields line;
    } cases[] = {
        {"by key, the order's instrument", action("7", "SHFE", "0", " "), 6022, cancel("cu2501", "LN-A", "BU-A")},
        {"by exchange number, the record's instrument", action("99", "SHFE", "778899", "cu2505"), 6022,
         cancel("cu2505", "LN-A", "BU-A")},
        {"no stored order", action("99", "SHFE", "0", "cu2505"), 6022, cancel("", "", "")},
        {"a combination order",
         action("12", "CZCE", "", ""),
         6102,
         {"R", "", "31", "6102", "RB1", "other#PRD", "INV6", "LPW", "EXNO-0009", "BU-B", "LN-B", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSent(Send(c.action, [&](auto* p) { return Api().ReqOrderAction(p, kId); }), TQ_TRADE_REQ, c.funcNo, false,
                   c.line);
    }
}

TEST_F(Requests, MaximumVolumeQueriesOpeningClosingAndCombination)
{
    // Compared with the closing query outside mode 3, just field 11 changes, from "1" to the
    // record's own "3".
    Fields closing3 = {"R", "", "31", "6068", "RB1", "other#PRD", "INV6", "LPW", "cu2501", "F1", "1", "3", "", ""};
    const struct {
        const char* name;
        int sysMode;
        CQarelFtdcQueryMaxOrderVolumeField query;
        int funcNo;
        Fields line;
    } cases[] = {
        {"opening",
         0,
         MaxVolume("cu2501", '0'),
         6044,
         {"R", "", "31", "6044", "RB1", "other#PRD", "INV6", "LPW", "cu2501", "F1", "", "1", "1", "TC-S3"}},
        {"closing",
         0,
         MaxVolume("cu2501", '1'),
         6068,
         {"R", "", "31", "6068", "RB1", "other#PRD", "INV6", "LPW", "cu2501", "F1", "1", "1", "", ""}},
        {"closing, system mode 3", 3, MaxVolume("cu2501", '1'), 6068, closing3},
        {"combination, whatever the offset",
         0,
         MaxVolume("SP a&b", '0'),
         6108,
         {"R", "", "31", "6108", "RB1", "other#PRD", "INV6", "LPW", "TC-Z3", "Z9", "EXNO-0009", "SP", "1", "1", "a",
          "b", "", "", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Api().Info().SysMode = c.sysMode;
        // These go to the query queue, TQ_QRY_REQ, not to the queue of the trading requests;
        // PopOnly would fail on either mistake.
        ExpectSent(Send(c.query, [&](auto* p) { return Api().ReqQueryMaxOrderVolume(p, kId); }), TQ_QRY_REQ, c.funcNo,
                   false, c.line);
    }
}

TEST_F(Requests, ExerciseInsertAnswerKeyFollowsTheAction)
{
    // Mode 3 changes the same two things as for an order, at this line's own positions: the hedge
    // code in field 11 and the trading code in field 13.
    Fields mode3 = ExecLine("1");
    mode3[11] = "3";
    mode3[13] = "TC-S1";
    const struct {
        char action;
        int sysMode;
        // The line says 6251 for each action. The added digit exists in the message alone: 62512
        // for action '2' and 62511 for the other two tried here.
        int funcNo;
        Fields line;
    } cases[] = {
        {'1', 0, 62511, ExecLine("1")},
        {'2', 0, 62512, ExecLine("2")},
        {'5', 0, 62511, ExecLine("5")},  // answered as an exercise, so that its answer reaches the application
        {'1', 3, 62511, mode3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        Api().Info().SysMode = c.sysMode;
        ExpectSent(Send(Exec(c.action), [&](auto* p) { return Api().ReqExecOrderInsert(p, kId); }), TQ_TRADE_REQ,
                   c.funcNo, true, c.line);
    }
}

TEST_F(Requests, ExerciseActionFindsTheStoredExerciseByExchangeNumberOrByKey)
{
    const auto store = [&](const char* ref, const char* exchangeNumber, const char* localNo, const char* business) {
        CQarelFtdcExecOrderField stored{};
        stored.FrontID = kFrontNo;
        // Not the session of this instance, 56: the search has to use the session named in the
        // record, which the line also carries in its last field.
        stored.SessionID = 57;
        SetText(stored.ExecOrderRef, ref);
        SetText(stored.ExchangeID, "SHFE");
        SetText(stored.ExchangeExecOrderID, exchangeNumber);
        SetText(stored.LocalExecOrderNo, localNo);
        SetText(stored.BusinessCode, business);
        Dm().ExecOrderTable().Add(stored);
    };
    // The first exercise has no exchange number and can be found by key alone; the second has
    // both, so the cases can set number and key against each other.
    store("14", "", "LE-1", "BU-E");
    store("15", "31415", "LE-2", "BU-F");
    const auto action = [](const char* ref, const char* exchange, const char* exchangeNumber) {
        auto r = Filled<CQarelFtdcInputExecOrderActionField>();
        SetText(r.BrokerID, "RB1");
        SetText(r.InvestorID, "INV6");
        SetText(r.ExecOrderRef, ref);
        r.FrontID = kFrontNo;
        r.SessionID = 57;
        SetText(r.ExchangeID, exchange);
        SetText(r.ExchangeExecOrderID, exchangeNumber);
        SetText(r.InstrumentID, "cu2501");
        return r;
    };
    const struct {
        const char* what;
        CQarelFtdcInputExecOrderActionField action;
        const char* localNo;
        const char* business;
    } cases[] = {
        {"by key", action("14", "SHFE", "0"), "LE-1", "BU-E"},
        {"by number, whatever the key", action("14", "SHFE", "31415"), "LE-2", "BU-F"},
        {"a number of another exchange", action("15", "CZCE", "31415"), "", ""},
        {"an unknown number", action("15", "SHFE", "27182"), "", ""},
    };
    // A number that is given decides alone: "27182" finds nothing although reference 15 is stored,
    // and the key is not tried afterwards. The line is sent all the same, with both stored fields
    // empty. "F1" and "EXNO-0001" stay even when the record names CZCE, as they follow the
    // instrument.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectSent(
            Send(c.action, [&](auto* p) { return Api().ReqExecOrderAction(p, kId); }), TQ_TRADE_REQ, 6252, false,
            {"R", "", "31", "6252", "RB1", "other#PRD", "INV6", "LPW", "F1", c.localNo, "EXNO-0001", c.business, "57"});
    }
}

TEST_F(Requests, QuotesAndRequestsForQuoteSendTheLoginsBroker)
{
    CTraderApiImpl& api = Api();
    // The reference is trimmed, so " 8" gives the key "1234#56#8". The session number is sent once
    // more by itself, in field 16.
    ExpectSent(Send(ForQuote(" 8"), [&](auto* p) { return api.ReqForQuoteInsert(p, kId); }), TQ_TRADE_REQ, 6254, false,
               {"R", "", "31", "6254", "BRK", "other#PRD", "INV6", "LPW", "F1", "cu2501", "TC-S1", "EXNO-0001", "PRD",
                "31", "1234#56#8", "", "56", ""});
    ExpectSent(Send(Quote("8", "2", "3"), [&](auto* p) { return api.ReqQuoteInsert(p, kId); }), TQ_TRADE_REQ, 6164,
               false, QuoteLine("1234#56#8"));
    Fields mode3 = QuoteLine("1234#56#9");
    mode3[10] = "TC-S1";
    mode3[12] = "3";
    // Stays at 3 for the quote action below, whose line has neither a hedge code nor a trading
    // code.
    api.Info().SysMode = 3;
    ExpectSent(Send(Quote("9", "2", "3"), [&](auto* p) { return api.ReqQuoteInsert(p, kId); }), TQ_TRADE_REQ, 6164,
               false, mode3);

    auto action = Filled<CQarelFtdcInputQuoteActionField>();
    SetText(action.BrokerID, "RB1");
    SetText(action.InvestorID, "INV6");
    SetText(action.ExchangeQuoteID, "QX-77");
    SetText(action.InstrumentID, "cu2501");
    ExpectSent(Send(action, [&](auto* p) { return api.ReqQuoteAction(p, kId); }), TQ_TRADE_REQ, 6165, false,
               {"R", "", "31", "6165", "BRK", "other#PRD", "INV6", "LPW", "F1", "EXNO-0001", "QX-77", ""});
}

// ------------------------------------------------------------ transfers

TEST_F(Requests, TransfersSendTheRegisteredAccountWhole)
{
    CTraderApiImpl& api = Api();
    const auto toFuture = [&](auto* p) { return api.ReqFromBankToFutureByFuture(p, kId); };
    const auto toBank = [&](auto* p) { return api.ReqFromFutureToBankByFuture(p, kId); };
    const auto balance = [&](auto* p) { return api.ReqQueryBankAccountMoneyByFuture(p, kId); };
    auto in = Transfer<CQarelFtdcReqTransferField>("B07");
    in.TradeAmount = 1500.75;
    // A bank that the account table does not have.
    auto unknownBank = Transfer<CQarelFtdcReqTransferField>("B99");
    unknownBank.TradeAmount = 1500.75;

    // The same record is sent in both directions. To the futures side the line has "01", the bank
    // account and one more empty field; to the bank it has "02" and the futures account
    // "FA0000000012", and ends there.
    ExpectSent(Send(in, toFuture), TQ_TRADE_REQ, 60411, true,
               {"R", "", "31", "6041", "RB1", "other#PRD", "RFA", "FPW", "BPW", "1500.750000", "01", "B07",
                "6222000011112222333", ""});
    ExpectSent(
        Send(in, toBank), TQ_TRADE_REQ, 60412, true,
        {"R", "", "31", "6041", "RB1", "other#PRD", "RFA", "FPW", "BPW", "1500.750000", "02", "B07", "FA0000000012"});
    // The balance query shares function 6041 but has "05" and an empty amount, goes to the query
    // queue and, unlike the two transfers, carries the login's broker.
    ExpectSent(
        Send(Transfer<CQarelFtdcReqQueryAccountField>("B07"), balance), TQ_QRY_REQ, 60415, true,
        {"R", "", "31", "6041", "BRK", "other#PRD", "RFA", "FPW", "BPW", "", "05", "B07", "6222000011112222333"});
    // Without a registered account the request is not refused: the line goes out with the bank as
    // given and an empty account field.
    ExpectSent(Send(unknownBank, toBank), TQ_TRADE_REQ, 60412, true,
               {"R", "", "31", "6041", "RB1", "other#PRD", "RFA", "FPW", "BPW", "1500.750000", "02", "B99", ""});
}

}  // namespace
}  // namespace ov
