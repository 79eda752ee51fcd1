// Notices, conditional-order notices, forced logout and the loss of the
// trade connection.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "datamgr/push_test_support.h"
#include "protocol/call_log.h"

namespace ov::test {
namespace {

// Guards g_logLines. The sink, the clearing in SetUp and the counting below each take it before
// they touch the lines.
std::mutex g_logMutex;
std::vector<std::string> g_logLines;

// The sink is a plain function with no object behind it, so the lines are kept in a global. Each
// line is copied, since the pointer need not stay valid after the call.
void KeepLogLine(int, const char* line)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logLines.emplace_back(line);
}

// Adds a log capture to the push fixture, so that a test can check what was logged next to the
// callbacks and queues.
class NoticeReturnsTest : public CPushFixture {
protected:
    void SetUp() override
    {
        CPushFixture::SetUp();
        {
            // The lines outlive a single test because they are global. Without this, the counts
            // would include what earlier tests logged.
            std::lock_guard<std::mutex> lock(g_logMutex);
            g_logLines.clear();
        }
        CTraderLog::SetSink(&KeepLogLine);
    }
    // The sink belongs to the whole process, so it is taken out again or later tests would go on
    // writing into g_logLines.
    void TearDown() override { CTraderLog::SetSink(nullptr); }

    static size_t LogLinesStartingWith(const std::string& head)
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        size_t n = 0;
        for (const auto& line : g_logLines) {
            // rfind with start position 0 can match only at the very beginning, which makes this a
            // prefix test that does not search the rest of the line.
            n += line.rfind(head, 0) == 0 ? 1 : 0;
        }
        return n;
    }

    // Builds a notice line from field numbers and texts. Fields left out of the set hold a filler,
    // which the tests read back as F(n) for the text and N(n) for the number.
    static std::string Notice(const std::map<int, std::string>& set, int last = 20)
    {
        return PushLine(Push::Notice, set, last);
    }
};

// One notice line names several instruments in field 16, and the application gets one callback for
// each of them, with the remaining values repeated.
TEST_F(NoticeReturnsTest, InstrumentStatusIsToldOncePerInstrument)
{
    // Field 8 chooses the kind of notice, here 6 for a status. Field 17 packs two values:
    // "09:00:00[2]" gives the entry time 09:00:00 and the reason '2' from the brackets.
    Dispatch(Notice({{8, "6"},
                     {11, kExchangeCode},
                     {12, "SG1"},
                     {13, "4"},
                     {16, "a,b,c"},
                     {17, "09:00:00[2]"},
                     {19, "3"}}));  // the exchange's status 3: '3'
    // An ASSERT, because the loop below indexes three records and must not run on fewer.
    ASSERT_EQ(m_trader.statuses.size(), 3u);
    const char* instruments[] = {"a", "b", "c"};
    for (size_t i = 0; i < 3; ++i) {
        const CQarelFtdcInstrumentStatusField& s = m_trader.statuses[i];
        EXPECT_STREQ(s.InstrumentID, instruments[i]);
        EXPECT_STREQ(s.ExchangeID, kExchangeID);
        EXPECT_STREQ(s.ExchangeInstrumentID, "");
        EXPECT_STREQ(s.SettlementGroupID, "SG1");
        EXPECT_EQ(s.InstrumentStatus, '3');
        EXPECT_EQ(s.TradingSegmentNo, 4);
        EXPECT_STREQ(s.EntryTime, "09:00:00");
        EXPECT_EQ(s.EntryReason, '2');
    }
    // A status the exchange's table does not hold tells nothing.
    Dispatch(Notice({{8, "6"}, {11, kExchangeCode}, {16, "a"}, {19, "77"}}));
    // Still the three from before: an unknown status drops the whole notice instead of passing on
    // a record with an empty status.
    EXPECT_EQ(m_trader.statuses.size(), 3u);
}

