// What the push-road tests share: callback objects that keep a copy of
// every record they are given, a builder of push lines with a different
// value in every field, and a fixture that holds one data manager with its
// instance block, callbacks and queues.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OVTradeAPI.h"
#include "datamgr/data_mgr.h"
#include "foundation/text_util.h"
#include "protocol/instance_info.h"
#include "protocol/msg_field.h"
#include "protocol/trader_queues.h"

namespace ov::test {

using namespace OrvantisAPI;

// The value that a push line built by PushLine carries in field i when the
// test does not set it: every field differs, so a decoder that reads the
// wrong field shows it (as text "10<i>" and as the number 1000 + i).
inline std::string F(int i)
{
    return std::to_string(1000 + i);
}
inline int N(int i)
{
    return 1000 + i;
}

// "B|<field1>|<field2>|<code>|topic|" then fields 5..last, each F(i) unless
// given in `set`.
inline std::string PushLine(int code, const std::map<int, std::string>& set, int last = 55,
                            const std::string& field1 = "2", const std::string& field2 = "")
{
    std::string line = "B|" + field1 + "|" + field2 + "|" + std::to_string(code) + "|QhSrvAll";
    for (int i = 5; i <= last; ++i) {
        const auto it = set.find(i);
        line += "|" + (it != set.end() ? it->second : F(i));
    }
    return line;
}

struct CTraderRecorder : CQarelFtdcTraderSpi {
    virtual ~CTraderRecorder() = default;
    std::vector<std::string> calls;  // callback names, in order
    std::vector<CQarelFtdcOrderField> orders;
    std::vector<CQarelFtdcTradeField> trades;
    std::vector<CQarelFtdcExecOrderField> execOrders;
    std::vector<CQarelFtdcQuoteField> quotes;
    std::vector<CQarelFtdcInstrumentStatusField> statuses;
    std::vector<CQarelFtdcRtnTransferField> transfers;
    std::vector<CQarelFtdcRtnQueryAccountField> balances;
    std::vector<CQarelFtdcRtnTradingNoticeField> notices;
    std::vector<int> disconnects;

    void OnRtnOrder(CQarelFtdcOrderField* p) override { Keep("OnRtnOrder", orders, p); }
    void OnRtnTrade(CQarelFtdcTradeField* p) override { Keep("OnRtnTrade", trades, p); }
    void OnRtnExecOrder(CQarelFtdcExecOrderField* p) override { Keep("OnRtnExecOrder", execOrders, p); }
    void OnRtnQuote(CQarelFtdcQuoteField* p) override { Keep("OnRtnQuote", quotes, p); }
    void OnRtnInstrumentStatus(CQarelFtdcInstrumentStatusField* p) override
    {
        Keep("OnRtnInstrumentStatus", statuses, p);
    }
    void OnRtnFromBankToFutureByFuture(CQarelFtdcRtnTransferField* p) override
    {
        Keep("OnRtnFromBankToFutureByFuture", transfers, p);
    }
    void OnRtnFromFutureToBankByFuture(CQarelFtdcRtnTransferField* p) override
    {
        Keep("OnRtnFromFutureToBankByFuture", transfers, p);
    }
    void OnRtnQueryBankAccountMoneyByFuture(CQarelFtdcRtnQueryAccountField* p) override
    {
        Keep("OnRtnQueryBankAccountMoneyByFuture", balances, p);
    }
    void OnRtnTradingNotice(CQarelFtdcRtnTradingNoticeField* p) override { Keep("OnRtnTradingNotice", notices, p); }
    void OnFrontDisconnected(int reason) override
    {
        calls.push_back("OnFrontDisconnected");
        disconnects.push_back(reason);
    }

