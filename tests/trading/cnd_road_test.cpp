// The conditional-order interface through LoadExtApi and the simulated
// gateway: each request's line, field by field, and each answer's record in
// the callback that belongs to it; the crossed answers of 6080 and 6081,
// the second send of 6077, and the three kinds of conditional-order notice.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/trading/ext_world.h"

namespace extworld {
namespace {

COVCndInputOrderField CndOrder(char priceMode)
{
    COVCndInputOrderField r{};
    std::strcpy(r.BrokerID, "9999");
    std::strcpy(r.InvestorID, "10001");
    std::strcpy(r.InstrumentID, "cu2601");
    std::strcpy(r.ReservedText1, "unused");
    r.Direction = '1';
    r.OffsetFlag = '3';  // d7: '2'
    r.HedgeFlag = '1';   // d3: '0'
    r.Volume = 7;
    r.TriggerPrice = 3100.5;
    r.TriggerCondition = 'T';
    r.PriceMode = priceMode;
    r.LimitPrice = 10.5;
    r.CndOrderNo = 44;
    r.ValidNumber = 9;
    r.ValidMode = 'V';
    std::strcpy(r.BeginText, "09:00:00");
    std::strcpy(r.EndText, "15:00:00");
    std::strcpy(r.CurrencyID, "USD");
    return r;
}

COVCndKeyField Key(int number)
{
    COVCndKeyField r{};
    std::strcpy(r.BrokerID, "9999");
    std::strcpy(r.InvestorID, "10001");
    r.CndOrderNo = number;
    return r;
}

COVCndKeyFlagField KeyFlag(int number, char flag)
{
    COVCndKeyFlagField r{};
    std::strcpy(r.BrokerID, "9999");
    std::strcpy(r.InvestorID, "10001");
    r.CndOrderNo = number;
    r.Flag = flag;
    return r;
}

COVReqCnd6074Field Req6074(int number, const char* text, const char* exchange)
{
    COVReqCnd6074Field r{};
    std::strcpy(r.BrokerID, "9999");
    std::strcpy(r.InvestorID, "10001");
    r.CndOrderNo = number;
    std::strcpy(r.Text1, text);
    std::strcpy(r.InstrumentID, exchange);
    return r;
}

// A trade answer of an order of the 6077 kind, every code a known one; the
// conditional status pairs field 22 with field 10 (3 and 2 give 5).
const Set k6077Codes = {{6, "SQ"}, {9, "a"}, {10, "2"}, {11, "0"}, {12, "1"}, {22, "3"}, {26, "K"}, {41, "M"}};

// The record of an order of the 6077 kind. A query row (6078) carries the
// order from field 3, a trade answer one field further right, behind its
// "Y": `shift` is 0 for the one and 1 for the other. The status pairs field
// 21 + shift with field 10, which does not move (3 and 2 give 5). Only query
// answers fill Code4 and Price2.
struct S6077Form {
    int shift;
    char hedgeFlag;
    char code4;
    double price2;
};
const S6077Form k6077TradeAnswer = {1, '1', '\0', 0.0};
const S6077Form k6078Row = {0, '2', '0', D(27)};

void Expect6077Order(const COVCnd6077OrderField& r, const S6077Form& form)
{
    const int s = form.shift;
    EXPECT_STREQ(r.BrokerID, "9999");
    EXPECT_STREQ(r.InvestorID, "10001");
    EXPECT_EQ(r.CndOrderNo, I(3 + s));
    EXPECT_EQ(r.Text1, V(4 + s));
    EXPECT_STREQ(r.ExchangeID, "SHFE");
    EXPECT_EQ(r.InstrumentID, V(7 + s));
    EXPECT_EQ(r.OrderStatus, '3');
    EXPECT_EQ(r.OffsetFlag, '3');
    EXPECT_EQ(r.HedgeFlag, form.hedgeFlag);
    EXPECT_EQ(r.Direction, '1');
    EXPECT_DOUBLE_EQ(r.Price1, D(12 + s));
    EXPECT_EQ(r.Volume, I(13 + s));
    EXPECT_EQ(r.Text2, V(14 + s));
    EXPECT_EQ(r.Text3, V(16 + s));
    EXPECT_EQ(r.Text4, V(17 + s));
    EXPECT_EQ(r.Text5, V(18 + s));
    EXPECT_EQ(r.Code1, '5') << "the status pairs field " << 21 + s << " with field 10";
    EXPECT_EQ(r.Text6, V(22 + s));
    EXPECT_EQ(r.Code2, 'K');
    EXPECT_EQ(r.Number1, I(39 + s));
    EXPECT_EQ(r.Code3, 'M');
    EXPECT_EQ(r.Text7, V(41 + s));
    EXPECT_EQ(r.Text8, V(42 + s));
    EXPECT_EQ(r.Text9, V(43 + s));
    EXPECT_EQ(r.Code4, form.code4) << "query answers only";
    EXPECT_DOUBLE_EQ(r.Price2, form.price2);
}

// A trade answer of an order of the 6073 kind.
const Set k6073Codes = {{13, "C"}, {19, "D"}, {22, "ZJ"}, {26, "0"}, {27, "1"}, {28, "2"}, {31, "E"}, {33, "F"}};

// The record of an order of the 6073 kind: a query row (6074) carries it
// from field 3, a trade answer from field 4 (`shift` 0 and 1).
void Expect6073Order(const COVCnd6073OrderField& r, int s)
{
    EXPECT_STREQ(r.BrokerID, "9999");
    EXPECT_EQ(r.InvestorID, V(5 + s));
    EXPECT_EQ(r.CndOrderNo, I(3 + s));
    EXPECT_EQ(r.Text1, V(4 + s));
    EXPECT_EQ(r.InstrumentID, V(6 + s));
    EXPECT_EQ(r.Text2, V(7 + s));
    EXPECT_DOUBLE_EQ(r.Price1, D(8 + s));
    EXPECT_DOUBLE_EQ(r.Price2, D(9 + s));
    EXPECT_EQ(r.Code1, 'C');
    EXPECT_DOUBLE_EQ(r.Price3, D(13 + s));
    EXPECT_DOUBLE_EQ(r.Price4, D(14 + s));
    EXPECT_EQ(r.Text3, V(15 + s));
    EXPECT_EQ(r.Text4, V(16 + s));
    EXPECT_EQ(r.Text5, V(17 + s));
    EXPECT_EQ(r.Code2, 'D');
    EXPECT_EQ(r.Number1, I(19 + s));
    EXPECT_STREQ(r.ExchangeID, "CFFEX") << "from field " << 21 + s;
    EXPECT_EQ(r.Text6, V(23 + s));
    EXPECT_EQ(r.Text7, V(24 + s));
    EXPECT_EQ(r.OffsetFlag, '1');
    EXPECT_EQ(r.HedgeFlag, '2');
    EXPECT_EQ(r.Direction, '0');
    EXPECT_DOUBLE_EQ(r.Price5, D(29 + s));
    EXPECT_EQ(r.Volume, I(28 + s));
    EXPECT_EQ(r.Code3, 'E');
    EXPECT_EQ(r.Text8, V(22 + s));
    EXPECT_EQ(r.Code4, 'F');
    EXPECT_DOUBLE_EQ(r.Price6, D(34 + s));
    EXPECT_DOUBLE_EQ(r.Price7, D(35 + s));
}

void ExpectKey(const SCall& call, int number)
{
    const auto r = call.As<COVCndKeyField>();
    EXPECT_STREQ(r.BrokerID, "9999");
    EXPECT_STREQ(r.InvestorID, "10001");
    EXPECT_EQ(r.CndOrderNo, number);
}

class CndRoad : public ExtWorld {
protected:
    std::vector<SCase> Cases()
    {
        const Fields4 head = {"9999", kProduct, "10001", kPassword};
        auto with = [&head](Fields4 own) {
            Fields4 all = head;
            all.insert(all.end(), own.begin(), own.end());
            return all;
        };
        // The order fields 8 to 17 of 6077 and 6079.
        const Fields4 order = {"cu2601", "SQ", "0001", "8110001", "1", "2", "0", "7", "3100.500000", "T"};
        auto orderLine = [&](Fields4 tail) {
            Fields4 all = with(order);
            all.insert(all.end(), tail.begin(), tail.end());
            return all;
        };
        return {
            {"ReqCnd6077 at the 999999 price", 101,
             [this] {
                 auto r = CndOrder('0');
                 return m_cndApi->ReqCnd6077(&r, 101);
             },
             6077, true,
             orderLine({"999999", "10.500000", "", "", "", "", "", "0", "9", "V", "09:00:00", "15:00:00", "2"}),
             ovsim::SReply{Single(44, k6077Codes), {}, {}}, "OnRspCnd6077",
             [](const SCall& c) {
                 EXPECT_TRUE(c.last);
                 Expect6077Order(c.As<COVCnd6077OrderField>(), k6077TradeAnswer);
             }},
            {"ReqCnd6077 at its limit price", 102,
             [this] {
                 auto r = CndOrder('1');
                 return m_cndApi->ReqCnd6077(&r, 102);
             },
             6077, true, orderLine({"10.500000", "0", "", "", "", "", "", "0", "9", "V", "09:00:00", "15:00:00", "2"}),
             ovsim::SReply{Single(44, k6077Codes), {}, {}}, "OnRspCnd6077", nullptr},
            {"ReqCnd6079 changes order 44", 103,
             [this] {
                 auto r = CndOrder('0');
                 return m_cndApi->ReqCnd6079(&r, 103);
             },
             6079, true, orderLine({"999999", "10.500000", "", "", "", "", "", "44", "9", "V", "09:00:00", "15:00:00"}),
             ovsim::SReply{Single(44, k6077Codes), {}, {}}, "OnRspCnd6079",
             [](const SCall& c) { Expect6077Order(c.As<COVCnd6077OrderField>(), k6077TradeAnswer); }},
            {"ReqCnd6080 is answered at OnRspCnd6080, callback slot 4", 104,
             [this] {
                 auto r = Key(56);
                 return m_cndApi->ReqCnd6080(&r, 104);
             },
             6080, true, with({"56"}), ovsim::SReply{Single(6), {}, {}}, "OnRspCnd6080",
             [](const SCall& c) { ExpectKey(c, I(4)); }},
            {"ReqCnd6081 is answered at OnRspCnd6081, callback slot 3", 105,
             [this] {
                 auto r = KeyFlag(57, 'F');
                 return m_cndApi->ReqCnd6081(&r, 105);
             },
             6081, true, with({"57", "F"}), ovsim::SReply{Single(44, k6077Codes), {}, {}}, "OnRspCnd6081",
             [](const SCall& c) { Expect6077Order(c.As<COVCnd6077OrderField>(), k6077TradeAnswer); }},
            {"ReqCnd6083", 106,
             [this] {
                 auto r = KeyFlag(58, 'G');
                 return m_cndApi->ReqCnd6083(&r, 106);
             },
             6083, true, with({"58", "", "G"}), ovsim::SReply{Single(6), {}, {}}, "OnRspCnd6083",
             [](const SCall& c) { ExpectKey(c, I(4)); }},
            {"ReqCnd6073", 107,
             [this] {
                 COVReqCnd6073Field r{};
                 std::strcpy(r.BrokerID, "9999");
                 std::strcpy(r.InvestorID, "10001");
                 std::strcpy(r.Text1, "T1-6073");
                 r.Price1 = 1.25;
                 r.Price2 = 2.5;
                 r.Code1 = 'A';
                 r.Price3 = 3.75;
                 std::strcpy(r.InstrumentID, "CFFEX");
                 r.Code2 = 'B';
                 r.Code3 = 'C';
                 r.Price4 = 4.125;
                 r.Number1 = 61;
                 std::strcpy(r.CurrencyID, "HKD");
                 return m_cndApi->ReqCnd6073(&r, 107);
             },
             6073, true,
             with({"T1-6073", "1.250000", "2.500000", "A", "3.750000", "", "ZJ", "0005", "B", "C", "61", "4.125000",
                   "",        "",         "",         "",  "",         "", "",   "",     "",  "",  "3"}),
             ovsim::SReply{Single(36, k6073Codes), {}, {}}, "OnRspCnd6073",
             [](const SCall& c) {
                 EXPECT_TRUE(c.last);
                 Expect6073Order(c.As<COVCnd6073OrderField>(), 1);
             }},
            {"ReqCnd6075", 108,
             [this] {
                 COVReqCnd6075Field r{};
                 std::strcpy(r.BrokerID, "9999");
                 std::strcpy(r.InvestorID, "10001");
                 r.CndOrderNo = 62;
                 r.Price1 = 5.5;
                 r.Price2 = 6.5;
                 r.Code1 = 'D';
                 r.Price3 = 7.5;
                 r.Code2 = 'E';
                 r.Code3 = 'F';
                 r.Price4 = 8.5;
                 r.Number1 = 63;
                 return m_cndApi->ReqCnd6075(&r, 108);
             },
             6075, true, with({"62", "5.500000", "6.500000", "D", "7.500000", "E", "F", "63", "8.500000"}),
             ovsim::SReply{Single(36, k6073Codes), {}, {}}, "OnRspCnd6075",
             [](const SCall& c) { Expect6073Order(c.As<COVCnd6073OrderField>(), 1); }},
            {"ReqCnd6076", 109,
             [this] {
                 auto r = Req6074(64, "T1-6076", "SHFE");
                 return m_cndApi->ReqCnd6076(&r, 109);
             },
             6076, true, with({"64", "T1-6076", "SQ", "0001"}), ovsim::SReply{Single(6), {}, {}}, "OnRspCnd6076",
             [](const SCall& c) { ExpectKey(c, I(4)); }},
        };
    }
};

TEST_F(CndRoad, EachTradeRequestGoesOutAsItsLineSaysAndIsAnsweredAtItsOwnCallback)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    for (const SCase& c : Cases()) {
        ASSERT_NO_FATAL_FAILURE(Run(c));
    }
    EXPECT_TRUE(CLogLines::Get().Starting("CTraderLog::ReqCnd").empty()) << "no call-log line";
}

TEST_F(CndRoad, TheQueriesAreAnsweredRowByRow)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // 6078: two rows; the second says how it is priced the other way.
    const Set codes = {{5, "SQ"}, {8, "a"},  {9, "2"},      {10, "2"}, {11, "1"},
                       {21, "3"}, {25, "K"}, {26, "99999"}, {40, "M"}};
    Set limitPriced = codes;
    limitPriced[26] = "3150.5";
    limitPriced[27] = "0";
    limitPriced[8] = " ";
    m_sim.ScriptOnce(6078, ovsim::SReply::Rows({Row(43, codes), Row(43, limitPriced)}));
    auto key = Key(55);
    ASSERT_EQ(m_cndApi->ReqCnd6078(&key, 201), 0);
    const auto line = LineOf(201, 6078);
    ASSERT_TRUE(line.has_value());
    ExpectLine(*line, 201, 6078, false, {"9999", kProduct, "10001", kPassword, "55", ""});
    const auto rows = m_calls.Wait(201, 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "OnRspCnd6078");
    EXPECT_FALSE(rows[0].last);
    EXPECT_TRUE(rows[1].last);
    Expect6077Order(rows[0].As<COVCnd6077OrderField>(), k6078Row);
    const auto second = rows[1].As<COVCnd6077OrderField>();
    EXPECT_EQ(second.OrderStatus, 'b') << "an empty status";
    EXPECT_EQ(second.Code4, '1');
    EXPECT_DOUBLE_EQ(second.Price2, 3150.5);