// The same kind of line with Source::Library takes another path: the instrument list is not split,
// the exchange comes from field 18, and the status is read with the query's own codes.
TEST_F(NoticeReturnsTest, StatusLineBuiltFromTheStatusQueryIsOneRecordWithoutInstrument)
{
    // Field 11 is no known exchange code and field 16 names two instruments. Neither may have an
    // effect, so the one record shows that both are passed over.
    Dispatch(Notice({{8, "6"}, {11, "??"}, {16, "a,b"}, {18, kExchangeNo}, {19, "2"}}), Source::Library);
    ASSERT_EQ(m_trader.statuses.size(), 1u);
    const CQarelFtdcInstrumentStatusField& s = m_trader.statuses[0];
    EXPECT_STREQ(s.ExchangeID, kExchangeID) << "found by its exchange number";
    EXPECT_STREQ(s.InstrumentID, "");
    EXPECT_EQ(s.InstrumentStatus, '6') << "the query's own status 2";
    EXPECT_EQ(s.EntryReason, '1');
    EXPECT_STREQ(s.EntryTime, "");

    Dispatch(Notice({{8, "6"}, {18, kExchangeNo}, {19, "5"}}), Source::Library);
    EXPECT_EQ(m_trader.statuses.size(), 1u) << "a status code the query does not use";
}

// Field 16 of a bank notice is a list parted by '#'. Its kind item decides which callback is made,
// and the items then fill a transfer or a balance record.
TEST_F(NoticeReturnsTest, TransferNoticesByKind)
{
    // Items: 0 futures-side serial, 1 bank serial, 2 account, 4 bank account,
    // 6 date, 7 time, 8 kind, 9 amount, 10 status, 12 bank, 13 account type.
    const auto items = [](const char* kind) {
        // Both serials start with eight letters, which are skipped before the number is read:
        // zzzzzzzz77 gives 77 and abcdefgh123 gives 123. The different numbers show which serial
        // went where.
        return std::string("zzzzzzzz77#abcdefgh123#ACC9#x#6222000011#x#20240610#10:11:12#") + kind +
               "#1500.5#Y#x#BNK#S";
    };
    struct SCase {
        const char* kind;
        const char* callback;
    };
    // The kind is read from the second character: "x1", "x2" and "x5" have a callback. "x3" has
    // none, and "1" is too short to have a second character.
    const SCase cases[] = {{"x1", "OnRtnFromBankToFutureByFuture"},
                           {"x2", "OnRtnFromFutureToBankByFuture"},
                           {"x5", "OnRtnQueryBankAccountMoneyByFuture"},
                           {"x3", nullptr},
                           {"1", nullptr}};
    for (const SCase& c : cases) {
        // Cleared in each round, so that the comparison below sees the callbacks of this kind
        // alone. The records in transfers and balances add up over the loop and are checked after
        // it.
        m_trader.calls.clear();
        const SOVFMsgField left = Dispatch(Notice({{7, "OP7"}, {8, "0"}, {13, "6"}, {16, items(c.kind)}}));
        EXPECT_EQ(left.FuncNo, Push::Notice);
        EXPECT_EQ(m_trader.calls,
                  c.callback != nullptr ? std::vector<std::string>{c.callback} : std::vector<std::string>{})
            << c.kind;
    }
    // One entry for each of the five cases, among them the two that made no callback.
    EXPECT_EQ(Drain(TQ_FLOW).size(), 5u) << "every notice is taken, told or not";

    // x1 and x2 share the transfer record and differ in its kind code, 202001 and 202002.
    ASSERT_EQ(m_trader.transfers.size(), 2u);
    const CQarelFtdcRtnTransferField& t = m_trader.transfers[0];
    EXPECT_STREQ(t.TransferKindCode, "202001");
    EXPECT_STREQ(m_trader.transfers[1].TransferKindCode, "202002");
    EXPECT_STREQ(t.BankID, "BNK");
    EXPECT_STREQ(t.BrokerID, kBroker);
    EXPECT_STREQ(t.TradeDate, "20240610");
    EXPECT_STREQ(t.TradeTime, "10:11:12");
    EXPECT_STREQ(t.BankSerial, "123");
    EXPECT_STREQ(t.TradingDay, "20240610");
    // For transfers the bank's serial 123 fills all three serial fields, BankSerial,
    // PlatformSerial and FuturesSerial. The 77 does not appear.
    EXPECT_EQ(t.PlatformSerial, 123);
    EXPECT_STREQ(t.BankAccount, "6222000011");
    EXPECT_STREQ(t.AccountID, "ACC9");
    EXPECT_EQ(t.FuturesSerial, 123);
    EXPECT_STREQ(t.CurrencyID, "RMB");
    EXPECT_DOUBLE_EQ(t.TradeAmount, 1500.5);
    // The digest is the first 35 characters of the item text: 11 and 12 for the two serials with
    // their '#', 5 for ACC9, 2 for the x, and then 62220 of the bank account.
    EXPECT_EQ(std::string(t.Digest), items("x1").substr(0, 35));
    EXPECT_STREQ(t.OperatorNo, "OP7");
    EXPECT_EQ(t.TransferStatus, 'Y');
    // A transfer leaves the account type unset although item 13 holds an S. The balance record
    // below does take it.
    EXPECT_EQ(t.BankAccountType, '\0');

    // The balance answer is built from the same items by other rules: all its serials come from
    // item 0, and the amount of item 9 becomes the usable amount.
    ASSERT_EQ(m_trader.balances.size(), 1u);
    const CQarelFtdcRtnQueryAccountField& q = m_trader.balances[0];
    EXPECT_STREQ(q.TransferKindCode, "204002");
    EXPECT_STREQ(q.BankID, "BNK");
    EXPECT_STREQ(q.BrokerID, kBroker);
    EXPECT_STREQ(q.TradeDate, "20240610");
    EXPECT_STREQ(q.TradeTime, "10:11:12");
    EXPECT_STREQ(q.BankSerial, "77") << "the futures-side serial, after its prefix";
    EXPECT_STREQ(q.TradingDay, "20240610");
    EXPECT_EQ(q.PlatformSerial, 77);
    EXPECT_STREQ(q.BankAccount, "6222000011");
    EXPECT_STREQ(q.AccountID, "ACC9");
    EXPECT_EQ(q.FuturesSerial, 77);
    EXPECT_STREQ(q.CurrencyID, "RMB");
    EXPECT_EQ(std::string(q.Digest), items("x5").substr(0, 35));
    EXPECT_EQ(q.BankAccountType, 'S');
    EXPECT_STREQ(q.OperatorNo, "OP7");
    EXPECT_DOUBLE_EQ(q.BankUsableAmount, 1500.5);
}

