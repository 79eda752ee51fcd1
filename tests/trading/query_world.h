// A logged-in instance against the simulated exchange on loopback, for the
// query tests: each test scripts the answer of its own request ID, sends
// its query through the public interface and reads back the callbacks that
// the query produced and the line that the gateway received.
//
// One instance and one gateway serve a whole suite. Answers are scripted by
// request ID, so that the library's own queries after the login (request ID
// 0) never take a test's rows. Every query is followed by a fence query on
// the same connection; once the fence has been answered, every callback of
// the query before it has been made (one thread answers the queries, in
// order), so a test also sees a callback that comes too many.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "OVTradeAPI.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "tests/trading/settings_file.h"
#include "trading/flow_dir.h"

namespace querytest {

using namespace OrvantisAPI;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

inline constexpr const char* kBroker = "9999";
inline constexpr const char* kUser = "10001";
inline constexpr const char* kTradingDay = "20260105";

// One answer callback as the application saw it.
struct SCall {
    std::string callback;
    int requestId = 0;
    bool last = false;
    int errorId = 0;
    std::string errorMsg;
    bool hasRecord = false;
    std::string bytes;  // the record, when there was one

    template <class Record>
    [[nodiscard]] Record As() const
    {
        Record r{};
        EXPECT_EQ(bytes.size(), sizeof(Record)) << callback;
        std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof(Record)));
        return r;
    }
};

class CQueryRecorder final : public CQarelFtdcTraderSpi {
public:
    void OnFrontConnected() override
    {
        Note([&] { ++connected; });
    }
    void OnRspUserLogin(CQarelFtdcRspUserLoginField*, CQarelFtdcRspInfoField* info, int, bool) override
    {
        Note([&] {
            loginError = info != nullptr ? info->ErrorID : -999;
            ++logins;
        });
    }

    void OnRtnOrder(CQarelFtdcOrderField*) override
    {
        Note([&] { ++orderReports; });
    }

    void OnRspQryOrder(CQarelFtdcOrderField* p, CQarelFtdcRspInfoField* i, int id, bool last) override
    {
        Keep(__func__, p, i, id, last);
    }
    void OnRspQryTrade(CQarelFtdcTradeField* p, CQarelFtdcRspInfoField* i, int id, bool last) override
    {
        Keep(__func__, p, i, id, last);
    }
    void OnRspQryInstrumentMarginRate(CQarelFtdcInstrumentMarginRateField* p, CQarelFtdcRspInfoField* i, int id,
                                      bool last) override
    {
        Keep(__func__, p, i, id, last);
    }
    void OnRspQryInstrumentCommissionRate(CQarelFtdcInstrumentCommissionRateField* p, CQarelFtdcRspInfoField* i, int id,
                                          bool last) override
    {
        Keep(__func__, p, i, id, last);
    }
    void OnRspQryExchangeMarginRate(CQarelFtdcExchangeMarginRateField* p, CQarelFtdcRspInfoField* i, int id,
                                    bool last) override
    {
        Keep(__func__, p, i, id, last);
    }
    void OnRspQryOptionInstrCommRate(CQarelFtdcOptionInstrCommRateField* p, CQarelFtdcRspInfoField* i, int id,
                                     bool last) override
    {
        Keep(__func__, p, i, id, last);
    }
    void OnRspQueryMaxOrderVolume(CQarelFtdcQueryMaxOrderVolumeField* p, CQarelFtdcRspInfoField* i, int id,
                                  bool last) override
    {
        Keep(__func__, p, i, id, last);
    }
    void OnRspQryExecOrder(CQarelFtdcExecOrderField* p, CQarelFtdcRspInfoField* i, int id, bool last) override
    {
        Keep(__func__, p, i, id, last);
    }
    void OnRspQryQuote(CQarelFtdcQuoteField* p, CQarelFtdcRspInfoField* i, int id, bool last) override
    {
        Keep(__func__, p, i, id, last);
    }
    void OnRspQryTransferSerial(CQarelFtdcTransferSerialField* p, CQarelFtdcRspInfoField* i, int id, bool last) override
    {
        Keep(__func__, p, i, id, last);
    }
    void OnRspQryAccountregister(CQarelFtdcAccountregisterField* p, CQarelFtdcRspInfoField* i, int id,
                                 bool last) override
    {
        Keep(__func__, p, i, id, last);
    }
    void OnRspQryContractBank(CQarelFtdcContractBankField* p, CQarelFtdcRspInfoField* i, int id, bool last) override
    {
        Keep(__func__, p, i, id, last);
    }
    void OnRspQueryBankAccountMoneyByFuture(CQarelFtdcReqQueryAccountField* p, CQarelFtdcRspInfoField* i, int id,
                                            bool last) override
    {
        Keep(__func__, p, i, id, last);
    }
    void OnRspQrySettlementInfo(CQarelFtdcSettlementInfoField* p, CQarelFtdcRspInfoField* i, int id, bool last) override
    {
        Keep(__func__, p, i, id, last);
    }
    void OnRspQryTradingNotice(CQarelFtdcTradingNoticeField* p, CQarelFtdcRspInfoField* i, int id, bool last) override
    {
        Keep(__func__, p, i, id, last);
    }
    void OnRspQryNotice(CQarelFtdcNoticeField* p, CQarelFtdcRspInfoField* i, int id, bool last) override
    {
        Keep(__func__, p, i, id, last);
    }

