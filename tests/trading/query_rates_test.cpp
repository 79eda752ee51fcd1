// The rate and maximum-volume queries through the public interface: the
// line the gateway receives, the records of rows in which each field holds
// a value of its own, and the hedge-flag rules of the two margin-rate
// queries, each of which ends with a last callback whatever the flag.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/trading/query_world.h"

namespace querytest {
namespace {

class QueryRates : public QueryWorld {};

CQarelFtdcQryInstrumentMarginRateField MarginQuery(char hedge)
{
    CQarelFtdcQryInstrumentMarginRateField q{};
    std::strcpy(q.BrokerID, kBroker);
    std::strcpy(q.InvestorID, kUser);
    std::strcpy(q.InstrumentID, "cu2601");
    q.HedgeFlag = hedge;
    return q;
}

// A margin-rate row: its instrument is field 21, or fields 7 and 8 joined.
std::string MarginRow(const std::string& instrument)
{
    return Row(21, {{7, "ab"}, {8, "1301"}, {21, instrument}});
}

struct SRatios {
    char hedge;
    double longByAmount, longByVolume, shortByAmount, shortByVolume;
};

void ExpectMargin(const SCall& call, const std::string& instrument, const SRatios& want, bool last)
{
    ASSERT_TRUE(call.hasRecord);
    const auto r = call.As<CQarelFtdcInstrumentMarginRateField>();
    EXPECT_STREQ(r.InstrumentID, instrument.c_str());
    EXPECT_EQ(r.InvestorScope, '1');
    EXPECT_STREQ(r.BrokerID, kBroker);
    EXPECT_STREQ(r.InvestorID, "4");
    EXPECT_EQ(r.HedgeFlag, want.hedge);
    EXPECT_EQ(r.LongMarginRatioByAmount, want.longByAmount);
    EXPECT_EQ(r.LongMarginRatioByVolume, want.longByVolume);
    EXPECT_EQ(r.ShortMarginRatioByAmount, want.shortByAmount);
    EXPECT_EQ(r.ShortMarginRatioByVolume, want.shortByVolume);
    EXPECT_EQ(r.IsRelative, 0);
    EXPECT_EQ(call.last, last) << "hedge " << want.hedge;
}

const SRatios kSpeculation{'1', 10, 9, 12, 11};
const SRatios kHedge{'3', 14, 13, 16, 15};
const SRatios kArbitrage{'2', 18, 17, 20, 19};

TEST_F(QueryRates, AMarginRateRowWithoutHedgeFlagGivesThreeRecords)
{
    const int id = NextId();
    Script(id, ovsim::SReply::Rows({MarginRow(""), MarginRow("cu2601")}));
    auto q = MarginQuery('\0');
    const auto calls = Run(id, [&] { return Api().ReqQryInstrumentMarginRate(&q, id); });
    ExpectLine(id, "6130|9999|*|10001|*|20260105|SQ|0001|cu2601|1|a|");
    ASSERT_EQ(calls.size(), 6u);
    ExpectMargin(calls[0], "ab1301", kSpeculation, false);
    ExpectMargin(calls[1], "ab1301", kHedge, false);
    ExpectMargin(calls[2], "ab1301", kArbitrage, false);
    ExpectMargin(calls[3], "cu2601", kSpeculation, false);
    ExpectMargin(calls[4], "cu2601", kHedge, false);
    ExpectMargin(calls[5], "cu2601", kArbitrage, true);
}

TEST_F(QueryRates, AMarginRateQueryForOneHedgeFlagGetsOneRecordPerRow)
{
    for (const SRatios& want : {kSpeculation, kHedge, kArbitrage}) {
        const int id = NextId();
        Script(id, ovsim::SReply::Rows({MarginRow("x1"), MarginRow("x2")}));
        auto q = MarginQuery(want.hedge);
        const auto calls = Run(id, [&] { return Api().ReqQryInstrumentMarginRate(&q, id); });
        ASSERT_EQ(calls.size(), 2u) << "hedge " << want.hedge;
        ExpectMargin(calls[0], "x1", want, false);
        ExpectMargin(calls[1], "x2", want, true);
    }
}

// The gateway's rows have no such hedge flag: no record, and the query
// still ends, once, so that the application does not wait for ever.
TEST_F(QueryRates, AMarginRateQueryWithAnUnknownHedgeFlagEndsWithOneLastCallback)
{
    const int id = NextId();
    Script(id, ovsim::SReply::Rows({MarginRow("x1"), MarginRow("x2")}));
    auto q = MarginQuery('9');
    const auto calls = Run(id, [&] { return Api().ReqQryInstrumentMarginRate(&q, id); });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].hasRecord);
    EXPECT_EQ(calls[0].errorId, 0);
    EXPECT_TRUE(calls[0].last);
}

