// CTraderReqTradeThread: the trade request thread. It sends every trade-type
// request of every instance (login, logout, password changes, orders and
// actions, exec orders, quotes, transfers, conditional orders, the trade
// functions of the extensions) on the instance's trade connection and puts
// each answer on the trade-answer queue, where the trade-answer thread turns
// it into a callback or a push line.
//
// Most requests are one exchange (SendSingleAnswer). Three have handlers of
// their own: the login (6011), which opens the connection and runs the data
// manager's synchronisation chain before the login may be reported; the
// conditional order 6077, sent a second time when the gateway asks for it;
// and the bulk cancel (6131, 6132), whose per-order results are fetched one
// by one. The thread is the only user of every trade connection, so a login
// or a bulk cancel holds every instance's trade requests until it is done.
//
// Answers carry the request's message: Text the answer line, RspInfo
// {0, "正确"} or the error (a transport code with its text, or the gateway's
// number and text of an "N" answer).
//
// Owned by the registry, which starts it once and stops it at unload.
#pragma once

#include <map>
#include <string>

#include "workers/worker_thread.h"

namespace ov {

class CTraderReqTradeThread final : public CWorkerThread {
public:
    explicit CTraderReqTradeThread(IInstanceRegistry& registry);
    // Stops the loop before this object goes: the loop calls Handle.
    ~CTraderReqTradeThread() override;

protected:
    void Handle(IInstanceHost& instance, SOVFMsgField& msg) override;

private:
    using Handler = void (CTraderReqTradeThread::*)(IInstanceHost&, SOVFMsgField&, int connection);

    void SendSingleAnswer(IInstanceHost& instance, SOVFMsgField& msg, int connection);
    void UserLogin(IInstanceHost& instance, SOVFMsgField& msg, int connection);
    void InsertCondOrder(IInstanceHost& instance, SOVFMsgField& msg, int connection);
    void BulkCancelOrder(IInstanceHost& instance, SOVFMsgField& msg, int connection);

    // Onto the trade-answer queue, waiting for room; false once the
    // instance is released or the library stops.
    bool PushAnswer(IInstanceHost& instance, const SOVFMsgField& msg);

    std::map<int, Handler> m_handlers;
};

}  // namespace ov