// A long text is told in pieces of at most 500 characters, followed by an empty piece that marks
// the end. Both callback objects get the same sequence.
TEST_F(NoticeReturnsTest, TradingNoticeGoesOutInPiecesClosedByAnEmptyOne)
{
    struct SCase {
        size_t length;
        std::vector<size_t> pieces;
    };
    // 1200 characters give 500, 500, 200 and the empty one. Exactly 500 still needs its closing
    // piece, and an empty text consists of that piece alone.
    const SCase cases[] = {{1200, {500, 500, 200, 0}}, {500, {500, 0}}, {1, {1, 0}}, {0, {0}}};
    for (const SCase& c : cases) {
        m_trader.notices.clear();
        m_xtr.notices.clear();
        std::string text;
        for (size_t i = 0; i < c.length; ++i) {
            // The letters run on over the borders of the pieces. As 500 is 19 times 26 plus 6, the
            // second piece starts with 'g', so a piece taken from the wrong offset differs.
            text += static_cast<char>('a' + i % 26);
        }
        Dispatch(
            Notice({{7, kUser}, {8, "0"}, {13, "2"}, {14, "20240611"}, {15, "Title"}, {16, text}, {17, "x:09:30:15"}}));
        ASSERT_EQ(m_trader.notices.size(), c.pieces.size()) << c.length;
        ASSERT_EQ(m_xtr.notices.size(), c.pieces.size()) << c.length;
        size_t at = 0;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            // For the closing piece the offset equals the length of the text. substr allows that
            // and returns an empty string.
            const std::string piece = text.substr(at, c.pieces[i]);
            at += c.pieces[i];
            const CQarelFtdcRtnTradingNoticeField& n = m_trader.notices[i];
            EXPECT_EQ(n.ContentText, piece) << c.length << " piece " << i;
            EXPECT_STREQ(n.BrokerID, kBroker);
            EXPECT_STREQ(n.InvestorID, kUser);
            // Field 17 is "x:09:30:15"; the time is what follows its first colon.
            EXPECT_STREQ(n.SendTime, "09:30:15");
            EXPECT_EQ(n.SequenceNo, N(5));
            EXPECT_EQ(n.SequenceGroup, 0);
            const COVTradingNoticeField& x = m_xtr.notices[i];
            EXPECT_EQ(x.ContentText, piece) << c.length << " piece " << i;
            EXPECT_STREQ(x.BrokerID, kBroker);
            EXPECT_STREQ(x.InvestorID, kUser);
            EXPECT_EQ(x.NoticeType, '0');
            EXPECT_STREQ(x.NoticeTitle, "Title");
            EXPECT_STREQ(x.NoticeDate, "20240611");
            EXPECT_STREQ(x.SendTime, "09:30:15");
            EXPECT_EQ(x.SequenceNo, N(5));
        }
    }

    // Another user's notice, and a kind the library does not act on.
    m_trader.notices.clear();
    // Throws away the flow entries of the cases above, so the count of 2 below covers just the two
    // notices that follow.
    Drain(TQ_FLOW);
    Dispatch(Notice({{7, "someone"}, {8, "0"}, {13, "2"}, {16, "hello"}}));
    Dispatch(Notice({{7, kUser}, {8, "4"}, {13, "2"}, {16, "hello"}}));
    // The first is addressed to another user in field 7, the second has kind 4 in field 8. Neither
    // may reach the application.
    EXPECT_TRUE(m_trader.notices.empty());
    EXPECT_EQ(Drain(TQ_FLOW).size(), 2u) << "taken all the same";
}

