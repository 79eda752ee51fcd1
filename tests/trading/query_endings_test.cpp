// How every query of the reference data, the market, the account and the
// positions ends, through the public interface against the simulated
// exchange: with rows, without rows, refused by the gateway, and cut off in
// the middle, always with one callback that carries the last flag. Short,
// overlong and non-numeric answer lines give blanks, cut texts and zeros.
// A query made before the login is answered after it.
#include <cfloat>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "query_road.h"

namespace ovtest {
namespace {

enum class EForm {
    Rows,        // rows fetched one by one; no rows is one call without a record
    HeaderRows,  // rows, and an answer without rows still gives a record
    Single,      // one answer line, which always gives a record
};

struct SQuery {
    const char* name;
    int function;
    EForm form;
    std::function<int(CQarelFtdcTraderApi&, int)> send;
    // Request frames that go before the query's own on its connection.
    int framesBefore = 0;
};

template <class R>
std::function<int(CQarelFtdcTraderApi&, int)> Send(int (CQarelFtdcTraderApi::*request)(R*, int),
                                                   const std::function<void(R&)>& fill = {})
{
    return [request, fill](CQarelFtdcTraderApi& api, int id) {
        R q{};
        if (fill) {
            fill(q);
        }
        return (api.*request)(&q, id);
    };
}

// The login's user: the transport sends a line only for its own customer.
constexpr const char* kLoginUser = "10001";

template <class R>
void User(R& q)
{
    ov::SetText(q.InvestorID, kLoginUser);
}

// n records, only the last one marked.
void ExpectRecords(const std::vector<SCall>& calls, size_t n)
{
    ASSERT_EQ(calls.size(), n);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_TRUE(calls[i].hasRecord) << "call " << i;
        EXPECT_EQ(calls[i].errorId, 0) << "call " << i;
        EXPECT_EQ(calls[i].last, i + 1 == n) << "call " << i;
    }
}

std::vector<SQuery> Queries()
{
    using Api = CQarelFtdcTraderApi;
    return {
        {"positions", 6014, EForm::Rows,
         Send(&Api::ReqQryInvestorPosition, {User<CQarelFtdcQryInvestorPositionField>})},
        {"trading account", 6114, EForm::Rows,
         Send(&Api::ReqQryTradingAccount, {User<CQarelFtdcQryTradingAccountField>}), 1},
        {"investor", 6045, EForm::Rows, Send(&Api::ReqQryInvestor, {User<CQarelFtdcQryInvestorField>})},
        {"trading codes", 6040, EForm::Rows, Send(&Api::ReqQryTradingCode, {User<CQarelFtdcQryTradingCodeField>})},
        {"exchanges", 6038, EForm::Rows, Send(&Api::ReqQryExchange)},
        {"products", 6168, EForm::Rows, Send(&Api::ReqQryProduct)},
        {"market snapshots", 6150, EForm::Rows, Send(&Api::ReqQryDepthMarketData)},
        {"market snapshot", 6017, EForm::Single,
         Send(&Api::ReqQryDepthMarketData,
              {[](CQarelFtdcQryDepthMarketDataField& q) { ov::SetText(q.InstrumentID, "cu2601"); }})},
        {"position details", 6151, EForm::Rows,
         Send(&Api::ReqQryInvestorPositionDetail, {User<CQarelFtdcQryInvestorPositionDetailField>})},
        {"combination details", 6152, EForm::Rows,
         Send(&Api::ReqQryInvestorPositionCombineDetail, {User<CQarelFtdcQryInvestorPositionCombineDetailField>})},
        {"CFMMC key", 6056, EForm::Single,
         Send(&Api::ReqQryCFMMCTradingAccountKey, {User<CQarelFtdcQryCFMMCTradingAccountKeyField>})},
        {"warrant offsets", 6097, EForm::Rows,
         Send(&Api::ReqQryEWarrantOffset, {User<CQarelFtdcQryEWarrantOffsetField>})},
        {"broker parameters", 6026, EForm::HeaderRows,
         Send(&Api::ReqQryBrokerTradingParams, {User<CQarelFtdcQryBrokerTradingParamsField>})},
    };
}

class QueryEndings : public QueryRoad {
protected:
    int m_id = 100;
};

TEST_F(QueryEndings, EveryQueryEndsWithOneCallbackCarryingTheLastFlag)
{
    for (const SQuery& q : Queries()) {
        SCOPED_TRACE(q.name);
        const bool rows = q.form != EForm::Single;

        // Records: the last one marked.
        m_sim.ScriptOnce(q.function, rows ? ovsim::SReply::Rows({Row(), Row()}) : ovsim::SReply{Single(), {}, {}});
        ASSERT_EQ(q.send(*m_api, ++m_id), 0);
        ExpectRecords(m_spi.Answers(m_id), rows ? 2 : 1);

        // No records.
        m_sim.ScriptOnce(q.function, ovsim::SReply::Rows({}));
        ASSERT_EQ(q.send(*m_api, ++m_id), 0);
        auto calls = m_spi.Answers(m_id);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].hasRecord, q.form != EForm::Rows);
        EXPECT_EQ(calls[0].errorId, 0);
        EXPECT_TRUE(calls[0].last);

