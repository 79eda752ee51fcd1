// One recorder per callback interface, for the tests that drive the public
// interface: each overrides every callback of its interface and keeps it,
// with a copy of its record, its error, its request ID and its last flag, in
// a call log that several recorders may share, so that the order in which
// an instance told its callbacks shows across interfaces. The log keeps its
// calls under one lock with one condition, and every wait has a limit.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "OVTradeAPI.h"

namespace ovtest {

using namespace OrvantisAPI;
using namespace std::chrono_literals;

// One callback as the application saw it.
struct SCall {
    std::string name;
    int requestId = 0;
    bool last = false;
    bool hasInfo = false;  // whether an error record came with it
    int errorId = 0;
    std::string errorMsg;
    bool hasRecord = false;
    std::string record;          // the record's bytes, when there was one
    int reason = 0;              // of OnFrontDisconnected
    const void* from = nullptr;  // the recorder that heard it

    template <class T>
    [[nodiscard]] T As() const
    {
        T r{};
        EXPECT_EQ(record.size(), sizeof(T)) << name;
        std::memcpy(&r, record.data(), std::min(record.size(), sizeof(T)));
        return r;
    }
};

// The calls that one or more recorders heard, in order.
class CCallLog {
public:
    // How a call without its own values reads: the error number of a call
    // that came without an error record, and the request ID and last flag
    // of a push (a callback that answers no request).
    struct SReading {
        int noInfoError = 0;
        int pushRequestId = -1;
        bool pushLast = true;
    };

    CCallLog() = default;
    explicit CCallLog(SReading reading) : m_reading(reading) {}
    CCallLog(const CCallLog&) = delete;
    CCallLog& operator=(const CCallLog&) = delete;

    // Called on the library's thread with each call before it is kept, so
    // that a test can act inside a callback (send a request, hold the
    // thread) and a waiter sees the call only once that is done.
    std::function<void(const SCall&)> onCall;
    // Called under the log's lock as each call is kept, before waiters are
    // woken: for a recorder that keeps views of its own beside the log.
    std::function<void(const SCall&)> onKept;
    // Called on the library's thread once the call is kept and the waiters
    // are woken, outside the log's lock, before the callback returns: for a
    // recorder that acts after its callback was seen (hold the thread,
    // release the instance) and then notes that the callback is over.
    std::function<void(const SCall&)> onDone;

    template <class Record>
    void Answer(const void* from, const char* name, const Record* p, const CQarelFtdcRspInfoField* info, int requestId,
                bool last)
    {
        SCall c;
        c.from = from;
        c.name = name;
        c.requestId = requestId;
        c.last = last;
        c.hasInfo = info != nullptr;
        c.errorId = info != nullptr ? info->ErrorID : m_reading.noInfoError;
        c.errorMsg = info != nullptr ? info->ErrorMsg : "";
        c.hasRecord = p != nullptr;
        if (p != nullptr) {
            c.record.assign(reinterpret_cast<const char*>(p), sizeof(Record));
        }
        Add(std::move(c));
    }
    template <class Record>
    void Push(const void* from, const char* name, const Record* p)
    {
        Answer(from, name, p, nullptr, m_reading.pushRequestId, m_reading.pushLast);
    }
    // A call that carries no record of its own: an error alone, or the
    // news of a connection (request ID 0, whatever the reading).
    void Bare(const void* from, const char* name, const CQarelFtdcRspInfoField* info, int requestId, bool last,
              int reason = 0)
    {
        SCall c;
        c.from = from;
        c.name = name;
        c.requestId = requestId;
        c.last = last;
        c.hasInfo = info != nullptr;
        c.errorId = info != nullptr ? info->ErrorID : m_reading.noInfoError;
        c.errorMsg = info != nullptr ? info->ErrorMsg : "";
        c.reason = reason;
        Add(std::move(c));
    }

