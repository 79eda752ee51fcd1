// A world for the extension interfaces, through the public interface: the
// simulated exchange on loopback, one trader instance logged in with the
// conditional-order and option extensions loaded, recorders that keep every
// callback with a copy of its record, and the call-log lines.
//
// A request case reads as: script the gateway's answer, send, look at the
// line that reached the gateway field by field, and look at the callback.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "OVTradeAPI.h"
#include "platform/module.h"
#include "protocol/call_log.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "trading/flow_dir.h"
#include "trading/recorders.h"
#include "trading/road_support.h"
#include "trading/settings_file.h"

namespace extworld {

using namespace OrvantisAPI;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// ------------------------------------------------------------ answer values

// Every field of a scripted answer holds a value of its own: field k holds
// V(k), which reads as the text V(k), the integer I(k) and the decimal D(k),
// unless a case sets another value for a code or a look-up.
inline std::string V(int k)
{
    return std::to_string(k * 100 + 7) + ".25";
}
inline int I(int k)
{
    return k * 100 + 7;
}
inline double D(int k)
{
    return k * 100 + 7.25;
}

using Set = std::map<int, std::string>;

// Fields first..last joined, each ending with '|'.
inline std::string Fields(int first, int last, const Set& set = {})
{
    std::string text;
    for (int k = first; k <= last; ++k) {
        const auto it = set.find(k);
        text += it != set.end() ? it->second : V(k);
        text += '|';
    }
    return text;
}
// A record line of a rows answer: its values from field 3 on.
inline std::string Row(int last, const Set& set = {})
{
    return Fields(3, last, set);
}
// A single or trade answer: "Y" in field 3, its values from field 4 on.
inline std::string Single(int last, const Set& set = {})
{
    return "Y|" + Fields(4, last, set);
}

// ------------------------------------------------------------- callbacks

// Every callback of the instance and of its extensions goes into one call
// log: answers under their request ID, pushes under -1 with the last flag.
using ovtest::CCallLog;
using ovtest::CCndRecorder;
using ovtest::COptionRecorder;
using ovtest::CTraderRecorder;
using ovtest::SCall;

// ------------------------------------------------------------- call log

// The call-log lines of the test, from every thread.
class CLogLines {
public:
    static CLogLines& Get()
    {
        static CLogLines lines;
        return lines;
    }
    static void Sink(int /*level*/, const char* line)
    {
        CLogLines& self = Get();
        std::lock_guard<std::mutex> lock(self.m_mutex);
        self.m_lines.emplace_back(line);
        self.m_changed.notify_all();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }
    // The lines so far that begin with `head`.
    std::vector<std::string> Starting(const std::string& head)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return Of(head);
    }
    // The same, once there are `count` of them (a callback's line follows
    // the callback) or the limit is up.
    std::vector<std::string> Wait(const std::string& head, size_t count, std::chrono::milliseconds limit = 20s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, limit, [&] { return Of(head).size() >= count; });
        return Of(head);
    }