// Field 8 picks the record: 2 is a plain notice, 3 becomes a ZSZY record or an order notice
// depending on whether field 13 holds a '#'. The values are then read from fixed fields, from the
// text or from a list in field 14.
TEST_F(NoticeReturnsTest, ConditionalOrderNotices)
{
    // Kind 2: a plain notice.
    Dispatch(PushLine(Push::CondOrderNotice, {{8, "2"}, {12, "K"}, {13, "text of the notice"}}, 20));
    ASSERT_EQ(m_cnd.notices.size(), 1u);
    const COVCndNoticeField& n = m_cnd.notices[0];
    EXPECT_STREQ(n.BrokerID, kBroker);
    EXPECT_STREQ(n.UserID, F(6).c_str());
    EXPECT_STREQ(n.InvestorID, F(7).c_str());
    // The two numbers come from fields 5 and 9 here, while the ZSZY record below takes the second
    // one from field 10.
    EXPECT_EQ(n.Number1, N(5));
    EXPECT_EQ(n.Number2, N(9));
    EXPECT_STREQ(n.NoticeText, "text of the notice");
    EXPECT_EQ(n.NoticeType, 'K');

    // Kind 3 with '#': the values of the ZSZY text; the 7 is skipped.
    Dispatch(PushLine(Push::CondOrderNotice, {{5, "Z5"}, {8, "3"}, {13, "ZSZY#zs:3 zy:5#abc#1.5#7#2.5#3.5"}}, 20));
    // The text is read from left to right: zs:3 and zy:5 give the two values, then abc and 1.5
    // follow, and after the skipped 7 come 2.5 and 3.5.
    ASSERT_EQ(m_cnd.zszy.size(), 1u);
    const COVCndZSZYNoticeField& z = m_cnd.zszy[0];
    EXPECT_STREQ(z.BrokerID, kBroker);
    EXPECT_STREQ(z.UserID, F(6).c_str());
    EXPECT_STREQ(z.InvestorID, F(7).c_str());
    EXPECT_EQ(z.Number1, 0) << "field 5 has no digits";
    EXPECT_EQ(z.Number2, N(10));
    EXPECT_EQ(z.NoticeType, 'Z');
    EXPECT_EQ(z.ZsValue, 3);
    EXPECT_EQ(z.ZyValue, 5);
    EXPECT_STREQ(z.ZszyText, "abc");
    EXPECT_DOUBLE_EQ(z.Price1, 1.5);
    EXPECT_DOUBLE_EQ(z.Price2, 2.5);
    EXPECT_DOUBLE_EQ(z.Price3, 3.5);
    EXPECT_DOUBLE_EQ(z.ReservedAmount1, 0.0);

    // A text that stops matching leaves the later values 0.
    Dispatch(PushLine(Push::CondOrderNotice, {{8, "3"}, {13, "ZSZY#zs:8 zy:x#abc#1.5"}}, 20));
    ASSERT_EQ(m_cnd.zszy.size(), 2u);
    EXPECT_EQ(m_cnd.zszy[1].ZsValue, 8);
    // Reading stops at zy:x. The 8 before it is kept, but abc and 1.5 are not picked up even
    // though they are well formed.
    EXPECT_EQ(m_cnd.zszy[1].ZyValue, 0);
    EXPECT_STREQ(m_cnd.zszy[1].ZszyText, "");
    EXPECT_DOUBLE_EQ(m_cnd.zszy[1].Price1, 0.0);

    // Kind 3 without '#': an order notice, with the order's items for WTHB
    // and SCTJD notices.
    std::string wthb;
    std::string sctjd;
    // Each item names its list and its position, w0 to w28 and s0 to s28, so a value taken from
    // the wrong place can be recognised.
    for (int i = 0; i <= 28; ++i) {
        wthb += (i ? "," : "") + std::string("w") + std::to_string(i);
        sctjd += (i ? "," : "") + std::string("s") + std::to_string(i);
    }
    // Replaces item i of a list. The search includes both commas, so 1 does not hit w11. It
    // follows that i must lie between 1 and 27, as the first and last items lack a comma, and that
    // the item must still hold its own name.
    const auto item = [](std::string list, int i, const char* value) {
        const std::string old = list.substr(0, 1) + std::to_string(i);
        const size_t at = list.find("," + old + ",") + 1;
        return list.replace(at, old.size(), value);
    };
    // Codes that get translated: item 5 "p" becomes status '1', item 7 "0" direction '0', item 9
    // "2" offset '3' and item 11 "2" hedge '2'.
    wthb = item(item(item(item(wthb, 5, "p"), 7, "0"), 9, "2"), 11, "2");
    // Numbers that repeat their position: volume 13, limit price 14.5, front 15, second price 16.5
    // and session 17.
    wthb = item(item(item(item(item(wthb, 13, "13"), 14, "14.5"), 15, "15"), 16, "16.5"), 17, "17");
    // SCTJD lists have their own layout. Item 8 "c" becomes status '0', and "1", "1" and "0" in
    // items 11 to 13 come out as '1' each for direction, offset and hedge.
    sctjd = item(item(item(item(sctjd, 8, "c"), 11, "1"), 12, "1"), 13, "0");
    sctjd = item(item(sctjd, 14, "24.5"), 15, "25");
    // The code after the 20 goes into field 1 of the line, where WTHB notices look for the
    // exchange. The SCTJD line has it in field 9 instead.
    Dispatch(PushLine(Push::CondOrderNotice, {{8, "3"}, {11, "T"}, {13, "WTHB order"}, {14, wthb}}, 20, kExchangeCode));
    Dispatch(PushLine(Push::CondOrderNotice, {{8, "3"}, {9, kExchangeCode}, {13, "SCTJD"}, {14, sctjd}}, 20));
    // The same list under a text that starts with neither word: the notice is told, but its items
    // stay unread.
    Dispatch(PushLine(Push::CondOrderNotice, {{8, "3"}, {13, "plain"}, {14, wthb}}, 20));
    ASSERT_EQ(m_cnd.orderNotices.size(), 3u);

    const COVCndOrderNoticeField& w = m_cnd.orderNotices[0];
    EXPECT_STREQ(w.BrokerID, kBroker);
    EXPECT_STREQ(w.UserID, F(6).c_str());
    EXPECT_STREQ(w.InvestorID, F(7).c_str());
    EXPECT_EQ(w.Number1, N(5));
    EXPECT_EQ(w.Number2, N(9));
    EXPECT_EQ(w.NoticeType, 'T');
    EXPECT_STREQ(w.NoticeText, "WTHB order");
    EXPECT_STREQ(w.OrderRef, "w0");
    EXPECT_STREQ(w.ExchangeID, kExchangeID) << "from field 1 of the line";
    EXPECT_STREQ(w.InstrumentID, "w3");
    EXPECT_EQ(w.OrderStatus, '1');
    EXPECT_EQ(w.OffsetFlag, '3');
    EXPECT_EQ(w.HedgeFlag, '2');
    EXPECT_EQ(w.Direction, '0');
    EXPECT_DOUBLE_EQ(w.LimitPrice, 14.5);
    EXPECT_EQ(w.Volume, 13);
    EXPECT_STREQ(w.TradingDay, kTradingDay);
    EXPECT_STREQ(w.UserText, "w24");
    EXPECT_STREQ(w.Text1, "w25");
    EXPECT_STREQ(w.ClientCode, "w19");
    EXPECT_STREQ(w.ExchangeOrderID, "w27");
    EXPECT_STREQ(w.Text2, "w18");
    EXPECT_EQ(w.FrontID, 15);
    EXPECT_EQ(w.SessionID, 17);
    EXPECT_STREQ(w.InsertTime, "w21");
    EXPECT_STREQ(w.Text3, "w22");
    EXPECT_DOUBLE_EQ(w.Price2, 16.5);
    EXPECT_STREQ(w.CurrencyID, "w28");

    const COVCndOrderNoticeField& s = m_cnd.orderNotices[1];
    EXPECT_STREQ(s.NoticeText, "SCTJD");
    EXPECT_STREQ(s.OrderRef, "s7");
    EXPECT_STREQ(s.ExchangeID, kExchangeID) << "from field 9 of the line";
    EXPECT_STREQ(s.InstrumentID, "s10");
    EXPECT_EQ(s.OrderStatus, '0');
    EXPECT_EQ(s.OffsetFlag, '1');
    EXPECT_EQ(s.HedgeFlag, '1');
    EXPECT_EQ(s.Direction, '1');
    EXPECT_DOUBLE_EQ(s.LimitPrice, 24.5);
    EXPECT_EQ(s.Volume, 25);
    EXPECT_STREQ(s.TradingDay, kTradingDay);
    EXPECT_STREQ(s.ClientCode, "s17");
    // The SCTJD layout supplies no user text and no front, so these stay empty and zero and are
    // not filled from the WTHB positions.
    EXPECT_STREQ(s.UserText, "");
    EXPECT_EQ(s.FrontID, 0);

    const COVCndOrderNoticeField& p = m_cnd.orderNotices[2];
    EXPECT_STREQ(p.NoticeText, "plain");
    EXPECT_STREQ(p.OrderRef, "") << "only WTHB and SCTJD notices read field 14";

    // Other kinds, and no conditional-order callback object: nothing.
    Dispatch(PushLine(Push::CondOrderNotice, {{8, "4"}, {13, "x"}}, 20));
    // Without the object the notice has no receiver and the dispatch must simply return. The total
    // stays at 1 plain, 2 ZSZY and 3 order notices.
    m_callbacks.cnd = nullptr;
    Dispatch(PushLine(Push::CondOrderNotice, {{8, "2"}, {13, "x"}}, 20));
    EXPECT_EQ(m_cnd.notices.size() + m_cnd.zszy.size() + m_cnd.orderNotices.size(), 6u);
}

