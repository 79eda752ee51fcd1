// What the worker-thread tests share: a registry of instances that each own
// a real data manager, callback objects that record every answer they are
// given, a capture of the call log, and waits on conditions with a generous
// limit.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "OVTradeAPI.h"
#include "datamgr/data_mgr.h"
#include "foundation/gbk.h"
#include "foundation/slist.h"
#include "foundation/text_util.h"
#include "protocol/call_log.h"
#include "trading/recorders.h"
#include "workers/instance_host.h"

namespace ov::test {

using namespace OrvantisAPI;
using namespace std::chrono_literals;

inline constexpr auto kGenerous = 10s;

template <typename F>
bool Eventually(F condition, std::chrono::milliseconds limit = kGenerous)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Field i of a '|' line, as the row reader reads it (" " when empty).
inline std::string FieldOf(const std::string& line, int i)
{
    CSList f;
    f.Parse(line.c_str(), '|');
    return f.GetAt(i);
}
// The fields of a line exactly as written ("" for an empty field).
inline std::vector<std::string> RawFields(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '|') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// "A|M|<id>|Y" then fields 4..last, field i holding "a<i>" unless given in
// `set`: a value read from the wrong field shows which one it was.
inline std::string AnswerLine(int id, const std::map<int, std::string>& set = {}, int last = 60)
{
    std::string line = "A|M|" + std::to_string(id) + "|Y";
    for (int i = 4; i <= last; ++i) {
        const auto it = set.find(i);
        line += "|" + (it != set.end() ? it->second : "a" + std::to_string(i));
    }
    return line;
}

// A record line (data from field 3) with "r<i>" in field i unless set.
inline std::string RecordLine(const std::map<int, std::string>& set = {}, int last = 60)
{
    std::string line = "A|M|";
    for (int i = 3; i <= last; ++i) {
        const auto it = set.find(i);
        line += "|" + (it != set.end() ? it->second : "r" + std::to_string(i));
    }
    return line;
}

// The answers the worker threads give, as the application saw them: the
// shared recorders of each callback interface write into one log.
using ovtest::SCall;
using CTraderAnswers = ovtest::CTraderRecorder;
using CCndAnswers = ovtest::CCndRecorder;
using COptionAnswers = ovtest::COptionRecorder;
using CXtrAnswers = ovtest::CXtrRecorder;

// The log of every callback the recorders heard, read whole: a call
// without an error record reads as error 0.
class CCallRecorder : public ovtest::CCallLog {
public:
    // The calls so far, once there are at least n (fewer after the limit).
    std::vector<SCall> Wait(size_t n)
    {
        std::vector<SCall> out;
        WaitFor(
            [&] {
                out = CCallLog::Calls();
                return out.size() >= n;
            },
            kGenerous);
        return out;
    }
    // A copy of every call so far.
    std::vector<SCall> Calls()
    {
        return Read([&] { return CCallLog::Calls(); });
    }
};

// One interface instance: its block, callbacks and a real data manager.
class CTestInstance final : public IInstanceHost {
public:
    CTestInstance(int instanceNo, int connIndex, CTraderQueues& queues)
    {
        m_info.InstanceNo = instanceNo;
        m_info.ConnIndex = connIndex;
        m_info.State = State::LoggedIn;
        SDataMgrContext context;
        context.info = &m_info;
        context.callbacks = &m_callbacks;
        context.queues = &queues;
        context.flowPath = ::testing::TempDir();
        m_dataMgr = std::make_unique<CTraderDataMgr>(context);
    }

    SApiInstanceInfo& Info() override { return m_info; }
    SInstanceCallbacks& Callbacks() override { return m_callbacks; }
    CTraderDataMgr& DataMgr() override { return *m_dataMgr; }

    // A login of broker 9999, user u1, password secret, and a trading day.
    void LogIn(const char* user = "u1")
    {
        SLoginInfo login{};
        SetText(login.BrokerID, "9999");
        SetText(login.ProductInfo, "other#OVF");
        SetText(login.UserID, user);
        SetText(login.Password, "secret");
        m_dataMgr->SetLoginInfo(login);
        STradingTimes times{};
        SetText(times.TradingDay, "20240612");
        SetText(times.LoginTime, "09:00:01");
        SetText(times.ShfeTime, "09:00:02");
        SetText(times.DceTime, "09:00:03");
        SetText(times.CzceTime, "09:00:04");
        SetText(times.CffexTime, "09:00:05");
        SetText(times.IneTime, "09:00:06");
        m_dataMgr->SetTradingTimes(times);
    }