private:
    std::vector<std::string> Of(const std::string& head) const
    {
        std::vector<std::string> out;
        for (const auto& l : m_lines) {
            if (l.rfind(head, 0) == 0) {
                out.push_back(l);
            }
        }
        return out;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

// ------------------------------------------------------------- the world

// What a case expects of the line that reached the gateway: fields from 4
// on ("" for an empty field; every later field is empty).
using Fields4 = std::vector<std::string>;

// One request and its answer: what is sent, what the gateway must see, what
// it answers, and what the application must be told.
struct SCase {
    const char* name;
    int requestId;
    std::function<int()> send;
    int function;  // field 3 of the line
    bool trade;    // on the trade connection, else on the query connection
    Fields4 fields;
    ovsim::SReply reply;
    const char* callback;
    std::function<void(const SCall&)> check;
};

class ExtWorld : public ::testing::Test {
protected:
    static constexpr const char* kBroker = "9999";
    static constexpr const char* kUser = "10001";
    static constexpr const char* kPassword = "123456";
    static constexpr const char* kProduct = "other#demo";
    static constexpr int kLoginId = 1;

    static void SetUpTestSuite() { ovtest::WriteSettingsFile(); }

    // The front's parameters, for a test that wants another system mode.
    void SetFrontParameters(const std::string& parameters)
    {
        m_sim.Answer(9901, "Y|1||||SIMFRONT|" + parameters + "|");
    }

    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("ov_ext_world_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim);
        CLogLines::Get().Clear();
        ov::CTraderLog::SetSink(&CLogLines::Sink);
    }

    void TearDown() override
    {
        for (CQarelFtdcTraderApi* api : m_apis) {
            api->Release();
        }
        m_apis.clear();
        ov::CTraderLog::SetSink(nullptr);
        m_sim.Stop();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    // Starts the gateway, logs the user in and loads both extensions.
    void LogIn(bool loadExtensions = true)
    {
        ASSERT_TRUE(m_sim.Start());
        std::snprintf(m_front, sizeof m_front, "tcp://127.0.0.1:%u", m_sim.Port());
        m_api = Start(m_trader, kUser);
        ASSERT_NE(m_api, nullptr);
        const auto login = m_sim.WaitForLine(
            [](const ovsim::SEvent& e) { return e.function == 6011 && e.Field(2) == std::to_string(kLoginId); });
        ASSERT_TRUE(login.has_value());
        m_tradeConnection = login->connection;
        // The queries that follow a login have been answered once the last
        // of them, the combined positions, reaches the gateway: what a test
        // scripts from now on is for its own requests.
        ASSERT_TRUE(m_sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 6036; }).has_value());
        if (loadExtensions) {
            m_cndApi = static_cast<COVCndApi*>(m_api->LoadExtApi(&m_cndSpi, 0));
            m_optionApi = static_cast<COVOptionApi*>(m_api->LoadExtApi(&m_optionSpi, 1));
            ASSERT_NE(m_cndApi, nullptr);
            ASSERT_NE(m_optionApi, nullptr);
        }
    }

    // A logged-in instance of `user`, released by TearDown.
    CQarelFtdcTraderApi* Start(CTraderRecorder& spi, const char* user)
    {
        const int logins = m_calls.Read([&] { return spi.Logins(); });
        CQarelFtdcTraderApi* api = ovroad::StartInstance(m_dir.string() + "/", spi, m_calls, m_front, {},
                                                         [&](CQarelFtdcTraderApi* made) { m_apis.push_back(made); });
        if (api == nullptr) {
            return nullptr;
        }
        CQarelFtdcReqUserLoginField req{};
        std::strcpy(req.BrokerID, kBroker);
        std::strcpy(req.UserID, user);
        std::strcpy(req.Password, kPassword);
        std::strcpy(req.ClientProductInfo, "demo");
        EXPECT_EQ(api->ReqUserLogin(&req, kLoginId), 0);
        EXPECT_TRUE(m_calls.WaitFor([&] { return spi.Logins() > logins; })) << "login answered";
        const SCall answer = LastLogin(spi);
        EXPECT_TRUE(answer.hasInfo) << "login answered with its error record";
        EXPECT_EQ(answer.errorId, 0) << answer.errorMsg;
        return api;
    }

    // The last login answer that `spi` was given.
    SCall LastLogin(const CTraderRecorder& spi)
    {
        return m_calls.Read([&] { return spi.LastLogin(); });
    }

    // The order key that an exercise of reference `ref` sends.
    std::string OrderKey(const char* ref)
    {
        const auto login = LastLogin(m_trader).As<CQarelFtdcRspUserLoginField>();
        return std::to_string(login.FrontID) + "#" + std::to_string(login.SessionID) + "#" + ref;
    }

    // The request line with this ID and function, once it reached the gateway.
    std::optional<ovsim::SEvent> LineOf(int requestId, int function)
    {
        return m_sim.WaitForLine(
            [=](const ovsim::SEvent& e) { return e.function == function && e.Field(2) == std::to_string(requestId); });
    }

    // Checks a received line: its request ID, function, connection (the
    // trade connection or another) and fields from 4 on.
    void ExpectLine(const ovsim::SEvent& line, int requestId, int function, bool onTradeConnection,
                    const Fields4& fields)
    {
        EXPECT_EQ(line.Field(2), std::to_string(requestId));
        EXPECT_EQ(line.function, function);
        EXPECT_EQ(line.connection == m_tradeConnection, onTradeConnection) << line.text;
        const size_t end = std::max(line.fields.size(), fields.size() + 4);
        for (size_t i = 4; i < end; ++i) {
            const std::string expected = i - 4 < fields.size() ? fields[i - 4] : "";
            EXPECT_EQ(line.Field(i), expected) << "field " << i << " of " << line.text;
        }
    }

    // Scripts the case's answer, sends it and checks its line and its one
    // callback: no error, a record, the last flag.
    void Run(const SCase& c)
    {
        SCOPED_TRACE(c.name);
        m_sim.ScriptOnce(c.function, c.reply);
        ASSERT_EQ(c.send(), 0);
        const auto line = LineOf(c.requestId, c.function);
        ASSERT_TRUE(line.has_value());
        ExpectLine(*line, c.requestId, c.function, c.trade, c.fields);
        const auto calls = m_calls.Wait(c.requestId, 1);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, c.callback);
        EXPECT_EQ(calls[0].errorId, 0);
        EXPECT_TRUE(calls[0].last);
        ASSERT_TRUE(calls[0].hasRecord);
        if (c.check) {
            c.check(calls[0]);
        }
    }

    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    fs::path m_dir;
    char m_front[64] = {};
    CCallLog m_calls;
    CTraderRecorder m_trader{m_calls};
    CCndRecorder m_cndSpi{m_calls};
    COptionRecorder m_optionSpi{m_calls};
    std::vector<CQarelFtdcTraderApi*> m_apis;
    CQarelFtdcTraderApi* m_api = nullptr;
    COVCndApi* m_cndApi = nullptr;
    COVOptionApi* m_optionApi = nullptr;
    int m_tradeConnection = -1;
};

}  // namespace extworld