        // Refused.
        m_sim.ScriptOnce(q.function, ovsim::SReply{"N|31|refused|", {}, {}});
        ASSERT_EQ(q.send(*m_api, ++m_id), 0);
        calls = m_spi.Answers(m_id);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_FALSE(calls[0].hasRecord);
        EXPECT_EQ(calls[0].errorId, 31);
        EXPECT_TRUE(calls[0].last);

        // Cut off at the second record (a single answer: at the answer);
        // the query connection is open, so the frames counted from now on
        // are the query's own. The next query opens it again.
        m_sim.ScriptOnce(q.function,
                         rows ? ovsim::SReply::Rows({Row(), Row(), Row()}) : ovsim::SReply{Single(), {}, {}});
        m_sim.CutAtFrame(static_cast<size_t>(q.framesBefore + (rows ? 3 : 1)));
        ASSERT_EQ(q.send(*m_api, ++m_id), 0);
        calls = m_spi.Answers(m_id);
        m_sim.CutAtFrame(0);
        ASSERT_EQ(calls.size(), rows ? 2u : 1u);
        if (rows) {
            EXPECT_TRUE(calls[0].hasRecord);
            EXPECT_FALSE(calls[0].last);
        }
        EXPECT_FALSE(calls.back().hasRecord);
        EXPECT_NE(calls.back().errorId, 0);
        EXPECT_TRUE(calls.back().last);
    }
}