    // An exchange of the exchange table: the gateway's code and number.
    void AddExchange(const char* exchangeId, const char* code, const char* number)
    {
        SOVFExchangeInfoField e{};
        SetText(e.Exchange.ExchangeID, exchangeId);
        SetText(e.ExchangeCode, code);
        SetText(e.ExchangeNo, number);
        m_dataMgr->ExchangeTable().Add(e);
    }

private:
    SApiInstanceInfo m_info{};
    SInstanceCallbacks m_callbacks;
    std::unique_ptr<CTraderDataMgr> m_dataMgr;
};

// The registry as the workers see it. The query gate is a function that
// each test may set; by default it lets every query through.
class CTestRegistry final : public IInstanceRegistry {
public:
    std::shared_ptr<CTestInstance> Add(int instanceNo, int connIndex)
    {
        auto instance = std::make_shared<CTestInstance>(instanceNo, connIndex, m_queues);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_instances[instanceNo] = instance;
        return instance;
    }
    void Remove(int instanceNo)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_instances.erase(instanceNo);
    }

    InstanceRef FindByInstance(int instanceNo) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_instances.find(instanceNo);
        return it != m_instances.end() ? it->second : nullptr;
    }
    InstanceRef FindByConnIndex(int connection) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& [no, instance] : m_instances) {
            if (instance->Info().ConnIndex == connection) {
                return instance;
            }
        }
        return nullptr;
    }
    CTraderQueues& Queues() override { return m_queues; }
    int CheckQueryConnection(SOVFMsgField& msg) override { return gate ? gate(msg) : 0; }

    std::function<int(SOVFMsgField&)> gate;

    // The next message of a queue that no thread under test pops.
    std::optional<SOVFMsgField> Pop(int queue, std::chrono::milliseconds wait = kGenerous)
    {
        SOVFMsgField msg{};
        if (!m_queues.Get(queue)->Pop(&msg, static_cast<int>(wait.count()))) {
            return std::nullopt;
        }
        return msg;
    }

private:
    std::mutex m_mutex;
    std::map<int, std::shared_ptr<CTestInstance>> m_instances;
    CTraderQueues m_queues;
};

// The call log's lines while an object lives.
class CLogCapture {
public:
    CLogCapture()
    {
        {
            std::lock_guard<std::mutex> lock(Mutex());
            Lines().clear();
        }
        CTraderLog::SetSink(&Sink);
    }
    ~CLogCapture() { CTraderLog::SetSink(nullptr); }

    // The lines that begin with `head`.
    static std::vector<std::string> Starting(const std::string& head)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        std::vector<std::string> out;
        for (const auto& line : Lines()) {
            if (line.rfind(head, 0) == 0) {
                out.push_back(line);
            }
        }
        return out;
    }

private:
    static void Sink(int /*level*/, const char* line)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().emplace_back(line);
    }
    static std::mutex& Mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
};

// A message of an instance, with a request record copied into it.
template <class Record>
SOVFMsgField Message(int instanceNo, int func, int requestId, const Record& request, const std::string& text = "")
{
    SOVFMsgField msg{};
    msg.InstanceNo = instanceNo;
    msg.FuncNo = func;
    msg.RequestID = requestId;
    static_assert(sizeof(Record) <= sizeof(msg.ReqData));
    std::memcpy(msg.ReqData, &request, sizeof(Record));
    SetText(msg.Text, text);
    SetText(msg.RspInfo.ErrorMsg, OV_GBK("正确"));
    return msg;
}

inline void SetError(SOVFMsgField& msg, int code, const char* text)
{
    msg.RspInfo = {};
    msg.RspInfo.ErrorID = code;
    SetText(msg.RspInfo.ErrorMsg, text);
}

}  // namespace ov::test