TEST_F(QueryRates, AMarginRateQueryBeforeTheLoginIsRefusedAtOnce)
{
    CQueryRecorder spi;
    CQarelFtdcTraderApi* api = CQarelFtdcTraderApi::CreateFtdcTraderApi(FlowPath().c_str());
    ASSERT_NE(api, nullptr);
    api->RegisterSpi(&spi);
    auto q = MarginQuery('1');
    EXPECT_EQ(api->ReqQryInstrumentMarginRate(&q, 42), -7);
    EXPECT_TRUE(spi.WaitFor([&] { return spi.HasLast(42); }));
    const auto calls = spi.CallsOf(42);
    api->Release();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "OnRspQryInstrumentMarginRate");
    EXPECT_FALSE(calls[0].hasRecord);
    EXPECT_EQ(calls[0].errorId, 7);
    EXPECT_EQ(calls[0].errorMsg, "The investor does not have logined yet!");
}

// The fields of Row(23) that both commission records share.
template <class Record>
void ExpectCommission(const Record& r)
{
    EXPECT_STREQ(r.InstrumentID, "23");
    EXPECT_EQ(r.InvestorScope, '1');
    EXPECT_STREQ(r.BrokerID, kBroker);
    EXPECT_STREQ(r.InvestorID, "4");
    EXPECT_EQ(r.OpenRatioByAmount, 10);
    EXPECT_EQ(r.OpenRatioByVolume, 9);
    EXPECT_EQ(r.CloseRatioByAmount, 10);
    EXPECT_EQ(r.CloseRatioByVolume, 9);
    EXPECT_EQ(r.CloseTodayRatioByAmount, 12);
    EXPECT_EQ(r.CloseTodayRatioByVolume, 11);
}

TEST_F(QueryRates, CommissionRowsOpenAndCloseAlike)
{
    const int id = NextId();
    Script(id, ovsim::SReply::Rows({Row(23), Row(23, {{7, "IF"}, {8, "2601"}, {23, ""}})}));
    CQarelFtdcQryInstrumentCommissionRateField q{};
    std::strcpy(q.BrokerID, kBroker);
    std::strcpy(q.InvestorID, "someone");  // the login's user is sent
    std::strcpy(q.InstrumentID, "IF2601");
    const auto calls = Run(id, [&] { return Api().ReqQryInstrumentCommissionRate(&q, id); });
    ExpectLine(id, "6129|9999|*|10001|*|20260105|ZJ|0005|IF2601|1||");
    ASSERT_EQ(calls.size(), 2u);
    const auto r = calls[0].As<CQarelFtdcInstrumentCommissionRateField>();
    ExpectCommission(r);
    EXPECT_FALSE(calls[0].last);
    EXPECT_STREQ(calls[1].As<CQarelFtdcInstrumentCommissionRateField>().InstrumentID, "IF2601");
    EXPECT_TRUE(calls[1].last);
}

TEST_F(QueryRates, OptionCommissionRowsAddTheStrikeRatios)
{
    const int id = NextId();
    Script(id, ovsim::SReply::Rows({Row(23)}));
    CQarelFtdcQryOptionInstrCommRateField q{};
    std::strcpy(q.BrokerID, kBroker);
    std::strcpy(q.InvestorID, kUser);
    std::strcpy(q.InstrumentID, "au2606");
    const auto calls = Run(id, [&] { return Api().ReqQryOptionInstrCommRate(&q, id); });
    ExpectLine(id, "6129|9999|*|10001|*|20260105|SQ|0001|au2606|1|1|");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "OnRspQryOptionInstrCommRate");
    const auto r = calls[0].As<CQarelFtdcOptionInstrCommRateField>();
    ExpectCommission(r);
    EXPECT_EQ(r.StrikeRatioByAmount, 22);
    EXPECT_EQ(r.StrikeRatioByVolume, 21);
    EXPECT_TRUE(calls[0].last);
}

CQarelFtdcQryExchangeMarginRateField ExchangeMarginQuery(char hedge)
{
    CQarelFtdcQryExchangeMarginRateField q{};
    std::strcpy(q.BrokerID, "other");  // the login's broker is sent and answered
    std::strcpy(q.InstrumentID, "cu2601");
    q.HedgeFlag = hedge;
    return q;
}

// Three rows whose hedge codes (field 8) are 0, 1 and 2 in turn.
std::vector<std::string> ExchangeMarginRows()
{
    return {Row(18, {{8, "0"}}), Row(18, {{8, "1"}, {15, "115"}}), Row(18, {{8, "2"}, {15, "215"}})};
}

