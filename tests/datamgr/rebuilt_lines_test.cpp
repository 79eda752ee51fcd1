// Lines rebuilt from the post-login queries ("Z") against the reports of an
// order placed in the same session. The order query of a login may be
// answered before or after the session's first orders, so its lines reach
// the return queue before, between or after the order's own answer and
// reports; whichever it is, the application hears the order's states once
// each, in order, and its fill, in every resume type. Orders of earlier
// sessions are still brought up to date by the rebuilt lines.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>

#include "datamgr/push_test_support.h"

namespace ov::test {
namespace {

constexpr int kFront = 11;
constexpr int kSession = 9;

class RebuiltLinesTest : public CPushFixture {
protected:
    void SetUp() override
    {
        CPushFixture::SetUp();
        m_info.FrontNo = kFront;
        m_info.SessionNo = kSession;
    }

    // An order line of order `ref` with gateway status `status` (field 13)
    // and notice sequence `notice` (field 38), in the gateway's form
    // (field 1 "2") or rebuilt from the order query (field 1 "Z").
    static std::string OrderLine(const std::string& key, const char* status, const char* notice, const char* traded,
                                 const char* field1 = "2")
    {
        return PushLine(Push::Order,
                        {{8, "00000002"},
                         {9, kExchangeCode},
                         {11, kInstrument},
                         {13, status},
                         {23, traded},
                         {25, traded[0] == '1' ? "0" : "1"},
                         {26, "100002"},
                         {38, notice},
                         {49, key}},
                        55, field1);
    }

    // The fill of order 2: its order's new state with notice sequence 6.
    static std::string LiveTrade()
    {
        return PushLine(Push::Trade, {{8, kExchangeCode},
                                      {10, "00000002"},
                                      {11, "c"},
                                      {13, kInstrument},
                                      {21, "1"},
                                      {22, "0"},
                                      {27, "100002"},
                                      {34, "6"},
                                      {35, "500001"},
                                      {48, ThisSession()},
                                      {51, "1"}});
    }

    // The same fill as the trade query rebuilds it: no key, no notice sequence.
    static std::string RebuiltTrade()
    {
        return PushLine(Push::Trade,
                        {{8, kExchangeCode},
                         {10, "00000002"},
                         {13, kInstrument},
                         {21, "1"},
                         {27, "100002"},
                         {34, "0"},
                         {35, "500001"}},
                        35, "Z");
    }

    static CQarelFtdcOrderField Probe(int session)
    {
        CQarelFtdcOrderField probe{};
        probe.FrontID = kFront;
        probe.SessionID = session;
        SetText(probe.OrderRef, "2");
        return probe;
    }

    static std::string ThisSession() { return std::to_string(kFront) + "#" + std::to_string(kSession) + "#2"; }

    // One arrival on the return queue, by letter:
    //   A  the order as the insert's answer made it (library-built, no notice sequence)
    //   z  the order query's two lines: as entered (status n), as it stands (filled, notice 6)
    //   t  the trade query's line of the fill (only asked when the resume type is not 2)
    //   a  the gateway's report of the order accepted (notice 5)
    //   c  the gateway's report of the order filled (notice 6)
    //   T  the gateway's fill (the order's notice 6)
    void Arrive(char what, int resume)
    {
        switch (what) {
        case 'A':
            Dispatch(OrderLine(ThisSession(), "a", "0", "0", ""), Source::Library, 1);
            break;
        case 'z':
            Dispatch(OrderLine(ThisSession(), "n", "0", "0", "Z"), Source::Library, 0);
            Dispatch(OrderLine(ThisSession(), "c", "6", "1", "Z"), Source::Library, 0);
            break;
        case 't':
            if (resume != 2) {
                Dispatch(RebuiltTrade(), Source::Library, 0);
            }
            break;
        case 'a':
            Dispatch(OrderLine(ThisSession(), "a", "5", "0"));
            break;
        case 'c':
            Dispatch(OrderLine(ThisSession(), "c", "6", "1"));
            break;
        case 'T':
            Dispatch(LiveTrade());
            break;
        default:
            FAIL() << what;
        }
    }

