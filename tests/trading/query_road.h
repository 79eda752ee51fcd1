// What the query tests through the public interface share: a logged-in
// trader instance against the simulated exchange on loopback, a callback
// object that records every query answer it is given, answer rows whose
// every field holds a value of its own, and a comparison of whole records,
// member by member, so that a value read from the wrong field or a member
// that should have stayed zero shows by its name's position.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "OVTradeAPI.h"
#include "foundation/text_util.h"
#include "platform/module.h"
#include "protocol/call_log_members.h"
#include "settings_file.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "trading/flow_dir.h"
#include "trading/recorders.h"
#include "trading/road_support.h"

namespace ovtest {

using namespace OrvantisAPI;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

inline constexpr auto kGenerous = 20s;

// The trader recorder of a query test, with a log of its own: every
// callback in the order it came, read by request ID.
class CQueryRecorder final : public COwnTraderRecorder {
public:
    template <typename Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds limit = kGenerous)
    {
        return log.WaitFor(pred, limit);
    }

    // The callbacks of one request ID, in the order they came.
    std::vector<SCall> CallsOf(int requestId) { return log.Now(requestId); }
    // Whether a callback of the request ID carried the last flag; for the
    // predicate of WaitFor, which holds the lock.
    bool HasLast(int requestId) const
    {
        const auto& calls = log.Calls();
        return std::any_of(calls.begin(), calls.end(),
                           [&](const SCall& c) { return c.requestId == requestId && c.last; });
    }

    // The calls of a request ID once one of them carries the last flag (all
    // there are after the limit); a short pause then lets a call that comes
    // wrongly after the last one show.
    std::vector<SCall> Answers(int requestId)
    {
        WaitFor([&] { return HasLast(requestId); });
        std::this_thread::sleep_for(20ms);
        return CallsOf(requestId);
    }

    // Read under the lock (in Read or a WaitFor predicate): the order
    // reports so far, and the error of the last login answer (-1 before
    // the first).
    int OrderReports() const { return Count("OnRtnOrder"); }
    int LoginError() const { return Logins() > 0 ? LastLogin().errorId : -1; }
};

// ------------------------------------------------------------ answer rows

// What field k of an answer holds unless a test says otherwise: "<k>.5",
// which reads as the text "<k>.5", the int k and the double k + 0.5.
inline std::string V(int k)
{
    return std::to_string(k) + ".5";
}
inline double D(int k)
{
    return k + 0.5;
}

using Overrides = std::map<int, std::string>;

// The fields from..to joined with '|', each V(k) unless overridden.
inline std::string Fields(int from, int to, const Overrides& set)
{
    std::string text;
    for (int k = from; k <= to; ++k) {
        const auto it = set.find(k);
        text += (it != set.end() ? it->second : V(k)) + "|";
    }
    return text;
}
// A record row: its data begin at field 3.
inline std::string Row(const Overrides& set = {}, int last = 60)
{
    return Fields(3, last, set);
}
// A single answer: "Y" in field 3, its data from field 4.
inline std::string Single(const Overrides& set = {}, int last = 60)
{
    return "Y|" + Fields(4, last, set);
}

// ----------------------------------------------------- whole-record checks

template <size_t N>
std::string Show(const char (&text)[N])
{
    return std::string(text, strnlen(text, N));
}
inline std::string Show(char c)
{
    return c == '\0' ? "NUL" : std::string(1, c);
}
inline std::string Show(int v)
{
    return std::to_string(v);
}
inline std::string Show(short v)
{
    return std::to_string(v);
}
inline std::string Show(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

template <class R>
std::vector<std::string> Shown(const R& record)
{
    std::vector<std::string> out;
    ov::calllog::Members(record, [&](const auto&... member) { (out.push_back(Show(member)), ...); });
    return out;
}

// Every member of `actual` as `expected` has it, by its position in the
// record.
template <class R>
void ExpectRecord(const R& actual, const R& expected)
{
    const auto a = Shown(actual);
    const auto e = Shown(expected);
    ASSERT_EQ(a.size(), e.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i], e[i]) << "member " << i;
    }
}

// Every row of an answer as a record, the last one marked.
template <class R>
std::vector<R> Records(const std::vector<SCall>& calls, size_t count)
{
    EXPECT_EQ(calls.size(), count);
    std::vector<R> out;
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_TRUE(calls[i].hasRecord) << "call " << i;
        EXPECT_EQ(calls[i].errorId, 0) << "call " << i;
        EXPECT_EQ(calls[i].last, i + 1 == calls.size()) << "call " << i;
        out.push_back(calls[i].As<R>());
    }
    out.resize(count);
    return out;
}