    // Waits until `pred` holds; the predicate runs under the log's lock and
    // may read Calls().
    template <typename Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds limit = 20s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return pred(); });
    }
    // What `read` gives, read under the log's lock.
    template <typename F>
    auto Read(F read)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return read();
    }
    // Runs `change` under the log's lock and wakes the waiters: for a view
    // that changes outside a callback's record (what a callback did after
    // it was kept, what the test thread did).
    template <typename F>
    void Change(F change)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        change();
        m_changed.notify_all();
    }
    // The lock that guards the log and whatever views a recorder keeps.
    std::mutex& Mutex() { return m_mutex; }
    // Every call so far; under the lock, that is in a WaitFor predicate.
    const std::vector<SCall>& Calls() const { return m_calls; }

    // The calls for a request ID once there are `count` of them (or what
    // came within the limit).
    std::vector<SCall> Wait(int requestId, size_t count, std::chrono::milliseconds limit = 20s)
    {
        std::vector<SCall> out;
        WaitFor(
            [&] {
                out = Select([&](const SCall& c) { return c.requestId == requestId; });
                return out.size() >= count;
            },
            limit);
        return out;
    }
    // Every call for a request ID so far.
    std::vector<SCall> Now(int requestId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return Select([&](const SCall& c) { return c.requestId == requestId; });
    }
    // The calls for a request ID once one of them carries the last flag.
    std::vector<SCall> Answers(int requestId, std::chrono::milliseconds limit = 20s)
    {
        std::vector<SCall> out;
        WaitFor(
            [&] {
                out = Select([&](const SCall& c) { return c.requestId == requestId; });
                return std::any_of(out.begin(), out.end(), [](const SCall& c) { return c.last; });
            },
            limit);
        return out;
    }
    // The calls of a callback once there are at least `count`.
    std::vector<SCall> Of(const std::string& name, size_t count, std::chrono::milliseconds limit = 20s)
    {
        std::vector<SCall> out;
        WaitFor(
            [&] {
                out = Select([&](const SCall& c) { return c.name == name; });
                return out.size() >= count;
            },
            limit);
        return out;
    }
    // The calls of a callback once one of them matches.
    std::vector<SCall> Until(const std::string& name, const std::function<bool(const SCall&)>& match,
                             std::chrono::milliseconds limit = 20s)
    {
        std::vector<SCall> out;
        WaitFor(
            [&] {
                out = Select([&](const SCall& c) { return c.name == name; });
                return std::any_of(out.begin(), out.end(), match);
            },
            limit);
        return out;
    }
    size_t Count(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<size_t>(
            std::count_if(m_calls.begin(), m_calls.end(), [&](const SCall& c) { return c.name == name; }));
    }

private:
    void Add(SCall c)
    {
        if (onCall) {
            onCall(c);
        }
        SCall done;
        if (onDone) {
            done = c;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back(std::move(c));
            if (onKept) {
                onKept(m_calls.back());
            }
            m_changed.notify_all();
        }
        if (onDone) {
            onDone(done);
        }
    }
    template <class F>
    std::vector<SCall> Select(F keep) const
    {
        std::vector<SCall> out;
        std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(out), keep);
        return out;
    }

    const SReading m_reading;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<SCall> m_calls;
};

