// What the data manager answers by itself and the look-ups of the request
// builders: local rejects, the conditional-order status codes, code
// look-ups and the combination-position names.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/data_mgr.h"
#include "foundation/text_util.h"

namespace ov {
namespace {

using OrvantisAPI::COVInvestorOpenCombinePositionField;

// The manager works on an info record, callbacks and queues that the fixture owns, so a test fills
// the tables through the helpers below and reads the answers straight from m_queues.
class LookupFixture : public ::testing::Test {
protected:
    LookupFixture() : m_dm(SDataMgrContext{&m_info, &m_callbacks, &m_queues, ""}) {}

    void AddInstrument(const char* id, const char* exchangeID, const char* product, const char* code)
    {
        SOVFInstrInfoField r{};
        SetText(r.Instrument.InstrumentID, id);
        SetText(r.Instrument.ExchangeID, exchangeID);
        SetText(r.Instrument.ProductID, product);
        // The exchange's own ID gets an "X" in front, so a look-up that returns InstrumentID in
        // its place shows up at once.
        SetText(r.Instrument.ExchangeInstrumentID, std::string("X") + id);
        SetText(r.ExchangeCode, code);
        m_dm.InstrumentTable().Add(r);
    }

    void AddExchange(const char* code, const char* id, const char* no)
    {
        SOVFExchangeInfoField e{};
        SetText(e.ExchangeCode, code);
        SetText(e.Exchange.ExchangeID, id);
        SetText(e.ExchangeNo, no);
        m_dm.ExchangeTable().Add(e);
    }

    // The type is the character that GetClientID compares with the hedge flag it is given.
    void AddTradingCode(const char* exchangeID, char type, const char* client)
    {
        OrvantisAPI::CQarelFtdcTradingCodeField t{};
        SetText(t.ExchangeID, exchangeID);
        t.ClientCodeType = type;
        SetText(t.ClientCode, client);
        m_dm.TradingCodeTable().Add(t);
    }