    // The callbacks and the statuses of the order reports, in order.
    std::string Heard() const
    {
        std::string heard;
        size_t order = 0;
        for (const auto& call : m_trader.calls) {
            heard += call == "OnRtnOrder" ? std::string(1, m_trader.orders[order++].OrderStatus) : std::string("T");
        }
        return heard;
    }
};

struct SArrival {
    const char* order;
    const char* why;
};

constexpr SArrival kArrivals[] = {
    {"AztaT", "the query answered after the fill, before the order's reports"},
    {"ztAaT", "the query's lines ahead of the insert's answer"},
    {"AaTzt", "the query answered after the reports"},
    {"AzacT", "with the gateway's filled report before the fill"},
    {"AaTcz", "with the filled report after the fill"},
};

class RebuiltLinesOfThisSession : public RebuiltLinesTest,
                                  public ::testing::WithParamInterface<std::tuple<int, SArrival>> {};

TEST_P(RebuiltLinesOfThisSession, TheOrderIsToldOnceInOrderWhateverTheQueryCatches)
{
    const auto& [resume, arrival] = GetParam();
    SCOPED_TRACE(arrival.why);
    m_dm->SubscribeTopic(resume, 1);
    for (const char* p = arrival.order; *p != '\0'; ++p) {
        Arrive(*p, resume);
    }
    // Accepted (the answer), accepted (the report), filled, then the fill.
    EXPECT_EQ(Heard(), "330T");
    const auto stored = m_dm->OrderTable().Find(Probe(kSession));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->OrderStatus, '0');
    EXPECT_EQ(stored->TradedVolume, 1);
    EXPECT_EQ(stored->NoticeSequence, 6);
    // Only what the application heard of goes to the flow file, so that a
    // later resume rebuilds the order from its own reports.
    for (const auto& kept : Drain(TQ_FLOW)) {
        EXPECT_NE(std::string_view(kept.Text).substr(0, 4), "B|Z|") << kept.Text;
    }
}

INSTANTIATE_TEST_SUITE_P(ResumeTypesAndArrivals, RebuiltLinesOfThisSession,
                         ::testing::Combine(::testing::Values(0, 1, 2), ::testing::ValuesIn(kArrivals)),
                         [](const ::testing::TestParamInfo<std::tuple<int, SArrival>>& param) {
                             return "Resume" + std::to_string(std::get<0>(param.param)) + "_" +
                                    std::get<1>(param.param).order;
                         });

class RebuiltLinesOfEarlierSessions : public RebuiltLinesTest, public ::testing::WithParamInterface<int> {};

TEST_P(RebuiltLinesOfEarlierSessions, StillBringTheirOrdersUpToDate)
{
    const int resume = GetParam();
    m_dm->SubscribeTopic(resume, 1);
    const std::string earlier = std::to_string(kFront) + "#" + std::to_string(kSession - 1) + "#2";
    // The order as the flow file kept it, then as the login's queries find it.
    Dispatch(OrderLine(earlier, "a", "5", "0"), Source::Replay, 0);
    Dispatch(OrderLine(earlier, "c", "6", "1", "Z"), Source::Library, 0);
    Dispatch(RebuiltTrade(), Source::Library, 0);
    const auto stored = m_dm->OrderTable().Find(Probe(kSession - 1));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->OrderStatus, '0');
    CQarelFtdcTradeField trade{};
    SetText(trade.ExchangeID, kExchangeID);
    SetText(trade.TradeID, "500001");
    EXPECT_TRUE(m_dm->TradeTable().Find(trade));
    // Restart tells the day again, resume what the flow did not hold, quick
    // nothing old.
    EXPECT_EQ(Heard(), resume == 0 ? "30T" : resume == 1 ? "0T" : "");
}

