// The road that every request of the trader interface takes, written once:
// the call-log line, -1 for a NULL record, a message record with a copy of
// the request record, and the push onto the request's queue (3 s). A request
// only says what it sends, as an SOutgoing: the message's FuncNo (the
// function or its answer key), the queue and the command line, or a local
// error answer, or nothing at all.
//
// A command line is made only from a CLineWriter, so that no request sends
// a line that its writer finds faulty (a '|' inside a field, a price that is
// no number, a line longer than a message record holds): such a request
// returns -1, queues nothing and leaves one line in the API log that names
// the request and the field, never the field's value.
//
// Runs on the application's thread; everything lives on its stack.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "datamgr/internal_records.h"
#include "foundation/text_util.h"
#include "protocol/call_log.h"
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
    std::optional<SLineFault> fault;  // why a line was not sent
    bool keepRecord = true;           // the message carries a copy of the request record
    uint32_t lateFields = 0;          // of a query's line (LateField bits)
};

// The line of a request queue, or NotSent with the writer's fault.
inline SOutgoing Command(int queue, int funcNo, const CLineWriter& line)
{
    SOutgoing out;
    out.fault = line.Fault();
    if (out.fault) {
        return out;
    }
    out.kind = SOutgoing::EKind::Command;
    out.queue = queue;
    out.funcNo = funcNo;
    out.text = line.Build();
    out.lateFields = line.LateFields();
    return out;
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

// The call log of the requests that write no line (the conditional-order
// and option interfaces, most Xtr requests): a NULL record is refused
// without a trace.
template <typename Record>
void NoCallLog(const Record* /*record*/, int /*nRequestID*/)
{}

// A request whose message carries no copy of its record: nothing on its
// road reads one.
inline SOutgoing Unkept(SOutgoing out)
{
    out.keepRecord = false;
    return out;
}

// encode() runs only for a non-NULL record, before the record is copied, so
// that the copy holds what encode() may have normalised in it. `name` is the
// request's operation, for the API log. Returns -1 for a NULL record or
// NotSent, else 0 when queued and 1 when the queue stayed full.
template <typename Record, typename Encode>
int Submit(CTraderApiImpl& api, const char* name, void (*log)(const Record*, int), Record* record, int nRequestID,
           bool isLast, Encode&& encode)
{
    log(record, nRequestID);
    if (record == nullptr) {
        return -1;
    }
    SOutgoing out = std::forward<Encode>(encode)();
    if (out.kind == SOutgoing::EKind::Command && !out.fault) {
        // A line may be reworked after its writer checked it.
        out.fault = CLineWriter::LengthFault(out.text);
    }
    if (out.fault) {
        CTraderLog::Message_Log("%s(%d) not sent: field %zu %s", name, nRequestID, out.fault->field,
                                Describe(out.fault->kind));
        return -1;
    }
    if (out.kind == SOutgoing::EKind::NotSent) {
        return -1;
    }
    SOVFMsgField msg = out.keepRecord ? api.NewMessage(out.funcNo, nRequestID, isLast, record)
                                      : api.NewMessage(out.funcNo, nRequestID, isLast);
    SetText(msg.Text, out.text);
    if (out.queue == TQ_QRY_REQ) {
        msg.Reserved = static_cast<int32_t>(out.lateFields);
    }
    if (out.kind == SOutgoing::EKind::LocalAnswer) {
        msg.RspInfo.ErrorID = out.errorId;
        SetText(msg.RspInfo.ErrorMsg, out.errorMsg);
    }
    return api.Queue(out.queue, msg);
}

// true when `value` is the login's own field `field` (the same object), not
// a text of the same content.
template <typename Value, size_t N>
bool IsLoginField(const Value& value, const char (&field)[N])
{
    return static_cast<const void*>(&value) == static_cast<const void*>(&field);
}

// Fields 4 to 7 of a request line: the broker, the login's product text, the
// customer and the password. Each that is the login's own is a late field,
// so that a query held until a login completes carries that login's.
template <typename Broker, typename Customer, typename Password>
void LoginFields(CLineWriter& line, const Broker& broker, const SLoginInfo& login, const Customer& customer,
                 const Password& password)
{
    line.At(4, broker, login.ProductInfo, customer, password);
    line.Late(5);
    if (IsLoginField(broker, login.BrokerID)) {
        line.Late(4);
    }
    if (IsLoginField(customer, login.UserID)) {
        line.Late(6);
    }
    if (IsLoginField(password, login.Password)) {
        line.Late(7);
    }
}

// The usual fields 4 to 7: the broker, the login's product text, the
// customer and the login's password.
template <typename Broker, typename Customer>
void Head(CLineWriter& line, const Broker& broker, const SLoginInfo& login, const Customer& customer)
{
    LoginFields(line, broker, login, customer, login.Password);
}

}  // namespace ov