// Both topics are subscribed with the quick type and the line comes in as replayed history, yet
// the notice is still told: the resume rules do not apply to this kind.
TEST_F(NoticeReturnsTest, ConditionalOrderNoticesAreNotFiltered)
{
    m_info.Pa5457 = 1;
    m_dm->SubscribeTopic(2, 1);
    m_dm->SubscribeTopic(2, 2);
    Dispatch(PushLine(Push::CondOrderNotice, {{8, "2"}, {13, "x"}}, 20, "0"), Source::Replay, 0);
    EXPECT_EQ(m_cnd.notices.size(), 1u);
}

TEST_F(NoticeReturnsTest, LossOfTheConnectionDisconnectsOnce)
{
    // Kept unchanged and copied before each dispatch, because DispatchRtn gets a message it can
    // write to and every round should start from the same one.
    const SOVFMsgField lost = Msg("B|||16007|");
    SOVFMsgField msg = lost;
    m_dm->DispatchRtn(msg);
    EXPECT_EQ(m_dm->GetState(), State::Disconnected);
    EXPECT_EQ(m_trader.disconnects, std::vector<int>{0x2002});
    EXPECT_EQ(LogLinesStartingWith("CTraderLog::OnFrontDisconnected_Log"), 1u);
    // Disconnecting also queues a request to connect again, marked with the number of the
    // instance.
    auto reconnect = Drain(TQ_CONN_REQ);
    ASSERT_EQ(reconnect.size(), 1u);
    EXPECT_EQ(reconnect[0].InstanceNo, 7);

    msg = lost;
    m_dm->DispatchRtn(msg);
    // The state decides: an instance that is already Disconnected makes no callback, queues no
    // second reconnect and logs nothing more.
    EXPECT_EQ(m_trader.disconnects.size(), 1u) << "a second loss while disconnected does nothing";
    EXPECT_TRUE(Drain(TQ_CONN_REQ).empty());
    EXPECT_EQ(LogLinesStartingWith("CTraderLog::OnFrontDisconnected_Log"), 1u);

    // Without a callback object the instance is disconnected all the same.
    m_dm->SetState(State::LoggedIn);
    // The state was set back to LoggedIn just before, otherwise this loss would be ignored like
    // the second one. The reconnect must be queued even when nobody can be told.
    m_callbacks.trader = nullptr;
    msg = lost;
    m_dm->DispatchRtn(msg);
    EXPECT_EQ(m_dm->GetState(), State::Disconnected);
    EXPECT_EQ(Drain(TQ_CONN_REQ).size(), 1u);
}