    template <typename Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds limit = 30s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return pred(); });
    }

    // The callbacks of one request ID, in the order they came.
    std::vector<SCall> CallsOf(int requestId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<SCall> out;
        for (const auto& c : m_calls) {
            if (c.requestId == requestId) {
                out.push_back(c);
            }
        }
        return out;
    }
    bool HasLast(int requestId)
    {
        for (const auto& c : m_calls) {
            if (c.requestId == requestId && c.last) {
                return true;
            }
        }
        return false;
    }

    int connected = 0;
    int logins = 0;
    int orderReports = 0;
    int loginError = -1;

private:
    template <class F>
    void Note(F&& f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        f();
        m_changed.notify_all();
    }
    template <class Record>
    void Keep(const char* name, Record* p, CQarelFtdcRspInfoField* info, int id, bool last)
    {
        SCall c;
        c.callback = name;
        c.requestId = id;
        c.last = last;
        c.errorId = info != nullptr ? info->ErrorID : -999;
        c.errorMsg = info != nullptr ? info->ErrorMsg : "";
        c.hasRecord = p != nullptr;
        if (p != nullptr) {
            c.bytes.assign(reinterpret_cast<const char*>(p), sizeof(Record));
        }
        Note([&] { m_calls.push_back(std::move(c)); });
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<SCall> m_calls;
};

// The fields of an answer row from field 3 up to field `last`: field k
// holds the text of k unless `set` gives it another, so that a value read
// from the wrong field shows as the neighbour's number.
inline std::string Row(int last, const std::map<int, std::string>& set = {})
{
    std::string row;
    for (int k = 3; k <= last; ++k) {
        const auto it = set.find(k);
        row += it != set.end() ? it->second : std::to_string(k);
        row += '|';
    }
    return row;
}