    // 6074.
    m_sim.ScriptOnce(
        6074, ovsim::SReply::Rows({Row(
                  35, {{12, "C"}, {18, "D"}, {21, "ZJ"}, {25, "0"}, {26, "1"}, {27, "2"}, {30, "E"}, {32, "F"}})}));
    auto filter = Req6074(65, "T1-6074", "CFFEX");
    ASSERT_EQ(m_cndApi->ReqCnd6074(&filter, 202), 0);
    const auto line2 = LineOf(202, 6074);
    ASSERT_TRUE(line2.has_value());
    ExpectLine(*line2, 202, 6074, false, {"9999", kProduct, "10001", kPassword, "65", "T1-6074", "ZJ", "0005"});
    const auto orders = m_calls.Wait(202, 1);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].name, "OnRspCnd6074");
    EXPECT_TRUE(orders[0].last);
    Expect6073Order(orders[0].As<COVCnd6073OrderField>(), 0);
}

TEST_F(CndRoad, ErrorsAndEmptyAnswersReachTheCallbackWithoutARecord)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // A refused order, a query without rows and a refused query.
    m_sim.ScriptOnce(6080, ovsim::SReply{"N|31|refused|", {}, {}});
    m_sim.ScriptOnce(6078, ovsim::SReply{"Y|0|", {}, {}});
    m_sim.ScriptOnce(6074, ovsim::SReply{"N|32|no such order|", {}, {}});
    auto key = Key(1);
    auto filter = Req6074(2, "t", "SHFE");
    ASSERT_EQ(m_cndApi->ReqCnd6080(&key, 301), 0);
    ASSERT_EQ(m_cndApi->ReqCnd6078(&key, 302), 0);
    ASSERT_EQ(m_cndApi->ReqCnd6074(&filter, 303), 0);
    const struct {
        int id;
        const char* callback;
        int error;
        const char* text;
    } expected[] = {{301, "OnRspCnd6080", 31, "refused"},
                    {302, "OnRspCnd6078", 0, nullptr},
                    {303, "OnRspCnd6074", 32, "no such order"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.callback);
        const auto calls = m_calls.Wait(e.id, 1);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, e.callback);
        EXPECT_FALSE(calls[0].hasRecord);
        EXPECT_EQ(calls[0].errorId, e.error);
        if (e.text != nullptr) {
            EXPECT_EQ(calls[0].errorMsg, e.text);
        }
        EXPECT_TRUE(calls[0].last);
    }
    // NULL records are refused without a trace.
    EXPECT_EQ(m_cndApi->ReqCnd6077(nullptr, 304), -1);
    EXPECT_EQ(m_cndApi->ReqCnd6074(nullptr, 305), -1);
    EXPECT_TRUE(CLogLines::Get().Starting("The input parameters of function ReqCnd").empty());
}