// A live forced-logout notice disconnects and asks for a reconnect. A replayed one does nothing,
// and with Pa5457 set to 1 neither does one that names the own session.
TEST_F(NoticeReturnsTest, ForcedLogout)
{
    // Gives the instance its own session name, with which field 17 of the notices is compared.
    m_dm->SetSessionInfo(11, "session-A");
    struct SCase {
        int pa5457;
        const char* session;  // field 17
        int source;
        bool acts;
        // The default lets most rows leave out the resume type; one row sets it to 2.
        int publicResume = 0;
    };
    const SCase cases[] = {
        {1, "session-A", Source::Gateway, false},  // the own session's notice
        {1, "session-B", Source::Gateway, true},
        {1, "session-B", Source::Replay, false},  // history: it cut the login it came to
        // The quick type holds the first live notice after a login back from
        // the application; a forced logout cuts all the same.
        {1, "session-B", Source::Gateway, true, 2},
        {0, "session-A", Source::Gateway, true},
        {0, "session-B", Source::Replay, false},  // history
        {0, "session-B", Source::Library, true},
    };
    for (const SCase& c : cases) {
        m_info.Pa5457 = c.pa5457;
        m_dm->SubscribeTopic(c.publicResume, 2);
        // An acting case leaves the instance disconnected, and the next notice would then be
        // ignored, so each round logs it in afresh.
        m_dm->SetState(State::LoggedIn);
        m_trader.disconnects.clear();
        const SOVFMsgField left = Dispatch(Notice({{8, "1"}, {17, c.session}}), c.source);
        EXPECT_EQ(m_dm->GetState(), c.acts ? State::Disconnected : State::LoggedIn)
            << c.pa5457 << " " << c.session << " " << c.source;
        EXPECT_EQ(m_trader.disconnects, c.acts ? std::vector<int>{0x2002} : std::vector<int>{});
        const auto reconnect = Drain(TQ_CONN_REQ);
        // An ASSERT, since the first entry is read below when the case acts.
        ASSERT_EQ(reconnect.size(), c.acts ? 1u : 0u);
        if (c.acts) {
            // The reconnect request carries the text of the notice that caused it.
            EXPECT_STREQ(reconnect[0].Text, left.Text);
        }
    }

    // Already disconnected: nothing more.
    m_info.Pa5457 = 0;
    m_trader.disconnects.clear();
    // The last case of the table acted, so the state is still Disconnected and a notice that would
    // otherwise act has no effect.
    Dispatch(Notice({{8, "1"}, {17, "session-B"}}));
    EXPECT_TRUE(m_trader.disconnects.empty());
    EXPECT_TRUE(Drain(TQ_CONN_REQ).empty());
}

}  // namespace
}  // namespace ov::test
