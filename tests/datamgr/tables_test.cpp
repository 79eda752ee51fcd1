// The data manager's tables: key texts, the order of the index, overwrite
// in place and the searches that walk the index.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "datamgr/tables.h"
#include "foundation/text_util.h"

namespace ov {
namespace {

using OrvantisAPI::COVMatchOrderField;
using OrvantisAPI::CQarelFtdcExecOrderField;
using OrvantisAPI::CQarelFtdcOrderField;
using OrvantisAPI::CQarelFtdcQuoteField;
using OrvantisAPI::CQarelFtdcTradeField;
using OrvantisAPI::CQarelFtdcTradingCodeField;

// Fills just the three fields that make up an order's key and zeroes the rest. The volume is not
// part of the key, so the tests use it as a mark that shows which of several added copies a table
// holds.
CQarelFtdcOrderField Order(int front, int session, const char* ref, int volume = 0)
{
    CQarelFtdcOrderField o{};
    o.FrontID = front;
    o.SessionID = session;
    SetText(o.OrderRef, ref);
    o.OrderVolume = volume;
    return o;
}

TEST(TableKeyText, Parts)
{
    // Each case is a finished key text. A number part takes eleven characters, the sign or a zero
    // and then ten digits, so 5 and -2147483648 come out equally long and the parts behind them
    // stay aligned. A text part is padded with zeros in front up to its width.
    struct SCase {
        std::string built;
        const char* expected;
    } cases[] = {
        {CKeyText().I(5).Text(), "00000000005"},
        {CKeyText().I(-5).Text(), "-0000000005"},
        {CKeyText().I(1234567890).Text(), "01234567890"},  // ten digits are kept whole
        {CKeyText().I(2147483647).Text(), "02147483647"},
        {CKeyText().I(-2147483647 - 1).Text(), "-2147483648"},
        {CKeyText().T("12", 13).Text(), "0000000000012"},
        {CKeyText().T("", 4).Text(), "0000"},
        {CKeyText().T("SHFE", 4).Text(), "SHFE"},
        // A text longer than its width: the next part starts at the width.
        {CKeyText().T("ABCDEF", 4).T("x", 2).Text(), "ABCD0x"},
        {CKeyText().T("ABCDEF", 4).Text(), "ABCDEF"},
        {CKeyText().T("SHFE", 9).C('1').Text(), "00000SHFE1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.built, c.expected);
    }
}

// Overfilling a key must leave the parts already written whole: a part that does not fit is left
// out entirely and not cut short.
TEST(TableKeyText, PartsThatDoNotFitAreDropped)
{
    CKeyText key;
    for (int i = 0; i < 10; ++i) {
        key.I(i);
    }
    // Ten eleven-character parts fill 110 characters; the eleventh, and a
    // text part of 11 characters, no longer fit the 121-byte buffer.
    key.I(99).T("AB", 11);
    // 110 characters and eleven more would make 121, which leaves no byte for the closing zero, so
    // neither the 99 nor the padded "AB" may show up here.
    std::string text = key.Text();
    EXPECT_EQ(text.size(), 110u);
    // The tenth part starts at character 9 * 11 = 99, so this shows that the last part kept is the
    // one for i = 9.
    EXPECT_EQ(text.substr(99), "00000000009");
}

TEST(TableKeys, OfEveryComposedTable)
{
    // Front in eleven characters, session in eleven, then the reference padded to thirteen:
    // "00000000001", "00000012345", "0000000000012". The exec order, quote and match order keys
    // below have the same shape.
    EXPECT_EQ(COrderTable().MakeKey(Order(1, 12345, "12")), "00000000001000000123450000000000012");

    CQarelFtdcTradeField trade{};
    SetText(trade.ExchangeID, "SHFE");
    SetText(trade.TradeID, "12345");
    // The exchange is padded to nine characters before the trade number starts, so an exchange of
    // three letters and one of four cannot shift the number.
    EXPECT_EQ(CTradeTable().MakeKey(trade), "00000SHFE000000000000000012345");

    CQarelFtdcTradingCodeField code{};
    SetText(code.ExchangeID, "DCE");
    code.ClientCodeType = '1';
    // The client code type is a single character behind the nine of the exchange, which gives ten
    // in all.
    EXPECT_EQ(CTradingCodeTable().MakeKey(code), "000000DCE1");

    CQarelFtdcExecOrderField exec{};
    exec.FrontID = 2;
    // A negative session shows that the minus sign takes the first of the eleven places,
    // "-0000000003", and does not lengthen the key.
    exec.SessionID = -3;
    SetText(exec.ExecOrderRef, "9");
    EXPECT_EQ(CExecOrderTable().MakeKey(exec), "00000000002-00000000030000000000009");

    CQarelFtdcQuoteField quote{};
    quote.FrontID = 1;
    quote.SessionID = 2;
    SetText(quote.QuoteRef, "77");
    EXPECT_EQ(CQuoteTable().MakeKey(quote), "00000000001000000000020000000000077");

    COVMatchOrderField match{};
    match.FrontID = 1;
    match.SessionID = 2;
    SetText(match.OrderRef, "3");
    EXPECT_EQ(CMatchOrderTable().MakeKey(match), "00000000001000000000020000000000003");
}

// A second Add under a present key replaces the record where it stands. ForEach walks the records
// in the order their keys were first added, not in key order: reference "3" stays ahead of "1" and
// now carries volume 30.
TEST(TableOrders, AddOverwritesInPlaceAndKeepsFirstSeenOrder)
{
    COrderTable table;
    table.Add(Order(1, 1, "3", 10));
    table.Add(Order(1, 1, "1", 20));
    table.Add(Order(1, 1, "3", 30));  // a later state of the first order

    std::vector<int> volumes;
    table.ForEach([&](const CQarelFtdcOrderField& o) { volumes.push_back(o.OrderVolume); });
    EXPECT_EQ(volumes, (std::vector<int>{30, 20}));

    // The probe has volume 0, and Find still returns the stored 30, because only front, session
    // and reference are compared. Changing the session alone is enough to miss.
    auto found = table.Find(Order(1, 1, "3"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->OrderVolume, 30);
    EXPECT_FALSE(table.Find(Order(1, 2, "3")));
}

TEST(TableOrders, KeysThatCollideAndKeysThatDoNot)
{
    struct SCase {
        CQarelFtdcOrderField first, second;
        size_t records;
        const char* why;
    } cases[] = {
        {Order(1, 1, "7"), Order(1, 1, "007"), 1, "references are zero-padded"},
        {Order(1234567890, 1, "1"), Order(1234567899, 1, "1"), 2, "ten-digit fronts differing in the last digit"},
        {Order(1, 1234567890, "1"), Order(1, 1234567891, "1"), 2, "ten-digit sessions differing in the last digit"},
        {Order(1, -123456789, "1"), Order(1, -123456780, "1"), 2, "negative sessions of nine digits"},
        {Order(2147483647, 1, "1"), Order(2147483647, 1, "1"), 1, "the same widest front"},
    };
    for (const auto& c : cases) {
        // A new table for each case, so that Size counts these two records alone: 1 when the
        // second overwrote the first, 2 when their keys differ.
        COrderTable table;
        table.Add(c.first);
        table.Add(c.second);
        EXPECT_EQ(table.Size(), c.records) << c.why;
    }
}

// The index orders orders by front, then session, then reference: numbers
// of up to nine digits as they always did, longer ones after them.
TEST(TableOrders, KeyOrderFollowsFrontSessionAndReference)
{
    COrderTable table;
    // Listed in the expected key order. Keys compare as text, and '-' sorts before '0', so front
    // -5 comes first and session -12 comes before 5. Zero padding puts 999999999 ahead of
    // 1000000000.
    const CQarelFtdcOrderField sorted[] = {
        Order(-5, 1, "1"),        Order(1, -12, "1"),        Order(1, 5, "1"),          Order(1, 12, "1"),
        Order(1, 12, "2"),        Order(1, 999999999, "1"),  Order(1, 1000000000, "1"), Order(2, 1, "1"),
        Order(999999999, 1, "1"), Order(1000000000, 1, "1"),
    };
    // Added from last to first, with the place in the list as volume, so that a walk in first-seen
    // order would give 9 down to 0 and fail. The test of i comes before the decrement because
    // size_t cannot go below zero.
    for (size_t i = std::size(sorted); i-- > 0;) {
        CQarelFtdcOrderField o = sorted[i];
        o.OrderVolume = static_cast<int>(i);
        table.Add(o);
    }
    std::vector<int> inKeyOrder;
    // The predicate turns down every record already collected, so each call yields the next one in
    // key order. The loop ends when the tenth has been taken and the search comes back empty.
    while (auto first = table.FindFirstInKeyOrder([&](const CQarelFtdcOrderField& o) {
        return std::find(inKeyOrder.begin(), inKeyOrder.end(), o.OrderVolume) == inKeyOrder.end();
    })) {
        inKeyOrder.push_back(first->OrderVolume);
    }
    EXPECT_EQ(inKeyOrder, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(TableOrders, FindBySysIDTakesTheFirstInKeyOrder)
{
    COrderTable table;
    auto order = [](int session, const char* ref, const char* exchange, const char* sysID, int volume) {
        CQarelFtdcOrderField o = Order(1, session, ref, volume);
        SetText(o.ExchangeID, exchange);
        SetText(o.ExchangeOrderID, sysID);
        return o;
    };
    table.Add(order(2, "1", "SHFE", "  99", 1));  // first seen, later in key order
    table.Add(order(1, "5", "SHFE", "  99", 2));
    table.Add(order(1, "1", "DCE", "  99", 3));

    // Two SHFE records share the number. Session 1 sorts before session 2, so volume 2 wins
    // although volume 1 was added first; volume 3 has the lowest key but another exchange.
    auto found = table.FindBySysID("SHFE", "  99");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->OrderVolume, 2);
    // The exchange number is compared as it stands, leading blanks included, so "99" does not find
    // "  99".
    EXPECT_FALSE(table.FindBySysID("SHFE", "99"));
    EXPECT_FALSE(table.FindBySysID("CZCE", "  99"));
}

// The searches by exchange number, by local number and for the largest
// reference are kept beside the key index: a record that changes under its
// key, by Add or Update, moves in them, and Clear empties them.
TEST(TableOrders, SearchesFollowOverwritesUpdatesAndClear)
{
    COrderTable table;
    auto order = [](int session, const char* ref, const char* sysID, const char* localNo) {
        CQarelFtdcOrderField o = Order(1, session, ref);
        SetText(o.ExchangeID, "SHFE");
        SetText(o.ExchangeOrderID, sysID);
        SetText(o.LocalOrderNo, localNo);
        SetText(o.BusinessCode, "BU");
        return o;
    };
    table.Add(order(2, "30", "", "L1"));
    table.Add(order(2, "9", "", "L2"));
    table.Add(order(3, "70", "", "L3"));
    // The largest reference is taken by number within one front and session: as text "9" would
    // beat "30". A session without orders gives an empty result, not zero.
    EXPECT_EQ(table.MaxRef(1, 2), 30);
    EXPECT_EQ(table.MaxRef(1, 3), 70);
    EXPECT_FALSE(table.MaxRef(1, 4));
    ASSERT_TRUE(table.FindByLocalNo("SHFE", "L2", "BU"));
    EXPECT_STREQ(table.FindByLocalNo("SHFE", "L2", "BU")->OrderRef, "9");
    EXPECT_FALSE(table.FindByLocalNo("SHFE", "L2", "BV"));
    EXPECT_FALSE(table.FindByLocalNo("DCE", "L2", "BU"));

    // The exchange numbers the order: the same key, a new exchange number.
    table.Add(order(2, "030", "881", "L1"));
    ASSERT_TRUE(table.FindBySysID("SHFE", "881"));
    EXPECT_STREQ(table.FindBySysID("SHFE", "881")->OrderRef, "030");
    // An empty exchange number is searched like any other. References 9 and 70 are left without
    // one, and 9 has the lower session; once it is numbered 882 below, the same search moves on to
    // 70.
    EXPECT_STREQ(table.FindBySysID("SHFE", "")->OrderRef, "9") << "the first order still without a number";
    table.Add(order(2, "9", "882", "L2"));
    EXPECT_STREQ(table.FindBySysID("SHFE", "")->OrderRef, "70");
    EXPECT_EQ(table.MaxRef(1, 2), 30);

    // The record passed in serves only to find the key. Its empty business code does not reach the
    // stored order, which is still found under "BU" afterwards; just the change made in the
    // callback is kept.
    ASSERT_TRUE(table.Update(order(2, "30", "", ""), [](CQarelFtdcOrderField& o) { SetText(o.LocalOrderNo, "L9"); }));
    EXPECT_FALSE(table.FindByLocalNo("SHFE", "L1", "BU"));
    EXPECT_STREQ(table.FindByLocalNo("SHFE", "L9", "BU")->OrderRef, "030");

    // A reference that reads as another number under the same key.
    table.Add(order(3, "-7", "", "L3"));
    // Both texts pad to "00000000000-7", so the second replaces the first. The largest reference
    // of the session must stay 70 through the swap.
    table.Add(order(3, "0-7", "", "L3"));
    EXPECT_EQ(table.MaxRef(1, 3), 70);

    // Each search below asks for something that was found before the clear, so a side index left
    // filled would show.
    table.Clear();
    EXPECT_FALSE(table.FindBySysID("SHFE", "881"));
    EXPECT_FALSE(table.FindByLocalNo("SHFE", "L9", "BU"));
    EXPECT_FALSE(table.MaxRef(1, 2));
}

TEST(TableExecOrders, FindBySysIDTakesTheFirstInKeyOrder)
{
    CExecOrderTable table;
    auto exec = [](int session, const char* ref, const char* exchange, const char* sysID) {
        CQarelFtdcExecOrderField e{};
        e.FrontID = 1;
        e.SessionID = session;
        SetText(e.ExecOrderRef, ref);
        SetText(e.ExchangeID, exchange);
        SetText(e.ExchangeExecOrderID, sysID);
        return e;
    };
    // The same rule as for orders: for SHFE the record of session 1 is found before that of
    // session 2, whatever the order of adding.
    table.Add(exec(2, "1", "SHFE", "77"));  // first seen, later in key order
    table.Add(exec(1, "5", "SHFE", "77"));
    table.Add(exec(1, "1", "DCE", "77"));
    ASSERT_TRUE(table.FindBySysID("SHFE", "77"));
    EXPECT_STREQ(table.FindBySysID("SHFE", "77")->ExecOrderRef, "5");
    EXPECT_EQ(table.FindBySysID("DCE", "77")->SessionID, 1);
    EXPECT_FALSE(table.FindBySysID("SHFE", "78"));
    // The largest reference is counted per front and session across exchanges: session 1 holds 5
    // at SHFE and 1 at DCE.
    EXPECT_EQ(table.MaxRef(1, 1), 5);
}

TEST(TableExchanges, SearchesWalkTheIndex)
{
    CExchangeInfoTable table;
    auto exchange = [](const char* code, const char* id, const char* no) {
        SOVFExchangeInfoField e{};
        SetText(e.ExchangeCode, code);
        SetText(e.Exchange.ExchangeID, id);
        SetText(e.ExchangeNo, no);
        return e;
    };
    table.Add(exchange("B", "SHFE", "00000000000000000002"));
    // Exchange code "A" is added last but sorts first, so the search by exchange ID, which both
    // records match, must return it.
    table.Add(exchange("A", "SHFE", "00000000000000000001"));

    auto byID = table.FindByExchangeID("SHFE");
    ASSERT_TRUE(byID);
    EXPECT_STREQ(byID->ExchangeCode, "A");
    auto byNo = table.FindByExchangeNo("00000000000000000002");
    ASSERT_TRUE(byNo);
    EXPECT_STREQ(byNo->ExchangeCode, "B");
    EXPECT_FALSE(table.FindByExchangeID("DCE"));
    // A null number is a valid argument and finds nothing.
    EXPECT_FALSE(table.FindByExchangeNo(nullptr));
}

TEST(TableTradeFlow, KeysCompareNumberTextsAndPushCodes)
{
    auto key = [](const char* exchange, const char* number, int code = 16005) {
        STradeFlowKey k{};
        SetText(k.ExchangeCode, exchange);
        SetText(k.TradeID, number);
        k.PushCode = code;
        return k;
    };
    // Two keys are the same when neither sorts before the other, which is how an ordered index
    // decides that a record is already present. The cases therefore test operator< alone.
    auto same = [](const STradeFlowKey& a, const STradeFlowKey& b) { return !(a < b) && !(b < a); };
    struct SCase {
        STradeFlowKey a, b;
        bool same;
        const char* why;
    } cases[] = {
        {key("S", " 12"), key("S", "12"), true, "blanks in front"},
        {key("S", "12 "), key("S", "0012"), true, "blanks behind, zeros in front"},
        {key("S", "0"), key("S", " 000"), true, "zero written two ways"},
        {key("S", "A1"), key("S", "B1"), false, "numbers without leading digits"},
        {key("S", "2147483648"), key("S", "2147483649"), false, "beyond a 32-bit integer"},
        {key("S", "4294967308"), key("S", "12"), false, "12 plus two to the 32nd"},
        {key("S", "12345678901234567890"), key("S", "12345678901234567891"), false, "twenty digits"},
        {key("S", "12", 16005), key("S", "12", 16016), false, "a trade and a match order"},
        {key("S", "12"), key("D", "12"), false, "two exchanges"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(same(c.a, c.b), c.same) << c.why;
    }
    // Plain text comparison would put "10" before "9".
    EXPECT_TRUE(key("S", "9") < key("S", "10")) << "digits sort by value";
    EXPECT_TRUE(key("S", "999999999999") < key("S", "1000000000000"));
    EXPECT_TRUE(key("A", "99") < key("B", "1")) << "the exchange first";

    CTradeFlowTable table;
    SOVFTradeFlowField r{};
    r.Key = key("S", " 12");
    r.Msg.FuncNo = 1;
    table.Add(r);
    // " 12" and "12" are one key, so the second Add overwrites. FuncNo tells the two copies apart,
    // and the key text is checked as well because it changes along with the rest of the record.
    r.Key = key("S", "12");
    r.Msg.FuncNo = 2;
    table.Add(r);
    ASSERT_EQ(table.Size(), 1u);
    auto found = table.Find(r);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Msg.FuncNo, 2);
    EXPECT_STREQ(found->Key.TradeID, "12") << "the whole record is overwritten";
}

TEST(TableClear, EmptiesRecordsAndIndex)
{
    COrderTable table;
    table.Add(Order(1, 1, "1"));
    table.Add(Order(1, 1, "2"));
    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_FALSE(table.Find(Order(1, 1, "1")));
    // Adds a key that was present before the clear. An index entry left behind would point to a
    // record that is gone, so both the size and the stored volume are checked.
    table.Add(Order(1, 1, "2", 5));
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(table.Find(Order(1, 1, "2"))->OrderVolume, 5);
}

TEST(TableConcurrency, WritersAndReadersShareOneTable)
{
    COrderTable table;
    // Order 1 is in the table before any thread starts, so the reader may count every failed
    // search for it as a miss.
    table.Add(Order(1, 1, "1"));
    constexpr int kWriters = 3;
    constexpr int kRefs = 300;
    std::atomic<bool> writing{true};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        // The writers add the same keys, so later copies overwrite in place.
        threads.emplace_back([&table, w] {
            // Starts at 2 so that no writer adds order 1 again, which would overwrite its traded
            // volume and lose the count kept there.
            for (int i = 2; i <= kRefs; ++i) {
                table.Add(Order(1, 1, std::to_string(i).c_str(), w));
                // All writers raise the same counter. The total comes out right only if Update
                // reads, changes and stores the record as one step against the other threads.
                table.Update(Order(1, 1, "1"), [](CQarelFtdcOrderField& o) { ++o.TradedVolume; });
            }
        });
    }
    // A plain int is enough: only the reader thread changes it, and it is read here after that
    // thread has been joined.
    int misses = 0;
    std::thread reader([&] {
        while (writing.load()) {
            misses += table.Find(Order(1, 1, "1")) ? 0 : 1;
            table.ForEach([](const CQarelFtdcOrderField& r) { EXPECT_EQ(r.FrontID, 1); });
        }
    });
    for (auto& t : threads) {
        t.join();
    }
    // The flag is lowered after the writers have finished, so the reader runs beside them all the
    // way, and before the reader is joined, since its loop would otherwise not end.
    writing.store(false);
    reader.join();

    EXPECT_EQ(misses, 0) << "a present key never disappears while others are added";
    // References 2 to 300 are 299 keys shared by the three writers, and order 1 makes 300. The
    // updates come to 3 * 299 = 897.
    EXPECT_EQ(table.Size(), static_cast<size_t>(kRefs));
    EXPECT_EQ(table.Find(Order(1, 1, "1"))->TradedVolume, kWriters * (kRefs - 1)) << "no update is lost";
}

}  // namespace
}  // namespace ov
