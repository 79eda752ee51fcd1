// The answer frame: what every query answer decoder shares, written once.
//
// A decoder is a function that fills one record from one answer line, field
// by field; widths come from the record's arrays, so no length is typed:
//
//     void Decode(const CAnswerRow& row, CQarelFtdcExchangeField& out)
//     {
//         SetText(out.ExchangeID, row.Exchange(3));
//         SetText(out.ExchangeName, row[4]);
//         out.ExchangeAttribute = '0';
//     }
//
// and one entry of the decoder table binds it to its answer key, the
// callback slot and the call-log operation (nullptr for none):
//
//     {Func::QryExchange,
//      Answer<&Spi::OnRspQryExchange, &CTraderLog::OnRspQryExchange_Log, Decode>},
//
// Answer<> is the frame: it copies the error block, answers an error with
// no record and the last flag, answers "Y" with a count of 0 the same way
// (unless NoRowCount), otherwise decodes and passes the message's last flag,
// calls the callback only when the application registered that callback
// interface, and then writes the call-log line with the message's own last
// flag (the call log writes its error form when ErrorID is not 0).
// AnswerRecords<> is the same frame for a decoder that delivers a row
// itself, through a CDelivery: as several records, with last flags of its
// choosing, or as none.
//
// CAnswerRow is the line split at '|' together with the vocabulary of the
// decoders: login broker and user, trading day, exchange and instrument
// look-ups, dictionaries, prices, order keys. Everything it reads from the
// data manager is a copy taken under that member's own lock, so no lock is
// held while a callback runs.
//
// Threads: the query-answer thread (and the trade-answer thread for
// CallAnswer); a row is a local object of the decoding thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "OVTradeAPI.h"
#include "datamgr/internal_records.h"
#include "datamgr/sync_text.h"
#include "protocol/row_reader.h"
#include "workers/instance_host.h"

namespace ov {

using OrvantisAPI::CQarelFtdcRspInfoField;

// ------------------------------------------------------------- callbacks

// The callback interface and the record of an answer callback
// (record or NULL, error block, request ID, last flag).
template <class M>
struct SAnswerCallback;
template <class Spi, class Record>
struct SAnswerCallback<void (Spi::*)(Record*, CQarelFtdcRspInfoField*, int, bool)> {
    using SpiType = Spi;
    using RecordType = Record;
};
template <auto Callback>
using RecordOf = typename SAnswerCallback<decltype(Callback)>::RecordType;

// The application's callback object of that interface, for one callback;
// empty when it has registered none (or the instance has been released).
template <class Spi>
CSpiCall<Spi> RegisteredSpi(const SInstanceCallbacks& callbacks);
template <>
inline CSpiCall<OrvantisAPI::CQarelFtdcTraderSpi> RegisteredSpi(const SInstanceCallbacks& callbacks)
{
    return callbacks.Trader();
}
template <>
inline CSpiCall<OrvantisAPI::COVCndSpi> RegisteredSpi(const SInstanceCallbacks& callbacks)
{
    return callbacks.Cnd();
}
template <>
inline CSpiCall<OrvantisAPI::COVOptionSpi> RegisteredSpi(const SInstanceCallbacks& callbacks)
{
    return callbacks.Option();
}
template <>
inline CSpiCall<OrvantisAPI::COVXtrSpi> RegisteredSpi(const SInstanceCallbacks& callbacks)
{
    return callbacks.Xtr();
}

// Calls an answer callback when its interface is registered.
template <auto Callback>
void CallAnswer(const SInstanceCallbacks& callbacks, RecordOf<Callback>* record, CQarelFtdcRspInfoField& info,
                int requestId, bool last)
{
    using Spi = typename SAnswerCallback<decltype(Callback)>::SpiType;
    if (const auto spi = RegisteredSpi<Spi>(callbacks)) {
        (spi.get()->*Callback)(record, &info, requestId, last);
    }
}

// Writes the call-log line of an answer; a nullptr operation writes none.
template <auto Log, class Record>
void LogAnswer(const Record* record, const CQarelFtdcRspInfoField& info, int requestId, bool last)
{
    if constexpr (!std::is_null_pointer_v<decltype(Log)>) {
        Log(record, &info, requestId, last);
    }
}

// A copy of the caller's request record that travels in the message.
template <class Record>
Record RequestRecord(const SOVFMsgField& msg)
{
    static_assert(sizeof(Record) <= sizeof(msg.ReqData), "request record larger than the message's copy");
    static_assert(std::is_trivially_copyable_v<Record>);
    Record record;
    std::memcpy(&record, msg.ReqData, sizeof(Record));
    return record;
}

// ------------------------------------------------------------ conversions

// The order key that an insert request sent: front, session, reference.
struct SOrderKey {
    int front = 0;
    int session = 0;
    std::string ref;
};

// What a decoder sees: one answer line, split at '|', and the instance it
// belongs to.
class CAnswerRow : public CRow {
public:
    CAnswerRow(IInstanceHost& instance, const SOVFMsgField& msg);

    // "Y" in field 3 and a count of 0 in field 4: an answer without records.
    [[nodiscard]] bool IsEmptyAnswer() const;