// The fields of a request line as the gateway saw them, without their
// blanks; nullptr in `expected` takes any value (field 1, the host's text).
inline void ExpectLine(const std::optional<ovsim::SEvent>& line, const std::vector<const char*>& expected)
{
    ASSERT_TRUE(line.has_value()) << "the request line arrived";
    // The line ends with '|', which opens one more, empty, field.
    EXPECT_EQ(line->fields.size(), expected.size() + 1) << line->text;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] != nullptr) {
            EXPECT_EQ(std::string(line->Field(i)), expected[i]) << "field " << i << " of " << line->text;
        }
    }
}

// One query: what the application asks, what the gateway answers (nothing
// is scripted for function 0: the library answers it), the line the gateway
// must have received, and the answer's check.
struct SCase {
    const char* name;
    int function;
    ovsim::SReply reply;
    std::function<int(CQarelFtdcTraderApi&, int)> send;
    std::vector<const char*> line;  // field 2, the request ID, is checked apart
    std::function<void(const std::vector<SCall>&)> check;
};

// ------------------------------------------------------------------ fixture

// A logged-in instance against the simulated exchange on loopback, made
// afresh for each test. A test scripts the gateway by function
// (m_sim.ScriptOnce) and checks each answer as a table of cases (Run with
// the cases), or, once AnswerByRequestId has been called, by request ID
// (Script), and reads each answer behind a fence (Run with one request).
class QueryRoad : public ::testing::Test {
protected:
    static constexpr const char* kBroker = "9999";
    static constexpr const char* kUser = "10001";
    static constexpr const char* kPassword = "123456";
    // The login's product text as the transport writes it on the wire.
    static constexpr const char* kProduct = "other#demo";

    // tradingDay: the exchange's (empty: today's date); resume: the private
    // and public topics' resume mode.
    explicit QueryRoad(std::string tradingDay = {}, int resume = 2)
        : m_tradingDay(std::move(tradingDay)), m_resume(resume)
    {}