    // m_dm has to stay the last member. It is built from the addresses of the three above it, and
    // members are destroyed in reverse order, so the manager goes before the objects it points to.
    SApiInstanceInfo m_info{};
    SInstanceCallbacks m_callbacks;
    CTraderQueues m_queues;
    CTraderDataMgr m_dm;
};

// A local reject returns the negated code to the caller and also queues an answer, so the
// application learns of it in the same way as of a remote error.
TEST_F(LookupFixture, RejectRequestQueuesAnErrorAnswer)
{
    // make_unique value-initialises the record, so whatever the test does not set is zero.
    auto request = std::make_unique<SOVFMsgField>();
    request->InstanceNo = 5;
    request->FuncNo = Func::QryInstrumentMarginRate;
    request->RequestID = 9;
    SetText(request->Text, "R||0|6130|key|");
    // A marker byte: finding it in the answer proves that the request data was copied along with
    // the header numbers.
    request->ReqData[0] = 'Z';
    EXPECT_EQ(m_dm.RejectRequest(*request, "ReqQryInstrumentMarginRate", 7, TQ_QRY_RSP), -7);

    auto answer = std::make_unique<SOVFMsgField>();
    ASSERT_TRUE(m_queues.Get(TQ_QRY_RSP)->Pop(answer.get(), 0));
    EXPECT_EQ(answer->InstanceNo, 5);
    EXPECT_EQ(answer->FuncNo, Func::QryInstrumentMarginRate);
    EXPECT_EQ(answer->RequestID, 9);
    EXPECT_EQ(answer->ReqData[0], 'Z') << "the request record rides along";
    EXPECT_EQ(answer->Text[0], '\0');
    EXPECT_EQ(answer->RspInfo.ErrorID, 7);
    EXPECT_STREQ(answer->RspInfo.ErrorMsg, "The investor does not have logined yet!");
    // The answer goes to the queue named in the call and not to the trade queue as well.
    EXPECT_FALSE(m_queues.Get(TQ_TRADE_RSP)->Pop(answer.get(), 0));

    // The same request again with another code, name and queue. Code 8 has a place for the
    // function name in its text, code 7 has none.
    EXPECT_EQ(m_dm.RejectRequest(*request, "ReqOrderInsert", 8, TQ_TRADE_RSP), -8);
    ASSERT_TRUE(m_queues.Get(TQ_TRADE_RSP)->Pop(answer.get(), 0));
    EXPECT_STREQ(answer->RspInfo.ErrorMsg, "Function ReqOrderInsert has illegal price!");
}

// Codes 2, 5, 6 and 8 carry the function name, 4 and 7 are fixed texts, and 3 as well as the
// unlisted 1 and 99 give an empty text.
TEST(LookupRejectText, EveryCode)
{
    struct SCase {
        int code;
        const char* text;
    } cases[] = {
        {2, "The request instruction of function F%s over the max quantity of unhandled requests!"},
        {3, ""},
        {4, "The investor does not have permission to order!"},
        {5, "Function F%s has not been realized!"},
        {6, "The input parameters of function F%s is NULL!"},
        {7, "The investor does not have logined yet!"},
        {8, "Function F%s has illegal price!"},
        {1, ""},
        {99, ""},
    };
    for (const auto& c : cases) {
        // A name holding "%s" is put in as it stands, never formatted.
        EXPECT_EQ(CTraderDataMgr::RejectText(c.code, "F%s"), c.text) << c.code;
    }
}

TEST_F(LookupFixture, RejectCutsItsTextToTheErrorField)
{
    auto request = std::make_unique<SOVFMsgField>();
    m_dm.RejectRequest(*request, std::string(300, 'n').c_str(), 5, TQ_TRADE_RSP);
    auto answer = std::make_unique<SOVFMsgField>();
    ASSERT_TRUE(m_queues.Get(TQ_TRADE_RSP)->Pop(answer.get(), 0));
    // "Function " takes 9 characters and 246 of the 300 n's follow, 255 in all. The rest of the
    // name and the words after it are cut off.
    EXPECT_EQ(std::string(answer->RspInfo.ErrorMsg), "Function " + std::string(246, 'n'));
}

// The second character counts only for some first ones: '2' with '3' gives '4' and '2' with '0'
// gives '3', while '4' with '2' still gives '1'. The rows '/' and 'e' lie just outside the ranges
// '0' to '9' and 'a' to 'd', and '\xb0' is negative where char is signed; all three must fall to
// '1'.
TEST(LookupCondOrderStatus, Table)
{
    struct SCase {
        char c, c2, expected;
    } cases[] = {
        {'/', '0', '1'}, {'e', '0', '1'}, {'\xb0', '0', '1'}, {'0', 'x', '0'}, {'1', '0', '1'}, {'2', '0', '3'},
        {'2', '3', '4'}, {'2', '5', '6'}, {'2', '9', '3'},    {'3', '2', '5'}, {'3', '6', '7'}, {'3', '7', '8'},
        {'3', '9', '2'}, {'4', '2', '1'}, {'c', '0', '1'},    {'d', '5', '2'}, {'A', '0', '1'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CTraderDataMgr::MapCondOrderStatus(c.c, c.c2), c.expected) << c.c << c.c2;
    }
}

TEST_F(LookupFixture, CodeLookups)
{
    AddExchange("S", "SHFE", "00000000000000000001");
    AddExchange("D", "DCE", "00000000000000000002");
    AddInstrument("cu2501", "SHFE", "cu", "S");

    EXPECT_EQ(m_dm.GetInstrumentExchangeCode("cu2501"), "S");
    EXPECT_EQ(m_dm.GetInstrumentProductID("cu2501"), "cu");
    EXPECT_EQ(m_dm.GetInstrumentExchangeInstID("cu2501"), "Xcu2501");
    EXPECT_EQ(m_dm.GetExchangeCodeByID("DCE"), "D");
    EXPECT_EQ(m_dm.GetExchangeNoByCode("D"), "00000000000000000002");

    // Unknown, empty and NULL arguments give the empty text.
    EXPECT_EQ(m_dm.GetInstrumentExchangeCode("cu2502"), "");
    EXPECT_EQ(m_dm.GetInstrumentProductID(nullptr), "");
    EXPECT_EQ(m_dm.GetExchangeCodeByID("CZCE"), "");
    EXPECT_EQ(m_dm.GetExchangeNoByCode(""), "");
    // An exchange ID is compared by its first eight characters.
    AddExchange("L", "ABCDEFGH", "00000000000000000003");
    // The ten characters are cut to ABCDEFGH and match. The seven of the next line do not, so this
    // is no prefix search.
    EXPECT_EQ(m_dm.GetExchangeCodeByID("ABCDEFGHIJ"), "L");
    EXPECT_EQ(m_dm.GetExchangeCodeByID("ABCDEFG"), "");
}

// GetClientID takes an exchange code, finds the exchange ID for it ("S" gives SHFE) and then the
// trading code of that exchange whose type equals the hedge flag. Without such a record the result
// is empty.
TEST_F(LookupFixture, ClientIDByHedgeFlagOrByModeThree)
{
    AddExchange("S", "SHFE", "00000000000000000001");
    AddTradingCode("SHFE", '1', "C1");
    AddTradingCode("SHFE", '3', "C3");

    EXPECT_EQ(m_dm.GetClientID("S", '3'), "C3");
    EXPECT_EQ(m_dm.GetClientID("S", '1'), "C1");
    EXPECT_EQ(m_dm.GetClientID("S", '2'), "");
    EXPECT_EQ(m_dm.GetClientID("X", '1'), "") << "unknown exchange";

    // The manager holds the address of m_info, so the change counts from the next call on. In mode
    // 3 the flag takes no part: '3' and even the unlisted '2' give C1.
    m_info.SysMode = 3;
    EXPECT_EQ(m_dm.GetClientID("S", '3'), "C1");
    EXPECT_EQ(m_dm.GetClientID("S", '2'), "C1");
}

TEST_F(LookupFixture, CombinationNamesFromSortedLegs)
{
    auto key = [](const char* id, const char* strategy) {
        SCombPositionKey k{};
        SetText(k.CombPositionID, id);
        SetText(k.StrategyCode, strategy);
        return k;
    };
    auto leg = [](int legID, const char* instrument) {
        COVInvestorOpenCombinePositionField l{};
        l.LegID = legID;
        SetText(l.InstrumentID, instrument);
        return l;
    };
    // The legs of P1 come in with LegID 2 first, so the name "SP a&b" can only result if the build
    // sorts them by LegID.
    m_dm.AddCombPosition(key("P1", "SP"), leg(2, "b"));
    m_dm.AddCombPosition(key("P1", "XX"), leg(1, "a"));  // same position: the strategy takes no part
    m_dm.AddCombPosition(key("P2", "SPC"), leg(1, std::string(50, 'x').c_str()));
    m_dm.AddCombPosition(key("P2", "SPC"), leg(2, std::string(50, 'y').c_str()));
    EXPECT_EQ(m_dm.GetCombInstrumentName(key("P1", "SP")), "") << "not named before the build";

    m_dm.BuildCombInstrumentNames();
    // The key has no strategy and still finds P1. The name begins with SP, the strategy of the
    // first leg added, and not with the XX of the second.
    EXPECT_EQ(m_dm.GetCombInstrumentName(key("P1", "")), "SP a&b");
    std::string longName = "SPC " + std::string(50, 'x') + "&" + std::string(50, 'y');
    // The full name has 4 + 50 + 1 + 50 = 105 characters. Cut to 80, it keeps all the x's and 25
    // of the y's.
    EXPECT_EQ(m_dm.GetCombInstrumentName(key("P2", "SPC")), longName.substr(0, 80));
    EXPECT_EQ(m_dm.GetCombInstrumentName(key("P3", "SP")), "");

    CCombPositionMap copy;
    ASSERT_TRUE(m_dm.CopyCombPositions(copy));
    ASSERT_EQ(copy.size(), 2u);
    const auto& legs = copy.begin()->second;
    ASSERT_EQ(legs.size(), 2u);
    EXPECT_STREQ(legs[0].InstrumentID, "a");
    EXPECT_STREQ(legs[1].CombInstrumentID, "") << "only the first leg is named";

    m_dm.ClearCombPositions();
    // The target still holds the two positions of the first copy, so an empty result also shows
    // that copying replaces the old contents.
    ASSERT_TRUE(m_dm.CopyCombPositions(copy));
    EXPECT_TRUE(copy.empty());
}

TEST_F(LookupFixture, UserProductUrlRecord)
{
    OrvantisAPI::COVUserProductUrlField url{};
    SetText(url.UrlText, "http://example.invalid/x");
    url.Number1 = 2.5;
    m_dm.SetUserProductUrlInfo(url);
    auto got = m_dm.GetUserProductUrlInfo();
    EXPECT_STREQ(got.UrlText, "http://example.invalid/x");
    // 2.5 has an exact binary form, so plain equality is enough here.
    EXPECT_EQ(got.Number1, 2.5);
}

}  // namespace
}  // namespace ov