TEST_F(CndRoad, AnOrderOfAnUnknownPriceModeIsRefusedByTheBridgeAndNotSent)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    auto r = CndOrder('7');
    ASSERT_EQ(m_cndApi->ReqCnd6077(&r, 401), 0);
    const auto calls = m_calls.Wait(401, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "OnRspCnd6077");
    EXPECT_FALSE(calls[0].hasRecord);
    EXPECT_EQ(calls[0].errorId, -3001);
    for (const auto& l : m_sim.Lines()) {
        EXPECT_NE(l.function, 6077) << l.text;
    }
}

TEST_F(CndRoad, AnOrderIsSentASecondTimeWhenTheGatewayAsksAndTheSecondAnswerIsDelivered)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    Set again = k6077Codes;
    again[39] = "1";
    again[4] = "1";  // a first order number, not the one delivered
    m_sim.ScriptOnce(6077, ovsim::SReply{Single(44, again), {}, {}});
    m_sim.ScriptOnce(6077, ovsim::SReply{Single(44, k6077Codes), {}, {}});
    auto r = CndOrder('0');
    ASSERT_EQ(m_cndApi->ReqCnd6077(&r, 501), 0);
    const auto calls = m_calls.Wait(501, 1);
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_TRUE(calls[0].hasRecord);
    Expect6077Order(calls[0].As<COVCnd6077OrderField>(), k6077TradeAnswer);

    std::vector<ovsim::SEvent> sent;
    for (const auto& l : m_sim.Lines()) {
        if (l.function == 6077) {
            sent.push_back(l);
        }
    }
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Field(25), "0");
    EXPECT_EQ(sent[1].Field(25), "1");
    // Apart from field 25, the same line; its empty fields go out as blanks.
    for (size_t i = 0; i < std::max(sent[0].fields.size(), sent[1].fields.size()); ++i) {
        if (i != 25 && i != 1) {
            EXPECT_EQ(sent[0].Field(i), sent[1].Field(i)) << "field " << i;
        }
    }
    EXPECT_EQ(sent[1].fields[20], " ");

    // Field 39 "0": one send only.
    Set once = k6077Codes;
    once[39] = "0";
    m_sim.ScriptOnce(6077, ovsim::SReply{Single(44, once), {}, {}});
    ASSERT_EQ(m_cndApi->ReqCnd6077(&r, 502), 0);
    ASSERT_EQ(m_calls.Wait(502, 1).size(), 1u);
    size_t sends = 0;
    for (const auto& l : m_sim.Lines()) {
        sends += l.function == 6077 && l.Field(2) == "502" ? 1 : 0;
    }
    EXPECT_EQ(sends, 1u);
}