class QueryWorld : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        ovtest::WriteSettingsFile();
        w = new SWorld();
        w->dir = fs::path(::testing::TempDir()) / ("ov_query_world_" + std::to_string(::getpid()));
        fs::remove_all(w->dir);
        fs::create_directories(w->dir);
        ovsim::SSimExchangeSettings settings;
        settings.tradingDay = kTradingDay;
        w->exchange = std::make_unique<ovsim::CSimExchange>(w->sim, settings);
        ASSERT_TRUE(w->sim.Start());
        std::snprintf(w->front, sizeof w->front, "tcp://127.0.0.1:%u", w->sim.Port());
        const std::string path = w->dir.string() + "/";
        w->api = CQarelFtdcTraderApi::CreateFtdcTraderApi(path.c_str());
        ASSERT_NE(w->api, nullptr);
        w->api->RegisterSpi(&w->spi);
        w->api->RegisterFront(w->front);
        w->api->SubscribePrivateTopic(0);
        w->api->SubscribePublicTopic(0);
        w->api->Init();
        ASSERT_TRUE(w->spi.WaitFor([] { return w->spi.connected > 0; })) << "front connected";
        CQarelFtdcReqUserLoginField login{};
        std::strcpy(login.BrokerID, kBroker);
        std::strcpy(login.UserID, kUser);
        std::strcpy(login.Password, "123456");
        ASSERT_EQ(w->api->ReqUserLogin(&login, 1), 0);
        ASSERT_TRUE(w->spi.WaitFor([] { return w->spi.logins > 0; })) << "login answered";
        ASSERT_EQ(w->spi.loginError, 0);
        // From here on the functions of the tests answer by request ID.
        for (int function :
             {6013, 6041, 6042, 6043, 6044, 6068, 6072, 6090, 6091, 6108, 6128, 6129, 6130, 6145, 6166, 6257}) {
            w->sim.Handle(function, [](const ovsim::SEvent& line) { return w->ReplyTo(line); });
        }
    }

    static void TearDownTestSuite()
    {
        if (w == nullptr) {
            return;
        }
        if (w->api != nullptr) {
            w->api->Release();
        }
        w->sim.Stop();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(w->dir));
        delete w;
        w = nullptr;
    }

    void SetUp() override { ASSERT_NE(w, nullptr); }

    static CQarelFtdcTraderApi& Api() { return *w->api; }
    static CQueryRecorder& Spi() { return w->spi; }
    static std::string FlowPath() { return w->dir.string() + "/"; }
    static std::string Front() { return w->front; }
    static ovsim::CSimExchange& Exchange() { return *w->exchange; }

    // The answer of the lines of one request ID.
    static void Script(int requestId, ovsim::SReply reply)
    {
        std::lock_guard<std::mutex> lock(w->mutex);
        w->replies[requestId] = std::move(reply);
    }

    // As Script; the gateway then closes the connection in place of
    // answering the `frames`-th line that follows the query's own (its
    // record fetches).
    static void ScriptCut(int requestId, ovsim::SReply reply, size_t frames)
    {
        std::lock_guard<std::mutex> lock(w->mutex);
        w->replies[requestId] = std::move(reply);
        w->cuts[requestId] = frames;
    }

    // A fresh request ID for each query of the suite.
    static int NextId() { return ++w->lastId; }

    // Sends a query (send returns the request's result), then the fence;
    // the callbacks of the query once the fence has been answered.
    static std::vector<SCall> Run(int requestId, const std::function<int()>& send)
    {
        EXPECT_EQ(send(), 0) << "request " << requestId << " queued";
        const int fence = NextId();
        CQarelFtdcQryNoticeField notice{};
        std::strcpy(notice.BrokerID, kBroker);
        EXPECT_EQ(w->api->ReqQryNotice(&notice, fence), 0);
        EXPECT_TRUE(w->spi.WaitFor([&] { return w->spi.HasLast(fence); })) << "fence answered";
        return w->spi.CallsOf(requestId);
    }

    // The line that the gateway received for a request ID.
    static std::optional<ovsim::SEvent> LineOf(int requestId)
    {
        const std::string id = std::to_string(requestId);
        return w->sim.WaitForLine([&](const ovsim::SEvent& e) { return e.Field(2) == id && e.function != 0; });
    }

private:
    struct SWorld {
        ovsim::CSimGateway sim;
        std::unique_ptr<ovsim::CSimExchange> exchange;
        CQueryRecorder spi;
        CQarelFtdcTraderApi* api = nullptr;
        fs::path dir;
        char front[64] = {};
        std::mutex mutex;
        std::map<int, ovsim::SReply> replies;
        std::map<int, size_t> cuts;
        int lastId = 100;

        std::optional<ovsim::SReply> ReplyTo(const ovsim::SEvent& line)
        {
            std::lock_guard<std::mutex> lock(mutex);
            const int id = std::atoi(std::string(line.Field(2)).c_str());
            const auto it = replies.find(id);
            if (it == replies.end()) {
                return ovsim::SReply{"Y|0|", {}, {}};
            }
            if (const auto cut = cuts.find(id); cut != cuts.end()) {
                sim.CutAtFrame(cut->second);
            }
            return it->second;
        }
    };
    static inline SWorld* w = nullptr;
};

// The fields of a received line from field 3 on, each compared with the
// pattern's field ("*" takes anything); fields past the pattern are empty.
inline void ExpectLine(int requestId, const std::string& pattern)
{
    const auto line = QueryWorld::LineOf(requestId);
    ASSERT_TRUE(line.has_value()) << "request " << requestId << " reached the gateway";
    std::vector<std::string> want;
    size_t from = 0;
    for (size_t bar; (bar = pattern.find('|', from)) != std::string::npos; from = bar + 1) {
        want.push_back(pattern.substr(from, bar - from));
    }
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] != "*") {
            EXPECT_EQ(line->Field(i + 3), want[i]) << "field " << i + 3 << " of " << line->text;
        }
    }
    for (size_t i = want.size() + 3; i < line->fields.size(); ++i) {
        EXPECT_EQ(line->Field(i), "") << "field " << i << " of " << line->text;
    }
}

}  // namespace querytest