// Lines that end early, run long or hold no numbers reach every decoder
// without harm; the values they give are checked on a few of them.
TEST_F(QueryEndings, ShortOverlongAndNonNumericLinesGiveBlanksCutsAndZeros)
{
    // Texts longer than every record field, in a line that a message holds.
    const std::string longText(150, 'w');
    std::string overlong;
    for (int k = 3; k <= 60; ++k) {
        overlong += (k <= 6 ? longText : "y" + std::to_string(k)) + "|";
    }
    std::string huge;  // more than a message holds
    for (int k = 3; k <= 60; ++k) {
        huge += std::string(300, 'h') + "|";
    }
    std::string letters;
    for (int k = 3; k <= 60; ++k) {
        letters += "x" + std::to_string(k) + "|";
    }
    struct SLine {
        const char* what;
        std::string row;
        bool record;  // or an error, which ends the query as well
    };
    const SLine lines[] = {{"short", "", true},
                           {"one field", "abc|", true},
                           {"overlong", overlong, true},
                           {"non-numeric", letters, true},
                           {"beyond a message", huge, false}};
    std::map<std::string, std::vector<SCall>> seen;  // by line, in the order of Queries()
    for (const SLine& l : lines) {
        for (const SQuery& q : Queries()) {
            SCOPED_TRACE(std::string(l.what) + " " + q.name);
            m_sim.ScriptOnce(q.function, q.form == EForm::Single ? ovsim::SReply{"Y|" + l.row, {}, {}}
                                                                 : ovsim::SReply::Rows({l.row}));
            ASSERT_EQ(q.send(*m_api, ++m_id), 0);
            const auto calls = m_spi.Answers(m_id);
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].hasRecord, l.record);
            EXPECT_EQ(calls[0].errorId != 0, !l.record);
            EXPECT_TRUE(calls[0].last);
            seen[l.what].push_back(calls[0]);
        }
    }
    // Queries(): 0 positions, 1 account, 6 market snapshots.
    const auto position = [&](const char* what) { return seen[what][0].As<CQarelFtdcInvestorPositionField>(); };
    const auto account = [&](const char* what) { return seen[what][1].As<CQarelFtdcTradingAccountField>(); };
    const auto market = [&](const char* what) { return seen[what][6].As<CQarelFtdcDepthMarketDataField>(); };

    EXPECT_STREQ(position("short").InstrumentID, " ") << "an absent field reads as one blank";
    EXPECT_EQ(position("short").Position, 0);
    EXPECT_EQ(position("short").PositionDirection, '\0');
    EXPECT_EQ(position("short").HedgeFlag, '1') << "a blank hedge code is speculation";
    EXPECT_STREQ(account("short").AccountID, " ");
    EXPECT_DOUBLE_EQ(account("short").Balance, 0);
    EXPECT_DOUBLE_EQ(market("short").LastPrice, DBL_MAX);
    EXPECT_DOUBLE_EQ(market("short").SettlementPrice, DBL_MAX);
    EXPECT_DOUBLE_EQ(market("short").AveragePrice, DBL_MAX);
    EXPECT_EQ(market("short").Volume, 0);
    EXPECT_STREQ(account("one field").AccountID, "abc");
    EXPECT_DOUBLE_EQ(account("one field").Available, 0);

    // Each text is cut to its field's width.
    EXPECT_EQ(std::string(position("overlong").InstrumentID), longText.substr(0, 80));
    EXPECT_EQ(std::string(account("overlong").AccountID), longText.substr(0, 12));
    EXPECT_EQ(std::string(market("overlong").InstrumentID), longText.substr(0, 80));
    EXPECT_STREQ(market("overlong").TradingDay, "y45");

    EXPECT_EQ(position("non-numeric").Position, 0);
    EXPECT_DOUBLE_EQ(position("non-numeric").PositionCost, 0);
    EXPECT_STREQ(position("non-numeric").InstrumentID, "x5");
    EXPECT_DOUBLE_EQ(account("non-numeric").FrozenMargin, 0);
    EXPECT_DOUBLE_EQ(market("non-numeric").LastPrice, 0) << "a price that is no number reads as 0";
    EXPECT_EQ(market("non-numeric").UpdateMilliseconds, 0);
}

// The query waits in the library until the instance is logged in, and is
// then sent and answered.
TEST_F(QueryEndings, AQueryMadeBeforeTheLoginIsAnsweredAfterIt)
{
    m_other = Start(m_otherSpi);
    ASSERT_NE(m_other, nullptr);
    m_sim.ScriptOnce(6045, ovsim::SReply::Rows({Row()}));
    CQarelFtdcQryInvestorField query{};
    ov::SetText(query.InvestorID, "10002");
    ASSERT_EQ(m_other->ReqQryInvestor(&query, 77), 0);
    EXPECT_FALSE(m_sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 6045; }, 300ms).has_value())
        << "nothing is sent before the login";
    ASSERT_EQ(LogIn(m_other, m_otherSpi, "10002"), 0);
    const auto calls = m_otherSpi.Answers(77);
    const auto records = Records<CQarelFtdcInvestorField>(calls, 1);
    EXPECT_STREQ(records[0].InvestorID, V(3).c_str());
    EXPECT_STREQ(records[0].BrokerID, kBroker);
}

}  // namespace
}  // namespace ovtest
