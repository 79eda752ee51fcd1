// The instrument query, answered from the instrument table: which
// instruments a filter selects, the last flag, the empty answer and the
// call-log line.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "datamgr/data_mgr.h"
#include "foundation/text_util.h"
#include "protocol/call_log.h"
#include "trading/recorders.h"

namespace ov {
namespace {

using OrvantisAPI::CQarelFtdcInstrumentField;
using OrvantisAPI::CQarelFtdcQryInstrumentField;

// One instrument answer: the instrument ("(null)" for no record), its
// error, request ID and last flag.
struct SAnswer {
    std::string instrument;
    int errorID;
    int requestID;
    bool last;
};

std::mutex g_logMutex;
std::vector<std::string> g_logLines;

void CaptureLog(int /*level*/, const char* line)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logLines.emplace_back(line);
}

class LookupInstrumentQuery : public ::testing::Test {
protected:
    LookupInstrumentQuery() : m_dm(SDataMgrContext{&m_info, &m_callbacks, &m_queues, ""}) {}

    void AddInstrument(const char* id, const char* exchangeID, const char* product, const char* code)
    {
        SOVFInstrInfoField r{};
        SetText(r.Instrument.InstrumentID, id);
        SetText(r.Instrument.ExchangeID, exchangeID);
        SetText(r.Instrument.ProductID, product);
        SetText(r.Instrument.ExchangeInstrumentID, std::string("X") + id);
        SetText(r.ExchangeCode, code);
        m_dm.InstrumentTable().Add(r);
    }

    // The instruments answered to a query with this filter.
    std::vector<SAnswer> Query(const char* instrument, const char* exchange, const char* product)
    {
        ovtest::CCallLog log;
        ovtest::CTraderRecorder spi(log);
        m_callbacks.trader = &spi;
        auto msg = std::make_unique<SOVFMsgField>();
        msg->FuncNo = Func::QryInstrument;
        msg->RequestID = 42;
        CQarelFtdcQryInstrumentField filter{};
        SetText(filter.InstrumentID, instrument);
        SetText(filter.ExchangeID, exchange);
        SetText(filter.ProductID, product);
        std::memcpy(msg->ReqData, &filter, sizeof filter);
        m_dm.AnswerQryInstrument(*msg);
        m_callbacks.trader = nullptr;
        std::vector<SAnswer> answers;
        for (const auto& c : log.Read([&] { return log.Calls(); })) {
            EXPECT_EQ(c.name, "OnRspQryInstrument");
            EXPECT_TRUE(c.hasInfo) << "every answer carries its error record";
            EXPECT_EQ(c.requestId, 42);
            EXPECT_EQ(c.errorId, 0);
            answers.push_back({c.hasRecord ? c.As<CQarelFtdcInstrumentField>().InstrumentID : "(null)", c.errorId,
                               c.requestId, c.last});
        }
        return answers;
    }

    SApiInstanceInfo m_info{};
    SInstanceCallbacks m_callbacks;
    CTraderQueues m_queues;
    CTraderDataMgr m_dm;
};

TEST_F(LookupInstrumentQuery, InstrumentQuerySelections)
{
    AddInstrument("b2", "DCE", "b", "D");
    AddInstrument("a1", "SHFE", "a", "S");
    AddInstrument("a2", "SHFE", "a", "S");
    AddInstrument("c1", "DCE", "c", "D");

    struct SCase {
        const char* instrument;
        const char* exchange;
        const char* product;
        std::vector<std::string> expected;
    } cases[] = {
        {"a2", "DCE", "c", {"a2"}},  // an instrument decides alone
        {"zz", "", "", {"(null)"}},
        {"", "DCE", "a", {"b2", "c1"}},  // then the exchange
        {" ", "SHFE", "", {"a1", "a2"}},
        {"", " ", "a", {"a1", "a2"}},  // then the product
        {"", "", "", {"b2", "a1", "a2", "c1"}},
        {"", "", "q", {"(null)"}},
    };
    for (const auto& c : cases) {
        auto answers = Query(c.instrument, c.exchange, c.product);
        std::vector<std::string> got;
        for (size_t i = 0; i < answers.size(); ++i) {
            got.push_back(answers[i].instrument);
            EXPECT_EQ(answers[i].last, i + 1 == answers.size()) << c.instrument << "/" << c.exchange;
        }
        EXPECT_EQ(got, c.expected) << c.instrument << "/" << c.exchange << "/" << c.product;
    }
}

TEST_F(LookupInstrumentQuery, InstrumentQueryOnEmptyTableAnswersNullAndLogsOnce)
{
    CTraderLog::SetSink(&CaptureLog);
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_logLines.clear();
    }
    auto answers = Query("", "", "");
    AddInstrument("a1", "SHFE", "a", "S");
    AddInstrument("a2", "SHFE", "a", "S");
    Query("", "", "");
    CTraderLog::SetSink(nullptr);

    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].instrument, "(null)");
    EXPECT_TRUE(answers[0].last);
    std::lock_guard<std::mutex> lock(g_logMutex);
    ASSERT_EQ(g_logLines.size(), 2u) << "one line per query, however many instruments";
    EXPECT_NE(g_logLines[0].find("OnRspQryInstrument_Log"), std::string::npos);
    EXPECT_EQ(g_logLines[0].find("a2"), std::string::npos);
    EXPECT_NE(g_logLines[1].find("a2"), std::string::npos) << "the last instrument is logged";
}

}  // namespace
}  // namespace ov
