// CTraderRspQryThread: the query-answer thread. It takes what the query
// request thread puts on the query-answer queue (one message per answer
// row, the last one marked; the line of a single answer; the unanswered
// request of a query that the library answers itself; or the request with
// an error block when it could not be sent), borrows the message's
// instance, and runs the decoder that its answer key names. A key without
// a decoder (the data manager's re-synchronisation codes among them) is
// dropped without a callback or a log line.
//
// The decoders follow the answer frame (answer_frame.h); the table is built
// by the constructor and only read afterwards. All query callbacks of the
// four callback interfaces run on this thread, one at a time and in queue
// order, so the rows of a query reach the application in row order.
//
// Owned by the registry, which starts it with the other workers and stops
// it at unload.
#pragma once

#include "workers/answer_frame.h"
#include "workers/worker_thread.h"

namespace ov {

class CTraderRspQryThread final : public CWorkerThread {
public:
    explicit CTraderRspQryThread(IInstanceRegistry& registry);
    // Stops the thread before the table goes.
    ~CTraderRspQryThread() override;

    // The decoder table: answer key -> decoder.
    static CAnswerTable BuildAnswerTable();

protected:
    void Handle(IInstanceHost& instance, SOVFMsgField& msg) override;

private:
    const CAnswerTable m_decoders;
};

}  // namespace ov
