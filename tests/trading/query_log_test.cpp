// The call-log lines of the order, rate, bank and notice queries: one line
// for each request and one for each answer row (none for the option
// commission and exchange margin rates), a margin-rate row's single line
// after its three records, and the NULL-record line.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "protocol/call_log.h"
#include "tests/trading/query_world.h"

namespace querytest {
namespace {

std::mutex g_linesMutex;
std::vector<std::string> g_lines;

void KeepLine(int /*level*/, const char* line)
{
    std::lock_guard<std::mutex> lock(g_linesMutex);
    g_lines.emplace_back(line);
}

// The kept lines that begin with `head`.
std::vector<std::string> LinesOf(const std::string& head)
{
    std::lock_guard<std::mutex> lock(g_linesMutex);
    std::vector<std::string> out;
    for (const auto& line : g_lines) {
        if (line.rfind(head, 0) == 0) {
            out.push_back(line);
        }
    }
    return out;
}

class QueryLog : public QueryWorld {
protected:
    void SetUp() override
    {
        QueryWorld::SetUp();
        {
            std::lock_guard<std::mutex> lock(g_linesMutex);
            g_lines.clear();
        }
        ov::CTraderLog::SetSink(&KeepLine);
    }
    void TearDown() override
    {
        ov::CTraderLog::SetSink(nullptr);
        QueryWorld::TearDown();
    }
};

TEST_F(QueryLog, EachRequestAndEachRowLeavesItsLine)
{
    const int id = NextId();
    Script(id, ovsim::SReply::Rows({Row(55, {{46, "3#7#12"}}), Row(55)}));
    auto q = CQarelFtdcQryOrderField{};
    std::strcpy(q.BrokerID, kBroker);
    std::strcpy(q.InvestorID, kUser);
    std::strcpy(q.ExchangeOrderID, "EX9");
    Run(id, [&] { return Api().ReqQryOrder(&q, id); });
    const std::string tag = "$" + std::to_string(id) + "|";
    EXPECT_EQ(LinesOf("CTraderLog::ReqQryOrder_Log:" + tag),
              std::vector<std::string>{"CTraderLog::ReqQryOrder_Log:" + tag + "9999|10001|||EX9|||"});
    const auto answers = LinesOf("CTraderLog::OnRspQryOrder_Log:" + tag);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].rfind("CTraderLog::OnRspQryOrder_Log:" + tag + "false|9999|3|", 0), 0u) << answers[0];
    EXPECT_EQ(answers[1].rfind("CTraderLog::OnRspQryOrder_Log:" + tag + "true|9999|3|", 0), 0u) << answers[1];
}

TEST_F(QueryLog, AnErrorAnswerWritesTheErrorForm)
{
    const int id = NextId();
    Script(id, {"N|31|refused", {}, {}});
    CQarelFtdcQryNoticeField q{};
    std::strcpy(q.BrokerID, kBroker);
    Run(id, [&] { return Api().ReqQryNotice(&q, id); });
    EXPECT_EQ(LinesOf("ErrorOnRspQryNotice$" + std::to_string(id) + "|"),
              std::vector<std::string>{"ErrorOnRspQryNotice$" + std::to_string(id) + "|false|31|refused|"});
}

TEST_F(QueryLog, AMarginRateRowWritesOneLineAfterItsThreeRecords)
{
    const int id = NextId();
    Script(id, ovsim::SReply::Rows({Row(21)}));
    CQarelFtdcQryInstrumentMarginRateField q{};
    std::strcpy(q.BrokerID, kBroker);
    std::strcpy(q.InvestorID, kUser);
    std::strcpy(q.InstrumentID, "cu2601");
    const auto calls = Run(id, [&] { return Api().ReqQryInstrumentMarginRate(&q, id); });
    EXPECT_EQ(calls.size(), 3u);
    const std::string head = "CTraderLog::OnRspQryInstrumentMarginRate_Log:$" + std::to_string(id) + "|";
    EXPECT_EQ(LinesOf(head), std::vector<std::string>{head + "true|21|1|9999|4|2|18.000000|17.000000|20.000000|"
                                                             "19.000000|0|"});
}

TEST_F(QueryLog, OptionCommissionAndExchangeMarginAnswersWriteNoLine)
{
    const int option = NextId();
    Script(option, ovsim::SReply::Rows({Row(23)}));
    CQarelFtdcQryOptionInstrCommRateField oq{};
    std::strcpy(oq.BrokerID, kBroker);
    std::strcpy(oq.InvestorID, kUser);
    EXPECT_EQ(Run(option, [&] { return Api().ReqQryOptionInstrCommRate(&oq, option); }).size(), 1u);
    const int exchange = NextId();
    Script(exchange, ovsim::SReply::Rows({Row(18)}));
    CQarelFtdcQryExchangeMarginRateField eq{};
    EXPECT_EQ(Run(exchange, [&] { return Api().ReqQryExchangeMarginRate(&eq, exchange); }).size(), 1u);

    EXPECT_EQ(LinesOf("CTraderLog::ReqQryOptionInstrCommRate_Log:$" + std::to_string(option) + "|").size(), 1u);
    EXPECT_EQ(LinesOf("CTraderLog::ReqQryExchangeMarginRate_Log:$" + std::to_string(exchange) + "|").size(), 1u);
    EXPECT_TRUE(LinesOf("CTraderLog::OnRspQryOptionInstrCommRate").empty());
    EXPECT_TRUE(LinesOf("CTraderLog::OnRspQryExchangeMarginRate").empty());
}

TEST_F(QueryLog, ANullRecordIsRefusedAndLogged)
{
    EXPECT_EQ(Api().ReqQryQuote(nullptr, NextId()), -1);
    EXPECT_EQ(Api().ReqQryInstrumentMarginRate(nullptr, NextId()), -1);
    EXPECT_EQ(Api().ReqQrySettlementInfo(nullptr, NextId()), -1);
    EXPECT_EQ(LinesOf("The input parameters of function ReqQryQuote is NULL!").size(), 1u);
    EXPECT_EQ(LinesOf("The input parameters of function ReqQryInstrumentMarginRate is NULL!").size(), 1u);
    EXPECT_EQ(LinesOf("The input parameters of function ReqQrySettlementInfo is NULL!").size(), 1u);
}

}  // namespace
}  // namespace querytest