// The push line of a conditional-order notice, fields 5 to 14.
std::string NoticeLine(const std::vector<std::string>& fields5to14)
{
    std::string line = "B|1||16003|QhSrvAll|";
    for (const auto& f : fields5to14) {
        line += f + "|";
    }
    return line;
}

TEST_F(CndRoad, TheThreeKindsOfNoticeReachTheirCallbacks)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // A text notice (field 8 begins with '2').
    m_sim.Push(NoticeLine({"51", "u6", "10001", "2x", "59", "510", "511", "N12", "notice text", "x"}),
               m_tradeConnection);
    // A ZSZY notice (field 8 '3', a '#' in field 13) whose text item is far
    // longer than its field: it is cut to the field.
    const std::string longText(600, 'z');
    m_sim.Push(NoticeLine({"52", "u6", "10001", "3", "69", "610", "611", "612",
                           "ZSZY#zs:3 zy:5#" + longText + "#1.5#7#2.5#3.5", "x"}),
               m_tradeConnection);
    // An order notice of the WTHB form and one of the SCTJD form.
    std::vector<std::string> wthb(29);
    for (size_t i = 0; i < wthb.size(); ++i) {
        wthb[i] = "w" + std::to_string(i);
    }
    wthb[5] = "a";
    wthb[7] = "1";
    wthb[9] = "2";
    wthb[11] = "0";
    wthb[13] = "17";
    wthb[14] = "3.5";
    wthb[15] = "15";
    wthb[16] = "1.75";
    wthb[17] = "-16";
    std::string wthbItems;
    for (const auto& w : wthb) {
        wthbItems += (wthbItems.empty() ? "" : ",") + w;
    }
    m_sim.Push(NoticeLine({"53", "u6", "10001", "3", "69", "710", "W11", "712", "WTHB done", wthbItems}),
               m_tradeConnection);
    m_sim.Push(NoticeLine({"54", "u6", "10001", "3", "SQ", "810", "S11", "812", "SCTJD done",
                           "s0,s1,s2,s3,s4,s5,s6,ref7,q,s9,cu2601,0,1,2,4.5,18,s16,client17"}),
               m_tradeConnection);
    // Any other kind: nothing; the text notice after it shows that it has
    // been dealt with.
    m_sim.Push(NoticeLine({"55", "u6", "10001", "4", "9", "10", "11", "12", "13", "14"}), m_tradeConnection);
    m_sim.Push(NoticeLine({"56", "u6", "10001", "2", "9", "10", "11", "N", "last", "x"}), m_tradeConnection);
    // The notices come in order.
    auto pushes = m_calls.Wait(-1, 5);
    ASSERT_EQ(pushes.size(), 5u);
    EXPECT_EQ(pushes[4].As<COVCndNoticeField>().Number1, 56) << "a notice of another kind is not delivered";

    EXPECT_EQ(pushes[0].name, "OnRtnCndNotice");
    const auto n = pushes[0].As<COVCndNoticeField>();
    EXPECT_STREQ(n.BrokerID, "9999");
    EXPECT_STREQ(n.UserID, "u6");
    EXPECT_STREQ(n.InvestorID, "10001");
    EXPECT_EQ(n.Number1, 51);
    EXPECT_EQ(n.Number2, 59);
    EXPECT_STREQ(n.NoticeText, "notice text");
    EXPECT_EQ(n.NoticeType, 'N');

    EXPECT_EQ(pushes[1].name, "OnRtnCndZSZYNotice");
    const auto z = pushes[1].As<COVCndZSZYNoticeField>();
    EXPECT_STREQ(z.BrokerID, "9999");
    EXPECT_EQ(z.Number1, 52);
    EXPECT_EQ(z.Number2, 610);
    EXPECT_EQ(z.NoticeType, '5');
    EXPECT_EQ(z.ZsValue, 3);
    EXPECT_EQ(z.ZyValue, 5);
    EXPECT_EQ(std::string(z.ZszyText, strnlen(z.ZszyText, sizeof z.ZszyText)),
              longText.substr(0, sizeof z.ZszyText - 1));
    EXPECT_DOUBLE_EQ(z.Price1, 1.5);
    EXPECT_DOUBLE_EQ(z.Price2, 2.5);
    EXPECT_DOUBLE_EQ(z.Price3, 3.5);

    EXPECT_EQ(pushes[2].name, "OnRtnCndOrderNotice");
    const auto w = pushes[2].As<COVCndOrderNoticeField>();
    EXPECT_EQ(w.Number1, 53);
    EXPECT_EQ(w.Number2, 69);
    EXPECT_EQ(w.NoticeType, 'W');
    EXPECT_STREQ(w.NoticeText, "WTHB done");
    EXPECT_STREQ(w.OrderRef, "w0");
    EXPECT_STREQ(w.InstrumentID, "w3");
    EXPECT_EQ(w.OrderStatus, '3');
    EXPECT_EQ(w.OffsetFlag, '3');
    EXPECT_EQ(w.HedgeFlag, '1');
    EXPECT_EQ(w.Direction, '1');
    EXPECT_DOUBLE_EQ(w.LimitPrice, 3.5);
    EXPECT_EQ(w.Volume, 17);
    EXPECT_EQ(w.TradingDay, m_exchange->TradingDay());
    EXPECT_STREQ(w.UserText, "w24");
    EXPECT_STREQ(w.Text1, "w25");
    EXPECT_STREQ(w.ClientCode, "w19");
    EXPECT_STREQ(w.ExchangeOrderID, "w27");
    EXPECT_STREQ(w.Text2, "w18");
    EXPECT_EQ(w.FrontID, 15);
    EXPECT_EQ(w.SessionID, -16);
    EXPECT_STREQ(w.InsertTime, "w21");
    EXPECT_STREQ(w.Text3, "w22");
    EXPECT_DOUBLE_EQ(w.Price2, 1.75);
    EXPECT_STREQ(w.CurrencyID, "w28");

    EXPECT_EQ(pushes[3].name, "OnRtnCndOrderNotice");
    const auto s = pushes[3].As<COVCndOrderNoticeField>();
    EXPECT_EQ(s.NoticeType, 'S');
    EXPECT_STREQ(s.OrderRef, "ref7");
    EXPECT_STREQ(s.ExchangeID, "SHFE") << "the exchange of field 9";
    EXPECT_STREQ(s.InstrumentID, "cu2601");
    EXPECT_EQ(s.OrderStatus, '5');
    EXPECT_EQ(s.OffsetFlag, '1');
    EXPECT_EQ(s.HedgeFlag, '2');
    EXPECT_EQ(s.Direction, '0');
    EXPECT_DOUBLE_EQ(s.LimitPrice, 4.5);
    EXPECT_EQ(s.Volume, 18);
    EXPECT_EQ(s.TradingDay, m_exchange->TradingDay());
    EXPECT_STREQ(s.ClientCode, "client17");
}

