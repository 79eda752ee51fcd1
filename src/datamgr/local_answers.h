// CLocalAnswers: what the library answers without asking the gateway. It
// queues the error answer of a request that is not sent, knows the texts of
// those errors, answers the instrument query from the instrument table, and
// keeps the user-product URL record that its answer is built from.
//
// Threads: the application's threads reject requests and set the URL
// record; the query request and answer threads reject queries; the decoder
// thread answers the instrument query and reads the URL record.
//
// Lock order: its section (the URL record) is a leaf. The instrument query
// takes only the instrument table's own lock, to copy the rows it selects,
// and calls the application after it has let go of it.
#pragma once

#include <string>

#include "OVTradeAPI.h"
#include "datamgr/tables.h"
#include "foundation/locks.h"
#include "protocol/instance_info.h"
#include "protocol/msg_field.h"
#include "protocol/trader_queues.h"

namespace ov {

class CLocalAnswers {
public:
    // None is owned; callbacks and queues may be NULL (no one is then told,
    // nothing is queued). The instrument table outlives this object.
    CLocalAnswers(SInstanceCallbacks* callbacks, CTraderQueues* queues, const CInstrumentInfoTable& instruments)
        : m_pCallbacks(callbacks), m_pQueues(queues), m_instruments(instruments)
    {}
    CLocalAnswers(const CLocalAnswers&) = delete;
    CLocalAnswers& operator=(const CLocalAnswers&) = delete;

    // Queues a local error answer for a request that is not sent: a copy of
    // msg with ErrorID := code, ErrorMsg := the code's text (funcName in
    // place of "%s") and an empty Text, on answerQueue with a 100 ms wait.
    // Returns -code, also when the answer could not be queued.
    int RejectRequest(const SOVFMsgField& msg, const char* funcName, int code, int answerQueue);
    // The text of a reject code, with funcName in place of "%s".
    static std::string RejectText(int code, const char* funcName);

    // One OnRspQryInstrument per selected instrument (the last flagged), or
    // one with no record, and one call-log line.
    void AnswerQryInstrument(const SOVFMsgField& msg);

    // The user-product URL record (all zero until set).
    [[nodiscard]] OrvantisAPI::COVUserProductUrlField UserProductUrl() const;
    void SetUserProductUrl(const OrvantisAPI::COVUserProductUrlField& info);

private:
    SInstanceCallbacks* m_pCallbacks;
    CTraderQueues* m_pQueues;
    const CInstrumentInfoTable& m_instruments;

    mutable CSectionLock m_cs;
    OrvantisAPI::COVUserProductUrlField m_UserProductUrl{};  // m_cs
};

}  // namespace ov