TEST_F(QueryRates, AnExchangeMarginRateQueryForOneHedgeFlagGetsThatRowAlone)
{
    struct SCase {
        char hedge;
        double longByAmount;  // of the row that has the hedge flag
    } cases[] = {{'1', 15}, {'3', 115}, {'2', 215}};
    for (const auto& c : cases) {
        const int id = NextId();
        Script(id, ovsim::SReply::Rows(ExchangeMarginRows()));
        auto q = ExchangeMarginQuery(c.hedge);
        const auto calls = Run(id, [&] { return Api().ReqQryExchangeMarginRate(&q, id); });
        ExpectLine(id, "6128|9999|*|10001|*|20260105|SQ|0001|||2|a|cu2601|");
        ASSERT_EQ(calls.size(), 1u) << "hedge " << c.hedge;
        const auto r = calls[0].As<CQarelFtdcExchangeMarginRateField>();
        EXPECT_STREQ(r.BrokerID, kBroker);
        EXPECT_STREQ(r.InstrumentID, "cu2601");
        EXPECT_EQ(r.HedgeFlag, c.hedge);
        EXPECT_EQ(r.LongMarginRatioByAmount, c.longByAmount);
        EXPECT_EQ(r.LongMarginRatioByVolume, 16);
        EXPECT_EQ(r.ShortMarginRatioByAmount, 17);
        EXPECT_EQ(r.ShortMarginRatioByVolume, 18);
        EXPECT_TRUE(calls[0].last);
    }
}

TEST_F(QueryRates, AnExchangeMarginRateQueryWithoutHedgeFlagGetsEveryRow)
{
    const int id = NextId();
    Script(id, ovsim::SReply::Rows(ExchangeMarginRows()));
    auto q = ExchangeMarginQuery('\0');
    const auto calls = Run(id, [&] { return Api().ReqQryExchangeMarginRate(&q, id); });
    ASSERT_EQ(calls.size(), 3u);
    const char hedges[] = {'1', '3', '2'};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].As<CQarelFtdcExchangeMarginRateField>().HedgeFlag, hedges[i]);
        EXPECT_STREQ(calls[i].As<CQarelFtdcExchangeMarginRateField>().InstrumentID, "cu2601");
        EXPECT_EQ(calls[i].last, i == 2);
    }
}

TEST_F(QueryRates, AnExchangeMarginRateQueryThatNoRowMatchesEndsWithoutARecord)
{
    const int id = NextId();
    Script(id, ovsim::SReply::Rows({Row(18, {{8, "0"}}), Row(18, {{8, "1"}})}));
    auto q = ExchangeMarginQuery('2');
    const auto calls = Run(id, [&] { return Api().ReqQryExchangeMarginRate(&q, id); });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].hasRecord);
    EXPECT_EQ(calls[0].errorId, 0);
    EXPECT_TRUE(calls[0].last);
}

CQarelFtdcQueryMaxOrderVolumeField MaxVolumeQuery(const char* instrument, char offset)
{
    CQarelFtdcQueryMaxOrderVolumeField q{};
    std::strcpy(q.BrokerID, kBroker);
    std::strcpy(q.InvestorID, kUser);
    std::strcpy(q.InstrumentID, instrument);
    q.Direction = '1';
    q.OffsetFlag = offset;
    q.HedgeFlag = '1';
    q.MaxVolume = 99;
    return q;
}

// The answer is the application's own record with the volume filled in.
TEST_F(QueryRates, MaximumVolumesComeBackInTheRequestsRecord)
{
    struct SCase {
        const char* instrument;
        char offset;
        ovsim::SReply reply;
        int volume;
        const char* investor;
    } cases[] = {
        {"cu2601", '0', {"Y|25|6|7|8|", {}, {}}, 25, kUser},            // open: single answer
        {"cu2601", '1', ovsim::SReply::Rows({Row(8)}), 6, kUser},       // close
        {"cu2601", '3', ovsim::SReply::Rows({Row(8)}), 7, kUser},       // close today
        {"cu2601", '4', ovsim::SReply::Rows({Row(8)}), 99, kUser},      // its own volume
        {"SP cu2601&cu2602", '0', {"Y|C4|5|6|3|5|", {}, {}}, 3, "C4"},  // combination, open
        {"SP cu2601&cu2602", '1', {"Y|C4|5|6|3|5|", {}, {}}, 5, "C4"},  // combination, close
    };
    for (const auto& c : cases) {
        const int id = NextId();
        Script(id, c.reply);
        auto q = MaxVolumeQuery(c.instrument, c.offset);
        const auto calls = Run(id, [&] { return Api().ReqQueryMaxOrderVolume(&q, id); });
        ASSERT_EQ(calls.size(), 1u) << c.instrument << " " << c.offset;
        auto want = q;
        want.MaxVolume = c.volume;
        std::strcpy(want.InvestorID, c.investor);
        const auto got = calls[0].As<CQarelFtdcQueryMaxOrderVolumeField>();
        EXPECT_EQ(std::memcmp(&got, &want, sizeof want), 0) << c.instrument << " " << c.offset;
        EXPECT_EQ(got.MaxVolume, c.volume);
        EXPECT_TRUE(calls[0].last);
    }
}

}  // namespace
}  // namespace querytest
