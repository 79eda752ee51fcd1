// What the query tests through the public interface share: a logged-in
// trader instance against the simulated exchange on loopback, a callback
// object that records every query answer it is given, answer rows whose
// every field holds a value of its own, and a comparison of whole records,
// member by member, so that a value read from the wrong field or a member
// that should have stayed zero shows by its name's position.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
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

namespace ovtest {

using namespace OrvantisAPI;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

inline constexpr auto kGenerous = 20s;

// One answer callback as the application saw it.
struct SCall {
    std::string name;
    bool hasRecord = false;
    std::vector<char> record;
    int errorId = 0;
    int requestId = 0;
    bool last = false;

    template <class T>
    T As() const
    {
        T r{};
        EXPECT_EQ(record.size(), sizeof(T)) << name;
        std::memcpy(&r, record.data(), std::min(record.size(), sizeof(T)));
        return r;
    }
};

class CQueryRecorder final : public CQarelFtdcTraderSpi {
public:
    void OnFrontConnected() override { Bump(m_connected); }
    void OnRspUserLogin(CQarelFtdcRspUserLoginField*, CQarelFtdcRspInfoField* info, int, bool) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_loginError = info != nullptr ? info->ErrorID : -999;
        ++m_logins;
        m_changed.notify_all();
    }

    void OnRspQryInvestorPosition(CQarelFtdcInvestorPositionField* p, CQarelFtdcRspInfoField* i, int id,
                                  bool last) override
    {
        Add("OnRspQryInvestorPosition", p, i, id, last);
    }
    void OnRspQryTradingAccount(CQarelFtdcTradingAccountField* p, CQarelFtdcRspInfoField* i, int id, bool last) override
    {
        Add("OnRspQryTradingAccount", p, i, id, last);
    }
    void OnRspQryInvestor(CQarelFtdcInvestorField* p, CQarelFtdcRspInfoField* i, int id, bool last) override
    {
        Add("OnRspQryInvestor", p, i, id, last);
    }
    void OnRspQryTradingCode(CQarelFtdcTradingCodeField* p, CQarelFtdcRspInfoField* i, int id, bool last) override
    {
        Add("OnRspQryTradingCode", p, i, id, last);
    }
    void OnRspQryExchange(CQarelFtdcExchangeField* p, CQarelFtdcRspInfoField* i, int id, bool last) override
    {
        Add("OnRspQryExchange", p, i, id, last);
    }
    void OnRspQryProduct(CQarelFtdcProductField* p, CQarelFtdcRspInfoField* i, int id, bool last) override
    {
        Add("OnRspQryProduct", p, i, id, last);
    }
    void OnRspQryInstrument(CQarelFtdcInstrumentField* p, CQarelFtdcRspInfoField* i, int id, bool last) override
    {
        Add("OnRspQryInstrument", p, i, id, last);
    }
    void OnRspQryDepthMarketData(CQarelFtdcDepthMarketDataField* p, CQarelFtdcRspInfoField* i, int id,
                                 bool last) override
    {
        Add("OnRspQryDepthMarketData", p, i, id, last);
    }
    void OnRspQryInvestorPositionDetail(CQarelFtdcInvestorPositionDetailField* p, CQarelFtdcRspInfoField* i, int id,
                                        bool last) override
    {
        Add("OnRspQryInvestorPositionDetail", p, i, id, last);
    }
    void OnRspQrySettlementInfoConfirm(CQarelFtdcSettlementInfoConfirmField* p, CQarelFtdcRspInfoField* i, int id,
                                       bool last) override
    {
        Add("OnRspQrySettlementInfoConfirm", p, i, id, last);
    }
    void OnRspQryInvestorPositionCombineDetail(CQarelFtdcInvestorPositionCombineDetailField* p,
                                               CQarelFtdcRspInfoField* i, int id, bool last) override
    {
        Add("OnRspQryInvestorPositionCombineDetail", p, i, id, last);
    }
    void OnRspQryCFMMCTradingAccountKey(CQarelFtdcCFMMCTradingAccountKeyField* p, CQarelFtdcRspInfoField* i, int id,
                                        bool last) override
    {
        Add("OnRspQryCFMMCTradingAccountKey", p, i, id, last);
    }
    void OnRspQryEWarrantOffset(CQarelFtdcEWarrantOffsetField* p, CQarelFtdcRspInfoField* i, int id, bool last) override
    {
        Add("OnRspQryEWarrantOffset", p, i, id, last);
    }
    void OnRspQryBrokerTradingParams(CQarelFtdcBrokerTradingParamsField* p, CQarelFtdcRspInfoField* i, int id,
                                     bool last) override
    {
        Add("OnRspQryBrokerTradingParams", p, i, id, last);
    }
    void OnRspQryBrokerTradingAlgos(CQarelFtdcBrokerTradingAlgosField* p, CQarelFtdcRspInfoField* i, int id,
                                    bool last) override
    {
        Add("OnRspQryBrokerTradingAlgos", p, i, id, last);
    }

