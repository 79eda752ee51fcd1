// CTraderRspTradeThread: the trade-answer thread. It finishes every trade
// request: it takes the answers that the trade request thread, the login
// handler and the request methods' local checks put on the trade-answer
// queue, borrows the message's instance and runs the decoder of its
// function number (any other number is dropped without a trace).
//
// A failed request is answered through its response callback, with a copy
// of the caller's request record (or no record, where the callback takes
// an answer record) and the error block. A successful order-type request
// (order insert or action, combination order, exec order, match order)
// gets no response callback: its answer is rebuilt into a push line of the
// gateway's own form, posted to the return queue with source 2001, and the
// application hears of it through the return callbacks like any pushed
// order. When the instance's gateway pushes these itself (Pa5457 1), no
// line is built. The other requests are answered by their callbacks.
//
// Callbacks run on this thread, only for callback interfaces that the
// application registered. Owned by the registry.
#pragma once

#include <map>
#include <optional>

#include "OVTradeAPI.h"
#include "datamgr/tables.h"
#include "workers/worker_thread.h"

namespace ov {

class CTraderRspTradeThread final : public CWorkerThread {
public:
    explicit CTraderRspTradeThread(IInstanceRegistry& registry);
    // Stops the thread before the table goes.
    ~CTraderRspTradeThread() override;

    // The first order in key order with this exchange, local order number
    // and business code (exact texts); under the table's read lock.
    static std::optional<OrvantisAPI::CQarelFtdcOrderField> FindOrder(const COrderTable& orders, const char* exchangeId,
                                                                      const char* localOrderNo,
                                                                      const char* businessCode);

    using Decoder = void (*)(IInstanceHost& instance, SOVFMsgField& msg, CTraderQueues& queues);
    // The decoder table: function number -> decoder.
    static std::map<int, Decoder> BuildDecoderTable();

protected:
    void Handle(IInstanceHost& instance, SOVFMsgField& msg) override;

private:
    const std::map<int, Decoder> m_decoders;
};

}  // namespace ov