    // Field k as a price: the largest finite double for a blank field.
    [[nodiscard]] double Price(int k) const;
    // Field k's first character through the hedge dictionary, unchanged when
    // the instance's system mode is 3.
    [[nodiscard]] char HedgeCode(int k) const;
    // The whole text of field k through a string dictionary.
    [[nodiscard]] const char* StrCode(int k, int dictionary) const;
    // The status table's text for field k's first character.
    [[nodiscard]] const char* StatusText(int k) const;
    // Field k from its ninth character on ("" when it is shorter).
    [[nodiscard]] std::string_view Tail(int k) const;
    // Field k split at '#' into front, session and reference; nullopt
    // unless it has exactly three items.
    [[nodiscard]] std::optional<SOrderKey> KeySplit(int k) const;

    // The interface ExchangeID of the exchange whose gateway code is field
    // k's first 8 characters; "" when the exchange table does not hold it.
    [[nodiscard]] std::string Exchange(int k) const;
    // The exchange's own code of an instrument ("" when unknown).
    [[nodiscard]] std::string ExchangeInstrument(const char* instrumentId) const;
    // The instrument's contract multiplier; 1 when unknown.
    [[nodiscard]] int VolumeMultiple(const char* instrumentId) const;

    [[nodiscard]] std::string_view TradingDay() const { return m_tradingDay.TradingDay; }
    [[nodiscard]] std::string_view LoginBroker() const { return m_login.BrokerID; }
    [[nodiscard]] std::string_view LoginUser() const { return m_login.UserID; }
    [[nodiscard]] const STradingTimes& Times() const { return m_tradingDay; }

    template <class Record>
    [[nodiscard]] Record Request() const
    {
        return RequestRecord<Record>(m_msg);
    }
    [[nodiscard]] const SOVFMsgField& Msg() const { return m_msg; }
    [[nodiscard]] IInstanceHost& Instance() const { return m_instance; }

private:
    IInstanceHost& m_instance;
    const SOVFMsgField& m_msg;
    SLoginInfo m_login;
    STradingTimes m_tradingDay;
};

// ------------------------------------------------------------------ frame

namespace AnswerOpt {
enum : unsigned {
    None = 0,
    // No row-count test: a "Y" line with a count of 0 is decoded as well
    // (single answers, whose line always yields a record).
    NoRowCount = 1,
    // The record starts as a copy of the request record, not all zero.
    FromRequest = 2,
};
}  // namespace AnswerOpt

// One decoder of the query-answer thread's table.
using AnswerDecoder = void (*)(IInstanceHost& instance, const SOVFMsgField& msg);
using CAnswerTable = std::map<int, AnswerDecoder>;

// What a decoder that delivers its row itself hands its records to: the
// answer's callback, with the message's error block and request ID.
template <auto Callback>
class CDelivery {
public:
    CDelivery(const SInstanceCallbacks& callbacks, CQarelFtdcRspInfoField& info, int requestId, bool rowIsLast)
        : m_callbacks(callbacks), m_info(info), m_requestId(requestId), m_rowIsLast(rowIsLast)
    {}

    // One record, with the last flag given.
    void operator()(RecordOf<Callback>& record, bool last) const
    {
        CallAnswer<Callback>(m_callbacks, &record, m_info, m_requestId, last);
    }
    // No record and the last flag: the query ends here.
    void End() const { CallAnswer<Callback>(m_callbacks, nullptr, m_info, m_requestId, true); }
    // The message's own last flag.
    [[nodiscard]] bool RowIsLast() const { return m_rowIsLast; }

private:
    const SInstanceCallbacks& m_callbacks;
    CQarelFtdcRspInfoField& m_info;
    const int m_requestId;
    const bool m_rowIsLast;
};

// The frame itself: the error answer, the answer without records and the
// log line; deliver(row, record, delivery) decodes a row and calls back.
template <auto Callback, auto Log, unsigned Options, class Deliver>
void AnswerFrame(IInstanceHost& instance, const SOVFMsgField& msg, Deliver&& deliver)
{
    using Record = RecordOf<Callback>;
    Record record{};
    if constexpr ((Options & AnswerOpt::FromRequest) != 0) {
        record = RequestRecord<Record>(msg);
    }
    CQarelFtdcRspInfoField info = msg.RspInfo;
    const int requestId = msg.RequestID;
    const bool last = msg.IsLast != 0;
    const CDelivery<Callback> delivery(instance.Callbacks(), info, requestId, last);

    if (info.ErrorID != 0) {
        delivery.End();
    } else {
        const CAnswerRow row(instance, msg);
        if ((Options & AnswerOpt::NoRowCount) == 0 && row.IsEmptyAnswer()) {
            delivery.End();
        } else {
            deliver(row, record, delivery);
        }
    }
    LogAnswer<Log>(&record, info, requestId, last);
}

// One record per row, with the message's last flag.
template <auto Callback, auto Log, void (*Decode)(const CAnswerRow&, RecordOf<Callback>&),
          unsigned Options = AnswerOpt::None>
void Answer(IInstanceHost& instance, const SOVFMsgField& msg)
{
    AnswerFrame<Callback, Log, Options>(
        instance, msg, [](const CAnswerRow& row, RecordOf<Callback>& record, const CDelivery<Callback>& delivery) {
            Decode(row, record);
            delivery(record, delivery.RowIsLast());
        });
}

// A row that the decoder delivers as it says: as no record, one or several.
// The log line is written once, with the record as the decoder left it.
template <auto Callback, auto Log, void (*Deliver)(const CAnswerRow&, RecordOf<Callback>&, const CDelivery<Callback>&)>
void AnswerRecords(IInstanceHost& instance, const SOVFMsgField& msg)
{
    AnswerFrame<Callback, Log, AnswerOpt::None>(instance, msg, Deliver);
}

}  // namespace ov