TEST_F(CndRoad, ANoticeReachesOnlyTheInstanceWhoseCallbackIsRegistered)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // A second instance of another user, without the extension.
    CTraderRecorder other(m_calls);
    ASSERT_NE(Start(other, "10002"), nullptr);
    const auto otherConnection = m_sim.FindConnection("10002");
    ASSERT_TRUE(otherConnection.has_value());
    // The other instance's exercise report, after its notice, shows that the
    // notice has been dealt with.
    m_sim.Push(NoticeLine({"61", "u6", "10002", "2", "9", "10", "11", "N", "to the other", "x"}), *otherConnection);
    std::string execReport = "B|1||16012|QhSrvAll|";
    for (int k = 5; k <= 40; ++k) {
        execReport += (k == 10 ? std::string("IF2601") : "e" + std::to_string(k)) + "|";
    }
    m_sim.Push(execReport, *otherConnection);
    m_sim.Push(NoticeLine({"62", "u6", "10001", "2", "9", "10", "11", "N", "to this one", "x"}), m_tradeConnection);
    const auto pushes = m_calls.Wait(-1, 2);
    ASSERT_EQ(pushes.size(), 2u);
    std::vector<std::string> names;
    for (const auto& p : pushes) {
        names.push_back(p.name);
        if (p.name == "OnRtnCndNotice") {
            EXPECT_STREQ(p.As<COVCndNoticeField>().NoticeText, "to this one");
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"OnRtnCndNotice", "OnRtnExecOrder"}));
}

}  // namespace
}  // namespace extworld