    static void SetUpTestSuite() { WriteSettingsFile(); }

    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("ov_query_road_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        ovsim::SSimExchangeSettings settings;
        settings.tradingDay = m_tradingDay;
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim, settings);
        ASSERT_TRUE(m_sim.Start());
        std::snprintf(m_front, sizeof m_front, "tcp://127.0.0.1:%u", m_sim.Port());
        m_api = Start(m_spi);
        ASSERT_NE(m_api, nullptr);
        ASSERT_EQ(LogIn(m_api, m_spi, kUser), 0);
    }

    void TearDown() override
    {
        for (CQarelFtdcTraderApi* api : {m_api, m_other}) {
            if (api != nullptr) {
                api->Release();
            }
        }
        m_sim.Stop();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    CQarelFtdcTraderApi* Start(CQueryRecorder& spi)
    {
        return ovroad::StartInstance(m_dir.string() + "/", spi, m_front, m_resume);
    }

    // Sends a login: its error code once answered, -1000 without an answer.
    static int LogIn(CQarelFtdcTraderApi* api, CQueryRecorder& spi, const char* user)
    {
        const int before = spi.Read([&] { return spi.Logins(); });
        CQarelFtdcReqUserLoginField req{};
        ov::SetText(req.BrokerID, kBroker);
        ov::SetText(req.UserID, user);
        ov::SetText(req.Password, kPassword);
        if (api->ReqUserLogin(&req, 1) != 0) {
            return -1001;
        }
        if (!spi.WaitFor([&] { return spi.Logins() > before; })) {
            return -1000;
        }
        return spi.Read([&] { return spi.LoginError(); });
    }

    CQarelFtdcTraderApi& Api() { return *m_api; }
    CQueryRecorder& Spi() { return m_spi; }
    ovsim::CSimExchange& Exchange() { return *m_exchange; }
    [[nodiscard]] std::string FlowPath() const { return m_dir.string() + "/"; }
    [[nodiscard]] std::string Front() const { return m_front; }
    [[nodiscard]] std::string Day() const { return m_exchange->TradingDay(); }

    // The request line of a function with this request ID, once it arrived.
    std::optional<ovsim::SEvent> LineOf(int function, int requestId)
    {
        const std::string id = std::to_string(requestId);
        return m_sim.WaitForLine([&](const ovsim::SEvent& e) { return e.function == function && e.Field(2) == id; });
    }
    // The line of any function with this request ID.
    std::optional<ovsim::SEvent> LineOf(int requestId)
    {
        const std::string id = std::to_string(requestId);
        return m_sim.WaitForLine([&](const ovsim::SEvent& e) { return e.Field(2) == id && e.function != 0; });
    }

    // Each case with a request ID of its own, from firstId + 1 on.
    void Run(const std::vector<SCase>& cases, int firstId)
    {
        int id = firstId;
        for (const SCase& c : cases) {
            SCOPED_TRACE(c.name);
            ++id;
            if (c.function != 0) {
                m_sim.ScriptOnce(c.function, c.reply);
            }
            ASSERT_EQ(c.send(*m_api, id), 0);
            if (c.function != 0) {
                ExpectLine(LineOf(c.function, id), c.line);
            }
            c.check(m_spi.Answers(id));
        }
    }

    // The instrument record that the library holds for `id`.
    CQarelFtdcInstrumentField Instrument(const char* id, int requestId)
    {
        CQarelFtdcQryInstrumentField query{};
        ov::SetText(query.InstrumentID, id);
        EXPECT_EQ(m_api->ReqQryInstrument(&query, requestId), 0);
        const auto calls = m_spi.Answers(requestId);
        EXPECT_EQ(calls.size(), 1u);
        return !calls.empty() && calls[0].hasRecord ? calls[0].As<CQarelFtdcInstrumentField>()
                                                    : CQarelFtdcInstrumentField{};
    }

    // ---- answers by request ID
    //
    // From here on the query functions answer by request ID, so that the
    // library's own queries after the login (request ID 0) never take a
    // test's rows; a request ID without a script gets "Y|0|".
    void AnswerByRequestId()
    {
        for (int function :
             {6013, 6041, 6042, 6043, 6044, 6068, 6072, 6090, 6091, 6108, 6128, 6129, 6130, 6145, 6166, 6257}) {
            m_sim.Handle(function, [this](const ovsim::SEvent& line) { return ReplyTo(line); });
        }
    }

    // The answer of the lines of one request ID.
    void Script(int requestId, ovsim::SReply reply)
    {
        std::lock_guard<std::mutex> lock(m_scriptMutex);
        m_replies[requestId] = std::move(reply);
    }

    // As Script; the gateway then closes the connection in place of
    // answering the `frames`-th line that follows the query's own (its
    // record fetches).
    void ScriptCut(int requestId, ovsim::SReply reply, size_t frames)
    {
        std::lock_guard<std::mutex> lock(m_scriptMutex);
        m_replies[requestId] = std::move(reply);
        m_cuts[requestId] = frames;
    }

    // A fresh request ID for each query of the test.
    int NextId() { return ++m_lastId; }

    // Sends a query (send returns the request's result), then a fence query
    // on the same connection; the callbacks of the query once the fence has
    // been answered. One thread answers the queries, in order, so by then
    // every callback of the query has been made, one too many included.
    std::vector<SCall> Run(int requestId, const std::function<int()>& send)
    {
        EXPECT_EQ(send(), 0) << "request " << requestId << " queued";
        const int fence = NextId();
        CQarelFtdcQryNoticeField notice{};
        ov::SetText(notice.BrokerID, kBroker);
        EXPECT_EQ(m_api->ReqQryNotice(&notice, fence), 0);
        EXPECT_TRUE(m_spi.WaitFor([&] { return m_spi.HasLast(fence); })) << "fence answered";
        return m_spi.CallsOf(requestId);
    }

    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    CQueryRecorder m_spi;
    CQueryRecorder m_otherSpi;
    CQarelFtdcTraderApi* m_api = nullptr;
    CQarelFtdcTraderApi* m_other = nullptr;
    fs::path m_dir;
    char m_front[64] = {};

private:
    std::optional<ovsim::SReply> ReplyTo(const ovsim::SEvent& line)
    {
        std::lock_guard<std::mutex> lock(m_scriptMutex);
        const int id = std::atoi(std::string(line.Field(2)).c_str());
        const auto it = m_replies.find(id);
        if (it == m_replies.end()) {
            return ovsim::SReply{"Y|0|", {}, {}};
        }
        if (const auto cut = m_cuts.find(id); cut != m_cuts.end()) {
            m_sim.CutAtFrame(cut->second);
        }
        return it->second;
    }

    std::string m_tradingDay;
    int m_resume;
    std::mutex m_scriptMutex;
    std::map<int, ovsim::SReply> m_replies;
    std::map<int, size_t> m_cuts;
    int m_lastId = 100;
};

}  // namespace ovtest