#define OV_RECORD_ANSWER(Name, Record)                                             \
    void Name(Record* p, CQarelFtdcRspInfoField* info, int id, bool last) override \
    {                                                                              \
        m_log.Answer(this, #Name, p, info, id, last);                              \
    }
#define OV_RECORD_PUSH(Name, Record) \
    void Name(Record* p) override    \
    {                                \
        m_log.Push(this, #Name, p);  \
    }

// Every callback of the trader interface.
class CTraderRecorder : public CQarelFtdcTraderSpi {
public:
    explicit CTraderRecorder(CCallLog& log) : m_log(log) {}
    virtual ~CTraderRecorder() = default;
    CTraderRecorder(const CTraderRecorder&) = delete;
    CTraderRecorder& operator=(const CTraderRecorder&) = delete;

    void OnFrontConnected() override { m_log.Bare(this, "OnFrontConnected", nullptr, 0, false); }
    void OnFrontDisconnected(int nReason) override
    {
        m_log.Bare(this, "OnFrontDisconnected", nullptr, 0, false, nReason);
    }
    void OnRspError(CQarelFtdcRspInfoField* info, int id, bool last) override
    {
        m_log.Bare(this, "OnRspError", info, id, last);
    }
    OV_RECORD_ANSWER(OnRspUserLogin, CQarelFtdcRspUserLoginField)
    OV_RECORD_ANSWER(OnRspUserLogout, CQarelFtdcUserLogoutField)
    OV_RECORD_ANSWER(OnRspUserPasswordUpdate, CQarelFtdcUserPasswordUpdateField)
    OV_RECORD_ANSWER(OnRspTradingAccountPasswordUpdate, CQarelFtdcTradingAccountPasswordUpdateField)
    OV_RECORD_ANSWER(OnRspOrderInsert, CQarelFtdcInputOrderField)
    OV_RECORD_ANSWER(OnRspOrderAction, CQarelFtdcInputOrderActionField)
    OV_RECORD_ANSWER(OnRspQueryMaxOrderVolume, CQarelFtdcQueryMaxOrderVolumeField)
    OV_RECORD_ANSWER(OnRspSettlementInfoConfirm, CQarelFtdcSettlementInfoConfirmField)
    OV_RECORD_ANSWER(OnRspExecOrderInsert, CQarelFtdcInputExecOrderField)
    OV_RECORD_ANSWER(OnRspExecOrderAction, CQarelFtdcInputExecOrderActionField)
    OV_RECORD_ANSWER(OnRspForQuoteInsert, CQarelFtdcInputForQuoteField)
    OV_RECORD_ANSWER(OnRspQuoteInsert, CQarelFtdcInputQuoteField)
    OV_RECORD_ANSWER(OnRspQuoteAction, CQarelFtdcInputQuoteActionField)
    OV_RECORD_ANSWER(OnRspQryOrder, CQarelFtdcOrderField)
    OV_RECORD_ANSWER(OnRspQryTrade, CQarelFtdcTradeField)
    OV_RECORD_ANSWER(OnRspQryInvestorPosition, CQarelFtdcInvestorPositionField)
    OV_RECORD_ANSWER(OnRspQryTradingAccount, CQarelFtdcTradingAccountField)
    OV_RECORD_ANSWER(OnRspQryInvestor, CQarelFtdcInvestorField)
    OV_RECORD_ANSWER(OnRspQryTradingCode, CQarelFtdcTradingCodeField)
    OV_RECORD_ANSWER(OnRspQryInstrumentMarginRate, CQarelFtdcInstrumentMarginRateField)
    OV_RECORD_ANSWER(OnRspQryInstrumentCommissionRate, CQarelFtdcInstrumentCommissionRateField)
    OV_RECORD_ANSWER(OnRspQryExchange, CQarelFtdcExchangeField)
    OV_RECORD_ANSWER(OnRspQryProduct, CQarelFtdcProductField)
    OV_RECORD_ANSWER(OnRspQryInstrument, CQarelFtdcInstrumentField)
    OV_RECORD_ANSWER(OnRspQryDepthMarketData, CQarelFtdcDepthMarketDataField)
    OV_RECORD_ANSWER(OnRspQrySettlementInfo, CQarelFtdcSettlementInfoField)
    OV_RECORD_ANSWER(OnRspQryTransferBank, CQarelFtdcTransferBankField)
    OV_RECORD_ANSWER(OnRspQryInvestorPositionDetail, CQarelFtdcInvestorPositionDetailField)
    OV_RECORD_ANSWER(OnRspQryNotice, CQarelFtdcNoticeField)
    OV_RECORD_ANSWER(OnRspQrySettlementInfoConfirm, CQarelFtdcSettlementInfoConfirmField)
    OV_RECORD_ANSWER(OnRspQryInvestorPositionCombineDetail, CQarelFtdcInvestorPositionCombineDetailField)
    OV_RECORD_ANSWER(OnRspQryCFMMCTradingAccountKey, CQarelFtdcCFMMCTradingAccountKeyField)
    OV_RECORD_ANSWER(OnRspQryEWarrantOffset, CQarelFtdcEWarrantOffsetField)
    OV_RECORD_ANSWER(OnRspQryExchangeMarginRate, CQarelFtdcExchangeMarginRateField)
    OV_RECORD_ANSWER(OnRspQryOptionInstrCommRate, CQarelFtdcOptionInstrCommRateField)
    OV_RECORD_ANSWER(OnRspQryExecOrder, CQarelFtdcExecOrderField)
    OV_RECORD_ANSWER(OnRspQryForQuote, CQarelFtdcForQuoteField)
    OV_RECORD_ANSWER(OnRspQryQuote, CQarelFtdcQuoteField)
    OV_RECORD_ANSWER(OnRspQryTransferSerial, CQarelFtdcTransferSerialField)
    OV_RECORD_ANSWER(OnRspQryAccountregister, CQarelFtdcAccountregisterField)
    OV_RECORD_ANSWER(OnRspQryContractBank, CQarelFtdcContractBankField)
    OV_RECORD_ANSWER(OnRspQryTradingNotice, CQarelFtdcTradingNoticeField)
    OV_RECORD_ANSWER(OnRspQryBrokerTradingParams, CQarelFtdcBrokerTradingParamsField)
    OV_RECORD_ANSWER(OnRspQryBrokerTradingAlgos, CQarelFtdcBrokerTradingAlgosField)
    OV_RECORD_ANSWER(OnRspFromBankToFutureByFuture, CQarelFtdcReqTransferField)
    OV_RECORD_ANSWER(OnRspFromFutureToBankByFuture, CQarelFtdcReqTransferField)
    OV_RECORD_ANSWER(OnRspQueryBankAccountMoneyByFuture, CQarelFtdcReqQueryAccountField)
    OV_RECORD_PUSH(OnRtnOrder, CQarelFtdcOrderField)
    OV_RECORD_PUSH(OnRtnTrade, CQarelFtdcTradeField)
    OV_RECORD_PUSH(OnRtnInstrumentStatus, CQarelFtdcInstrumentStatusField)
    OV_RECORD_PUSH(OnRtnTradingNotice, CQarelFtdcRtnTradingNoticeField)
    OV_RECORD_PUSH(OnRtnExecOrder, CQarelFtdcExecOrderField)
    OV_RECORD_PUSH(OnRtnQuote, CQarelFtdcQuoteField)
    OV_RECORD_PUSH(OnRtnFromBankToFutureByFuture, CQarelFtdcRtnTransferField)
    OV_RECORD_PUSH(OnRtnFromFutureToBankByFuture, CQarelFtdcRtnTransferField)
    OV_RECORD_PUSH(OnRtnQueryBankAccountMoneyByFuture, CQarelFtdcRtnQueryAccountField)

    // Read under the log's lock (in Read or a WaitFor predicate): how many
    // times this recorder's front connected and disconnected, how many
    // login answers it was given, and the last of them (a call named ""
    // before the first).
    int Connections() const { return Count("OnFrontConnected"); }
    int Disconnections() const { return Count("OnFrontDisconnected"); }
    int Logins() const { return Count("OnRspUserLogin"); }
    SCall LastLogin() const
    {
        const auto& calls = m_log.Calls();
        const auto it = std::find_if(calls.rbegin(), calls.rend(),
                                     [&](const SCall& c) { return c.from == this && c.name == "OnRspUserLogin"; });
        return it != calls.rend() ? *it : SCall{};
    }

protected:
    int Count(const char* name) const
    {
        const auto& calls = m_log.Calls();
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [&](const SCall& c) { return c.from == this && c.name == name; }));
    }
    CCallLog& m_log;
};

