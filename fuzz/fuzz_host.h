// What the decoder targets share: a logged-in interface instance with a real data manager, callback objects of all four
// interfaces (so every decoder runs to its callback), reference data for
// the look-ups, and the queues that the decoders post to, drained after
// every input so that no push ever waits for room.
//
// Only the fuzz targets use it; every target runs on one thread.
#pragma once

#include <cstring>
#include <memory>
#include <string_view>

#include "OVTradeAPI.h"
#include "datamgr/data_mgr.h"
#include "foundation/text_util.h"
#include "fuzz/fuzz_bytes.h"
#include "protocol/call_log.h"
#include "protocol/trader_queues.h"
#include "workers/instance_host.h"

namespace ov::fuzz {

// Callback objects that take every callback and do nothing with it.
class CQuietTrader final : public OrvantisAPI::CQarelFtdcTraderSpi {};
class CQuietCnd final : public OrvantisAPI::COVCndSpi {};
class CQuietOption final : public OrvantisAPI::COVOptionSpi {};
class CQuietXtr final : public OrvantisAPI::COVXtrSpi {};

// Empties every queue, so that no later push waits for room.
inline void DrainQueues(CTraderQueues& queues)
{
    SOVFMsgField msg{};
    for (int q = 0; q < TQ_COUNT; ++q) {
        while (queues.Get(q)->Pop(&msg, 0)) {
        }
    }
}

// A login of broker 9999 on a trading day, and the exchanges and
// instruments that the look-ups find.
inline void LogIn(CTraderDataMgr& dm)
{
    SLoginInfo login{};
    SetText(login.BrokerID, "9999");
    SetText(login.ProductInfo, "other#OVF");
    SetText(login.UserID, "u1");
    SetText(login.Password, "secret");
    dm.SetLoginInfo(login);
    STradingTimes times{};
    SetText(times.TradingDay, "20240612");
    SetText(times.LoginTime, "09:00:01");
    dm.SetTradingTimes(times);
    const char* const exchanges[][3] = {{"SHFE", "F", "1"}, {"CZCE", "Z", "3"}, {"CFFEX", "J", "4"}};
    for (const auto& [id, code, number] : exchanges) {
        SOVFExchangeInfoField e{};
        SetText(e.Exchange.ExchangeID, id);
        SetText(e.ExchangeCode, code);
        SetText(e.ExchangeNo, number);
        dm.ExchangeTable().Add(e);
    }
    const char* const instruments[][2] = {{"cu2501", "F"}, {"IF2406", "J"}, {"SR501C5000", "Z"}};
    for (const auto& [id, code] : instruments) {
        SOVFInstrInfoField i{};
        SetText(i.Instrument.InstrumentID, id);
        SetText(i.ExchangeCode, code);
        dm.InstrumentTable().Add(i);
    }
}

// One logged-in instance, kept for the whole run.
class CFuzzInstance final : public IInstanceHost {
public:
    explicit CFuzzInstance(CTraderQueues& queues) : m_queues(queues)
    {
        m_info.InstanceNo = 7;
        m_info.ConnIndex = 3;
        m_info.FrontNo = 11;
        m_info.SessionNo = 22;
        m_info.State = State::LoggedIn;
        m_callbacks.trader = &m_trader;
        m_callbacks.cnd = &m_cnd;
        m_callbacks.option = &m_option;
        m_callbacks.xtr = &m_xtr;
        SDataMgrContext context;
        context.info = &m_info;
        context.callbacks = &m_callbacks;
        context.queues = &queues;
        context.flowPath = ScratchDir("instance").string();
        m_dataMgr = std::make_unique<CTraderDataMgr>(context);
        // Every call-log line is built, then dropped.
        CTraderLog::SetSink([](int, const char*) {});
        LogIn(*m_dataMgr);
    }

    SApiInstanceInfo& Info() override { return m_info; }
    SInstanceCallbacks& Callbacks() override { return m_callbacks; }
    CTraderDataMgr& DataMgr() override { return *m_dataMgr; }

    void Drain() { DrainQueues(m_queues); }

private:
    CTraderQueues& m_queues;
    SApiInstanceInfo m_info{};
    SInstanceCallbacks m_callbacks;
    CQuietTrader m_trader;
    CQuietCnd m_cnd;
    CQuietOption m_option;
    CQuietXtr m_xtr;
    std::unique_ptr<CTraderDataMgr> m_dataMgr;
};

// Fills a message: function number, source or request ID, last flag, text
// (cut to the message's room) and the error block.
inline SOVFMsgField MakeMessage(int instanceNo, int funcNo, int requestId, std::string_view text)
{
    SOVFMsgField msg{};
    msg.InstanceNo = instanceNo;
    msg.FuncNo = funcNo;
    msg.RequestID = requestId;
    msg.IsLast = 1;
    const size_t n = text.size() < sizeof msg.Text - 1 ? text.size() : sizeof msg.Text - 1;
    std::memcpy(msg.Text, text.data(), n);
    return msg;
}

}  // namespace ov::fuzz