    template <typename Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds limit = kGenerous)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return pred(); });
    }

    // The calls of a request ID once one of them carries the last flag (all
    // there are after the limit); a short pause then lets a call that comes
    // wrongly after the last one show.
    std::vector<SCall> Answers(int requestId)
    {
        WaitFor([&] {
            for (const auto& c : m_calls) {
                if (c.requestId == requestId && c.last) {
                    return true;
                }
            }
            return false;
        });
        std::this_thread::sleep_for(20ms);
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<SCall> out;
        for (const auto& c : m_calls) {
            if (c.requestId == requestId) {
                out.push_back(c);
            }
        }
        return out;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_connected = 0;
    int m_logins = 0;
    int m_loginError = -1;

private:
    template <class T>
    void Add(const char* name, const T* record, const CQarelFtdcRspInfoField* info, int id, bool last)
    {
        SCall call;
        call.name = name;
        if (record != nullptr) {
            call.hasRecord = true;
            call.record.assign(reinterpret_cast<const char*>(record), reinterpret_cast<const char*>(record + 1));
        }
        call.errorId = info != nullptr ? info->ErrorID : -999;
        call.requestId = id;
        call.last = last;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
        m_changed.notify_all();
    }
    void Bump(int& counter)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++counter;
        m_changed.notify_all();
    }

    std::vector<SCall> m_calls;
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

class QueryRoad : public ::testing::Test {
protected:
    static constexpr const char* kBroker = "9999";
    static constexpr const char* kUser = "10001";
    static constexpr const char* kPassword = "123456";
    // The login's product text as the transport writes it on the wire.
    static constexpr const char* kProduct = "other#demo";

    static void SetUpTestSuite() { WriteSettingsFile(); }

    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("ov_query_road_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim);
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
        const std::string path = m_dir.string() + "/";
        CQarelFtdcTraderApi* api = CQarelFtdcTraderApi::CreateFtdcTraderApi(path.c_str());
        if (api == nullptr) {
            return nullptr;
        }
        api->RegisterSpi(&spi);
        api->RegisterFront(m_front);
        api->SubscribePrivateTopic(2);
        api->SubscribePublicTopic(2);
        api->Init();
        EXPECT_TRUE(spi.WaitFor([&] { return spi.m_connected > 0; })) << "front connected";
        return api;
    }

    // Sends a login: its error code once answered, -1000 without an answer.
    static int LogIn(CQarelFtdcTraderApi* api, CQueryRecorder& spi, const char* user)
    {
        int before = 0;
        {
            std::lock_guard<std::mutex> lock(spi.m_mutex);
            before = spi.m_logins;
        }
        CQarelFtdcReqUserLoginField req{};
        ov::SetText(req.BrokerID, kBroker);
        ov::SetText(req.UserID, user);
        ov::SetText(req.Password, kPassword);
        if (api->ReqUserLogin(&req, 1) != 0) {
            return -1001;
        }
        if (!spi.WaitFor([&] { return spi.m_logins > before; })) {
            return -1000;
        }
        std::lock_guard<std::mutex> lock(spi.m_mutex);
        return spi.m_loginError;
    }

    // The request line of a function with this request ID, once it arrived.
    std::optional<ovsim::SEvent> LineOf(int function, int requestId)
    {
        const std::string id = std::to_string(requestId);
        return m_sim.WaitForLine([&](const ovsim::SEvent& e) { return e.function == function && e.Field(2) == id; });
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
    [[nodiscard]] std::string Day() const { return m_exchange->TradingDay(); }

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

    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    CQueryRecorder m_spi;
    CQueryRecorder m_otherSpi;
    CQarelFtdcTraderApi* m_api = nullptr;
    CQarelFtdcTraderApi* m_other = nullptr;
    fs::path m_dir;
    char m_front[64] = {};
};

}  // namespace ovtest