// The call log of a recorder that owns one, made before the recorder that
// writes into it.
struct SOwnCallLog {
    explicit SOwnCallLog(CCallLog::SReading reading) : log(reading) {}
    CCallLog log;
};

// A trader recorder with a call log of its own, for a test that reads the
// calls of one instance and keeps views of them: View sees each call as it
// is kept, under the log's lock (m_mutex, which WaitFor's predicate and
// Read hold too). By default a call without an error record reads as
// error -999.
class COwnTraderRecorder : protected SOwnCallLog, public CTraderRecorder {
public:
    explicit COwnTraderRecorder(CCallLog::SReading reading = {-999, 0, false})
        : SOwnCallLog(reading), CTraderRecorder(SOwnCallLog::log), m_mutex(log.Mutex())
    {
        log.onKept = [this](const SCall& c) { View(c); };
    }

    template <typename Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds limit = 30s)
    {
        return log.WaitFor(pred, limit);
    }
    template <typename F>
    auto Read(F read)
    {
        return log.Read(read);
    }
    template <typename F>
    void Change(F change)
    {
        log.Change(change);
    }

    // The log itself, for a test that reads the calls one by one.
    CCallLog& Log() { return log; }

    std::mutex& m_mutex;

protected:
    virtual void View(const SCall& /*call*/) {}
};

// Every callback of the conditional-order interface.
class CCndRecorder : public COVCndSpi {
public:
    explicit CCndRecorder(CCallLog& log) : m_log(log) {}
    virtual ~CCndRecorder() = default;
    CCndRecorder(const CCndRecorder&) = delete;
    CCndRecorder& operator=(const CCndRecorder&) = delete;
    OV_RECORD_ANSWER(OnRspCnd6077, COVCnd6077OrderField)
    OV_RECORD_ANSWER(OnRspCnd6078, COVCnd6077OrderField)
    OV_RECORD_ANSWER(OnRspCnd6079, COVCnd6077OrderField)
    OV_RECORD_ANSWER(OnRspCnd6081, COVCnd6077OrderField)
    OV_RECORD_ANSWER(OnRspCnd6080, COVCndKeyField)
    OV_RECORD_ANSWER(OnRspCnd6083, COVCndKeyField)
    OV_RECORD_ANSWER(OnRspCnd6073, COVCnd6073OrderField)
    OV_RECORD_ANSWER(OnRspCnd6075, COVCnd6073OrderField)
    OV_RECORD_ANSWER(OnRspCnd6076, COVCndKeyField)
    OV_RECORD_ANSWER(OnRspCnd6074, COVCnd6073OrderField)
    OV_RECORD_PUSH(OnRtnCndNotice, COVCndNoticeField)
    OV_RECORD_PUSH(OnRtnCndOrderNotice, COVCndOrderNoticeField)
    OV_RECORD_PUSH(OnRtnCndZSZYNotice, COVCndZSZYNoticeField)

protected:
    CCallLog& m_log;
};