INSTANTIATE_TEST_SUITE_P(ResumeTypes, RebuiltLinesOfEarlierSessions, ::testing::Values(0, 1, 2));

// A gateway may give a login the session number of the login before it. The
// rebuilt lines about that earlier login's orders, exec orders and match
// orders bring them up to date and are told as the resume type says; only a
// reference above every one the session used before the login is taken for
// this login's own.
struct SKind {
    int code;
    int keyField;
    int noticeField;
    const char* name;
};

constexpr SKind kKinds[] = {
    {Push::Order, 49, 38, "Order"},
    {Push::ExecOrder, 31, 24, "ExecOrder"},
    {Push::MatchOrder, 42, 37, "MatchOrder"},
};

class RebuiltLinesOfAnEarlierLoginOfThisSession : public RebuiltLinesTest,
                                                  public ::testing::WithParamInterface<std::tuple<int, SKind>> {
protected:
    static std::string Line(const SKind& kind, const char* ref, const char* notice, const char* field1)
    {
        const std::string key = std::to_string(kFront) + "#" + std::to_string(kSession) + "#" + ref;
        return PushLine(kind.code, {{kind.keyField, key}, {kind.noticeField, notice}}, 55, field1);
    }
    size_t Told() const { return m_trader.calls.size() + m_xtr.matchOrders.size(); }
    // Dispatches a line and says how many callbacks it made.
    size_t Heard(const std::string& line, int source, uint8_t isLast)
    {
        const size_t before = Told();
        Dispatch(line, source, isLast);
        return Told() - before;
    }
};

TEST_P(RebuiltLinesOfAnEarlierLoginOfThisSession, AreAppliedAndToldAsTheResumeTypeSays)
{
    const auto& [resume, kind] = GetParam();
    m_dm->SubscribeTopic(resume, 1);
    // The earlier login sent reference 2; the new login, in the same
    // session, replays reference 4 from the flow file.
    m_dm->ResetForLogin();
    m_dm->NoteSentRef(kFront, kSession, "2");
    m_dm->ResetForLogin();
    EXPECT_EQ(m_dm->EarlierRefOfThisLogin(), 2);
    Heard(Line(kind, "4", "1", "2"), Source::Replay, 0);
    EXPECT_EQ(m_dm->EarlierRefOfThisLogin(), 4);
    // The application placing reference 5 in this login moves nothing.
    m_dm->NoteSentRef(kFront, kSession, "5");
    EXPECT_EQ(m_dm->EarlierRefOfThisLogin(), 4);

    const size_t told = resume == 2 ? 0 : 1;  // lines rebuilt by the login's queries
    EXPECT_EQ(Heard(Line(kind, "2", "3", "Z"), Source::Library, 0), told) << "sent by the earlier login";
    EXPECT_EQ(Heard(Line(kind, "4", "6", "Z"), Source::Library, 0), told) << "held by the flow file";
    EXPECT_EQ(Heard(Line(kind, "5", "7", "Z"), Source::Library, 0), 0u) << "this login's own";
    // The order of this login is still told by its own report.
    EXPECT_EQ(Heard(Line(kind, "5", "2", "2"), Source::Gateway, 1), 1u);

    // A login of the next trading day knows no reference of the day before.
    STradingTimes nextDay{};
    SetText(nextDay.TradingDay, "20240612");
    m_dm->SetTradingTimes(nextDay);
    m_dm->ResetForLogin();
    EXPECT_EQ(m_dm->EarlierRefOfThisLogin(), 0);
}

INSTANTIATE_TEST_SUITE_P(ResumeTypesAndKinds, RebuiltLinesOfAnEarlierLoginOfThisSession,
                         ::testing::Combine(::testing::Values(0, 1, 2), ::testing::ValuesIn(kKinds)),
                         [](const ::testing::TestParamInfo<std::tuple<int, SKind>>& param) {
                             return "Resume" + std::to_string(std::get<0>(param.param)) + "_" +
                                    std::get<1>(param.param).name;
                         });

}  // namespace
}  // namespace ov::test