    template <class T>
    void Keep(const char* name, std::vector<T>& into, const T* p)
    {
        calls.push_back(name);
        ASSERT_NE(p, nullptr) << name;
        into.push_back(*p);
    }
};

struct CXtrRecorder : COVXtrSpi {
    virtual ~CXtrRecorder() = default;
    std::vector<COVMatchOrderField> matchOrders;
    std::vector<COVTradingNoticeField> notices;
    void OnRtnMatchOrder(COVMatchOrderField* p) override { matchOrders.push_back(*p); }
    void OnRtnOVTradingNotice(COVTradingNoticeField* p) override { notices.push_back(*p); }
};

struct CCndRecorder : COVCndSpi {
    virtual ~CCndRecorder() = default;
    std::vector<COVCndNoticeField> notices;
    std::vector<COVCndOrderNoticeField> orderNotices;
    std::vector<COVCndZSZYNoticeField> zszy;
    void OnRtnCndNotice(COVCndNoticeField* p) override { notices.push_back(*p); }
    void OnRtnCndOrderNotice(COVCndOrderNoticeField* p) override { orderNotices.push_back(*p); }
    void OnRtnCndZSZYNotice(COVCndZSZYNoticeField* p) override { zszy.push_back(*p); }
};

// One data manager as its interface instance would hold it: logged in as
// broker "8080", user "u42", trading day 20240611, on trade connection 3,
// with one exchange (gateway code "G1" is "SHFE", number
// "00000000000000000077") and one instrument ("cu2501", exchange code
// "CU2501X"), and every callback object registered.
class CPushFixture : public ::testing::Test {
protected:
    static constexpr const char* kExchangeCode = "G1";
    static constexpr const char* kExchangeID = "SHFE";
    static constexpr const char* kExchangeNo = "00000000000000000077";
    static constexpr const char* kInstrument = "cu2501";
    static constexpr const char* kExchangeInstrument = "CU2501X";
    static constexpr const char* kUser = "u42";
    static constexpr const char* kBroker = "8080";
    static constexpr const char* kTradingDay = "20240611";

    void SetUp() override
    {
        m_info.InstanceNo = 7;
        m_info.ConnIndex = 3;
        m_info.State = State::LoggedIn;
        SDataMgrContext context;
        context.info = &m_info;
        context.callbacks = &m_callbacks;
        context.queues = &m_queues;
        context.flowPath = ::testing::TempDir();
        m_dm = std::make_unique<CTraderDataMgr>(context);

        SLoginInfo login{};
        SetText(login.BrokerID, kBroker);
        SetText(login.ProductInfo, "other#OVF");
        SetText(login.UserID, kUser);
        SetText(login.Password, "pw");
        m_dm->SetLoginInfo(login);
        STradingTimes times{};
        SetText(times.TradingDay, kTradingDay);
        m_dm->SetTradingTimes(times);

        SOVFExchangeInfoField exchange{};
        SetText(exchange.Exchange.ExchangeID, kExchangeID);
        SetText(exchange.ExchangeCode, kExchangeCode);
        SetText(exchange.ExchangeNo, kExchangeNo);
        m_dm->ExchangeTable().Add(exchange);
        auto instrument = std::make_unique<SOVFInstrInfoField>();
        SetText(instrument->Instrument.InstrumentID, kInstrument);
        SetText(instrument->Instrument.ExchangeInstrumentID, kExchangeInstrument);
        SetText(instrument->ExchangeCode, kExchangeCode);
        m_dm->InstrumentTable().Add(*instrument);

        RegisterAll();
    }

    void RegisterAll()
    {
        m_callbacks.trader = &m_trader;
        m_callbacks.xtr = &m_xtr;
        m_callbacks.cnd = &m_cnd;
    }

    static SOVFMsgField Msg(const std::string& line, int source = Source::Gateway, uint8_t isLast = 1)
    {
        SOVFMsgField msg{};
        msg.InstanceNo = 7;
        msg.RequestID = source;
        msg.IsLast = isLast;
        SetText(msg.Text, line);
        const size_t a = line.find('|', line.find('|', line.find('|') + 1) + 1);
        msg.FuncNo = std::atoi(line.c_str() + a + 1);  // field 3
        return msg;
    }

    // Dispatches a record; returns it as the dispatch left it.
    SOVFMsgField Dispatch(const std::string& line, int source = Source::Gateway, uint8_t isLast = 1)
    {
        SOVFMsgField msg = Msg(line, source, isLast);
        m_dm->DispatchRtn(msg);
        return msg;
    }

    // Everything on a queue now, in order.
    std::vector<SOVFMsgField> Drain(int queue)
    {
        std::vector<SOVFMsgField> out;
        auto item = std::make_unique<SOVFMsgField>();
        while (m_queues.Get(queue)->Pop(item.get(), 0)) {
            out.push_back(*item);
        }
        return out;
    }

    SApiInstanceInfo m_info{};
    SInstanceCallbacks m_callbacks;
    CTraderQueues m_queues;
    std::unique_ptr<CTraderDataMgr> m_dm;
    CTraderRecorder m_trader;
    CXtrRecorder m_xtr;
    CCndRecorder m_cnd;
};

}  // namespace ov::test