// Every callback of the option interface.
class COptionRecorder : public COVOptionSpi {
public:
    explicit COptionRecorder(CCallLog& log) : m_log(log) {}
    virtual ~COptionRecorder() = default;
    COptionRecorder(const COptionRecorder&) = delete;
    COptionRecorder& operator=(const COptionRecorder&) = delete;
    OV_RECORD_ANSWER(OnRspQryOVExecOrder, COVExecOrderField)
    OV_RECORD_ANSWER(OnRspOVExecOrderInsert, CQarelFtdcInputExecOrderField)
    OV_RECORD_ANSWER(OnRspQryExecOrderVolume, COVExecOrderVolumeField)
    OV_RECORD_ANSWER(OnRspOption6256, COVRspOption6256Field)
    OV_RECORD_ANSWER(OnRspOption6258, COVRspOption6258Field)
    OV_RECORD_ANSWER(OnRspOption6260, COVRspOption6260Field)
    OV_RECORD_ANSWER(OnRspOption6261, COVRspOption6261Field)
    OV_RECORD_ANSWER(OnRspOption6262, COVRspOption6262Field)
    OV_RECORD_ANSWER(OnRspOption6162, COVRspOption6162Field)
    OV_RECORD_ANSWER(OnRspOption6161, COVRspOption6161Field)
    OV_RECORD_ANSWER(OnRspOption6163, COVRspOption6163Field)
    OV_RECORD_ANSWER(OnRspOption6263, COVRspOption6263Field)
    OV_RECORD_ANSWER(OnRspOption6264, COVRspOption6264Field)
    OV_RECORD_ANSWER(OnRspOption6266, COVRspOption6266Field)
    OV_RECORD_ANSWER(OnRspOption6267, COVRspOption6267Field)
    OV_RECORD_ANSWER(OnRspOption6268, COVCndKeyField)

protected:
    CCallLog& m_log;
};

// Every callback of the extra trader interface.
class CXtrRecorder : public COVXtrSpi {
public:
    explicit CXtrRecorder(CCallLog& log) : m_log(log) {}
    virtual ~CXtrRecorder() = default;
    CXtrRecorder(const CXtrRecorder&) = delete;
    CXtrRecorder& operator=(const CXtrRecorder&) = delete;
    OV_RECORD_ANSWER(OnRspQryInvestorOpenPosition, CQarelFtdcInvestorPositionDetailField)
    OV_RECORD_ANSWER(OnRspQryInvestorOpenCombinePosition, COVInvestorOpenCombinePositionField)
    OV_RECORD_ANSWER(OnRspBulkCancelOrder, COVBulkCancelOrderField)
    OV_RECORD_ANSWER(OnRspQryCloseStrategy, COVCloseStrategyField)
    OV_RECORD_ANSWER(OnRspQryCombStrategy, COVCombStrategyField)
    OV_RECORD_ANSWER(OnRspQryOptionCombStrategy, COVOptionCombStrategyField)
    OV_RECORD_ANSWER(OnRspXtr6093, COVRspXtr6093Field)
    OV_RECORD_ANSWER(OnRspXtr6090, COVTradingNoticeField)
    OV_RECORD_ANSWER(OnRspQryUserProductUrl, COVUserProductUrlField)
    OV_RECORD_ANSWER(OnRspQryCrossRate, COVCrossRateField)
    OV_RECORD_ANSWER(OnRspXtr6330, COVReqXtr6330Field)
    OV_RECORD_ANSWER(OnRspXtr6329, COVMatchOrderField)
    OV_RECORD_ANSWER(OnRspXtr6331, COVRspXtr6331Field)
    OV_RECORD_PUSH(OnRtnOVTradingNotice, COVTradingNoticeField)
    OV_RECORD_PUSH(OnRtnMatchOrder, COVMatchOrderField)

protected:
    CCallLog& m_log;
};

#undef OV_RECORD_ANSWER
#undef OV_RECORD_PUSH

}  // namespace ovtest
