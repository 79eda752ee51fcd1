// CTraderReqQryThread: the query request thread. It sends every query of
// every instance on the instance's query connection (511 minus its
// connection index), which the registry's query gate opens and logs in on
// demand; a query that the gate does not let through (put back until the
// instance is logged in, or answered with a connection error) is left to
// the gate.
//
// What it hands on:
//   - a single answer as one message on the query-answer queue, last set;
//   - a multi-record answer as its header, then one message per record
//     fetched with "R|||0|<login key>|", the last one marked; a header
//     without records alone; an error (transport or "N") in the error block,
//     after the records already delivered;
//   - an exchange margin rate query for one hedge flag whose rows hold
//     none of it: the rows, then an answer without records, marked last;
//   - the queries that the library answers itself, unchanged;
//   - the re-synchronisation queries after a login as push lines rebuilt
//     from their records onto the return queue (source 2001), or into the
//     data manager's trade-flow table and combination positions;
//   - the order of a trade whose order the data manager does not know,
//     fetched and posted before the trade itself goes back to the return
//     queue.
//
// Threads: only this thread uses the query connections, so the records of
// an answer are fetched with nothing else on the connection. The handler
// table is built by the constructor and only read afterwards. Owned by the
// registry.
#pragma once

#include <map>

#include "workers/worker_thread.h"

namespace ov {

class CQueryExchange;

class CTraderReqQryThread final : public CWorkerThread {
public:
    explicit CTraderReqQryThread(IInstanceRegistry& registry);
    // Stops the thread before the table goes.
    ~CTraderReqQryThread() override;

    using Handler = void (*)(CQueryExchange& query);

protected:
    void Handle(IInstanceHost& instance, SOVFMsgField& msg) override;

private:
    const std::map<int, Handler> m_handlers;
};

}  // namespace ov
