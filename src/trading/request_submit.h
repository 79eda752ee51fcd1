// The road that every request of the trader interface takes, written once:
// the call-log line, -1 for a NULL record, a message record with a copy of
// the request record, and the push onto the request's queue (3 s). A request
// only says what it sends, as an SOutgoing: the message's FuncNo (the
// function or its answer key), the queue and the command line, or a local
// error answer, or nothing at all.
//
// Runs on the application's thread; everything lives on its stack.
#pragma once

#include <string>
#include <utility>

#include "datamgr/internal_records.h"
#include "foundation/text_util.h"
#include "protocol/line_writer.h"
#include "protocol/msg_field.h"
#include "trading/trader_api_impl.h"

namespace ov {

inline constexpr bool kIsLast = true;
inline constexpr bool kNotLast = false;

struct SOutgoing {
    enum class EKind { Command, LocalAnswer, NotSent };
    EKind kind = EKind::NotSent;
    int queue = TQ_TRADE_REQ;
    int funcNo = 0;
    std::string text;  // the command line; empty for a local answer
    int errorId = 0;
    const char* errorMsg = "";
};

// A command line for a request queue.
inline SOutgoing Command(int queue, int funcNo, std::string text)
{
    SOutgoing out;
    out.kind = SOutgoing::EKind::Command;
    out.queue = queue;
    out.funcNo = funcNo;
    out.text = std::move(text);
    return out;
}

inline SOutgoing Command(int queue, int funcNo, const CLineWriter& line)
{
    return Command(queue, funcNo, line.Build());
}

// An error answer that the trade-answer thread hands to the request's error
// callback, with the copied record, as if the gateway had refused it.
inline SOutgoing LocalAnswer(int funcNo, int errorId, const char* errorMsg)
{
    SOutgoing out;
    out.kind = SOutgoing::EKind::LocalAnswer;
    out.queue = TQ_TRADE_RSP;
    out.funcNo = funcNo;
    out.errorId = errorId;
    out.errorMsg = errorMsg;
    return out;
}

// Nothing is queued and the request returns -1.
inline SOutgoing NotSent()
{
    return SOutgoing{};
}

// encode() runs only for a non-NULL record, before the record is copied, so
// that the copy holds what encode() may have normalised in it. Returns -1
// for a NULL record or NotSent, else 0 when queued and 1 when the queue
// stayed full.
template <typename Record, typename Encode>
int Submit(CTraderApiImpl& api, void (*log)(const Record*, int), Record* record, int nRequestID, bool isLast,
           Encode&& encode)
{
    log(record, nRequestID);
    if (record == nullptr) {
        return -1;
    }
    const SOutgoing out = std::forward<Encode>(encode)();
    if (out.kind == SOutgoing::EKind::NotSent) {
        return -1;
    }
    SOVFMsgField msg = api.NewMessage(out.funcNo, nRequestID, isLast, record);
    SetText(msg.Text, out.text);
    if (out.kind == SOutgoing::EKind::LocalAnswer) {
        msg.RspInfo.ErrorID = out.errorId;
        SetText(msg.RspInfo.ErrorMsg, out.errorMsg);
    }
    return api.Queue(out.queue, msg);
}

// Fields 4 to 7 of a request line: the broker, the login's product text,
// the customer and the login's password.
template <typename Broker, typename Customer>
void Head(CLineWriter& line, const Broker& broker, const SLoginInfo& login, const Customer& customer)
{
    line.At(4, broker, login.ProductInfo, customer, login.Password);
}

}  // namespace ov
