// The order-type returns: orders and their actions, combination orders,
// exec orders, quotes and match orders. Each keeps its table current and
// tells the application of every change that the delivery filter lets
// through; a line that is not newer than the stored record changes nothing.
//
// Each decoder below is a key, a new-record table and an update table, one
// line per field, read from the push line by field number.
#include <string>
#include <string_view>

#include "datamgr/data_mgr.h"
#include "datamgr/field_text.h"
#include "datamgr/return_fields.h"
#include "datamgr/sync_text.h"
#include "foundation/gbk.h"
#include "protocol/call_log.h"
#include "protocol/row_reader.h"

namespace ov {

using namespace OrvantisAPI;
using returns::CKeyField;

namespace {

// What every decoder fills from the data manager rather than from the line.
struct SLoginFacts {
    std::string broker;
    std::string user;
    std::string tradingDay;

    // The login is read once here and kept as strings of its own, so one new record is filled from
    // one consistent set of facts. ApplyOrderReturn builds it only when a record is unknown;
    // updates never need it.
    explicit SLoginFacts(const CTraderDataMgr& dm)
    {
        const SLoginInfo login = dm.LoginInfo();
        broker = FieldText(login.BrokerID);
        user = FieldText(login.UserID);
        tradingDay = dm.TradingDay();
    }
};

// Field a when field b is blank, else field b.
std::string_view EitherTime(const CRow& row, int b, int a)
{
    // Mind the parameter order: the preferred field comes first. EitherTime(row, 29, 30) gives
    // field 29 whenever it has text and field 30 only when 29 is blank. If both are blank the
    // result is field 30 as it stands.
    return row.IsBlank(b) ? row[a] : row[b];
}

bool IsForcedClose(std::string_view text)
{
    // The empty test must come first, since front() and back() on an empty view are undefined. A
    // field of spaces alone shrinks to nothing here and then compares unequal, so it counts as not
    // forced.
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    // After trimming, the whole text must match; a longer text that merely contains the word gives
    // false.
    return text == OV_GBK("强平");
}

// The reference that keys a record of each table.
std::string_view RefOf(const CQarelFtdcOrderField& r)
{
    // These overloads let the templates below fetch the reference without knowing what each record
    // calls it. Combination orders use this one too, because they share the order record. The
    // result is a view, so it must not outlive the record.
    return FieldView(r.OrderRef);
}
std::string_view RefOf(const CQarelFtdcExecOrderField& r)
{
    return FieldView(r.ExecOrderRef);
}
std::string_view RefOf(const CQarelFtdcQuoteField& r)
{
    return FieldView(r.QuoteRef);
}
std::string_view RefOf(const COVMatchOrderField& r)
{
    return FieldView(r.OrderRef);
}

// The common road of the five decoders: key and notice sequence from the
// line, a rebuilt line about a record placed by this login set aside, a stale
// line dropped, a newer one applied over the stored record, an unknown one
// filled whole, then stored and, when the filter lets it through, reported.
template <class Decoder>
bool ApplyOrderReturn(CTraderDataMgr& dm, SOVFMsgField& msg)
{
    const CRow row(msg.Text);
    auto& table = Decoder::Table(dm);
    // Starting from a zeroed record matters: whatever Key and New leave unset goes out as zero,
    // such as StopPrice and MinimumVolume of a combination order.
    typename Decoder::Record r{};
    // Key has to run before anything else, because both the rebuilt-line test and the table lookup
    // work on the fields it sets.
    Decoder::Key(row, r);
    // This test stands before the lookup, so a line set aside here neither creates a record, nor
    // alters one, nor reaches the application.
    if (returns::IsRebuiltOfThisLogin(dm, row, r.FrontID, r.SessionID, RefOf(r))) {
        return false;
    }
    const auto stored = table.Find(r);
    if (stored) {
        // Lines built from answers carry no notice sequence (0): they only
        // ever create a record, never replace one.
        if (stored->NoticeSequence >= r.NoticeSequence) {
            // Equal counts as stale, so a repeated line is dropped as well: with 5 stored, lines
            // numbered 4 and 5 end here and 6 goes on.
            return false;
        }
        // The stored record replaces the key-only one, so every field that Update doesn't write
        // keeps its earlier value. It also overwrites the notice sequence Key has just read, which
        // is why each Update must read it again.
        r = *stored;
        Decoder::Update(row, r);
    } else {
        // New adds to what Key has already put into r and must leave the notice sequence, front,
        // session and reference alone.
        Decoder::New(dm, SLoginFacts(dm), row, r);
    }
    // Storing comes before reporting and does not depend on the filter, so the table is current
    // when the callback runs and also when the application is told nothing.
    table.Add(r);
    if (dm.ShouldDeliver(msg)) {
        // The callback receives a pointer to this function's local record, so the pointer is good
        // only until the callback returns.
        Decoder::Tell(dm, r);
    }
    // True means the table changed, even if the filter held the report back; false means the line
    // was set aside or stale.
    return true;
}

// ----------------------------------------------------------- orders (16002, 16004)
struct SOrderDecoder {
    using Record = CQarelFtdcOrderField;
    static COrderTable& Table(CTraderDataMgr& dm) { return dm.OrderTable(); }

    static void Key(const CRow& row, Record& r)
    {
        r.NoticeSequence = row.Int(38);
        // Three parts are expected: front, session and one reference, with Ref(0) the first part
        // after the session. A field of 1#20#300 gives front 1, session 20 and reference 300.
        const CKeyField key(row[49], 3);
        if (key.Ok()) {
            r.FrontID = key.Front();
            r.SessionID = key.Session();
            SetText(r.OrderRef, key.Ref(0));
        } else {
            // Without a usable key field, front and session are made by hashing the exchange code
            // and the business code. Later lines of the same order must repeat these two texts and
            // field 8 to reach the same record.
            r.FrontID = HashString(row[9]);
            r.SessionID = HashString(row[41]);
            SetText(r.OrderRef, row[8]);
        }
    }

    static void New(CTraderDataMgr& dm, const SLoginFacts& login, const CRow& row, Record& r)
    {
        // Broker and investor come from the login, not from the line; only UserID is taken from
        // the push.
        SetText(r.BrokerID, login.broker);
        SetText(r.InvestorID, login.user);
        SetText(r.InstrumentID, row[11]);
        SetText(r.UserID, row[6]);
        r.PriceType = row.Code(43, Dict::PriceTypeIn);
        r.Direction = row.Code(15, Dict::DirectionIn);
        r.OffsetFlags[0] = row.Code(17, Dict::OffsetIn);
        r.HedgeFlags[0] = row.Code(19, Dict::HedgeIn);
        r.LimitPrice = row.Double(22);
        r.OrderVolume = row.Int(21);
        r.ValidityType = row.Code(44, Dict::TimeConditionIn);
        r.VolumeRule = '1';
        r.MinimumVolume = row.Int(52);
        r.ConditionKind = '1';
        r.StopPrice = row.Double(45);
        r.ForcedCloseReason = '0';
        SetText(r.BusinessCode, row[41]);
        r.RequestID = row.Int(48);
        // This is field 8 even when the key field was usable, so LocalOrderNo and OrderRef may
        // differ; they come from the same text only in the fallback of Key.
        SetText(r.LocalOrderNo, row[8]);
        SetText(r.ExchangeID, returns::ExchangeIdOfCode(dm, row[9]));
        SetText(r.ClientCode, row[27]);
        // The lookup goes by r.InstrumentID, so it must stay below the line that sets that field;
        // earlier it would ask for an empty instrument.
        SetText(r.ExchangeInstrumentID, dm.GetInstrumentExchangeInstID(r.InstrumentID));
        r.SubmitStatus = row.Code(13, Dict::SubmitStatusIn);
        SetText(r.TradingDay, login.tradingDay);
        SetText(r.ExchangeOrderID, row[26]);
        r.OrderSource = '0';
        // Field 13 feeds both statuses, read once through each table. A new code in that field
        // therefore needs an entry in both SubmitStatusIn and OrderStatusIn.
        r.OrderStatus = row.Code(13, Dict::OrderStatusIn);
        r.OrderType = '0';
        r.TradedVolume = row.Int(23);
        // The remaining volume is the line's own figure; it is not worked out from OrderVolume and
        // TradedVolume.
        r.RemainingVolume = row.Int(25);
        // The insert date is the trading day of the login, while the time beside it comes from the
        // line.
        SetText(r.InsertDate, login.tradingDay);
        SetText(r.InsertTime, EitherTime(row, 29, 30));
        SetText(r.ActiveTime, row[46]);
        SetText(r.CancelTime, row[33]);
        r.SequenceNo = row.Int(5);
        SetText(r.ClientProductInfo, row[47]);
        SetText(r.StatusText, row[14]);
        r.UserForcedClose = IsForcedClose(row[18]) ? 1 : 0;
        r.ExtraNumber1 = 0;
    }

    // Only the fields that move during an order's life are rewritten. An order created with volume
    // 10 that gets a line with 4 in field 23 and 6 in field 25 then shows 4 traded and 6
    // remaining, while OrderVolume, price and insert time stay as New set them.
    static void Update(const CRow& row, Record& r)
    {
        r.SubmitStatus = row.Code(13, Dict::SubmitStatusIn);
        // Without this line the record would keep its old number, and a line older than the one
        // just applied could later pass the staleness test.
        r.NoticeSequence = row.Int(38);
        SetText(r.ExchangeOrderID, row[26]);
        r.OrderSource = '0';
        r.OrderStatus = row.Code(13, Dict::OrderStatusIn);
        r.TradedVolume = row.Int(23);
        r.RemainingVolume = row.Int(25);
        SetText(r.ActiveTime, row[46]);
        SetText(r.CancelTime, row[33]);
        r.SequenceNo = row.Int(5);
        SetText(r.StatusText, row[14]);
    }

    static void Tell(CTraderDataMgr& dm, Record& r)
    {
        // With no trader callback set, only the report is skipped; the record is already in the
        // table by now.
        if (const auto spi = dm.Callbacks().Trader()) {
            spi->OnRtnOrder(&r);
            // The log is written after the callback has returned and from the same record, which
            // the callback may write to, so it shows the record as the application left it.
            CTraderLog::OnRtnOrder_Log(&r);
        }
    }
};

// ------------------------------------------------ combination orders (16008, 16009)
struct SCombOrderDecoder {
    using Record = CQarelFtdcOrderField;
    // Combination orders live in the same table as ordinary ones, so a key must be unique across
    // both kinds.
    static COrderTable& Table(CTraderDataMgr& dm) { return dm.OrderTable(); }

    static void Key(const CRow& row, Record& r)
    {
        // The layout differs from that of ordinary orders: the sequence is in field 10 and the key
        // in field 43, against 38 and 49 there. Reading a line with the wrong decoder would yield
        // a plausible but false key.
        r.NoticeSequence = row.Int(10);
        const CKeyField key(row[43], 3);
        if (key.Ok()) {
            r.FrontID = key.Front();
            r.SessionID = key.Session();
            SetText(r.OrderRef, key.Ref(0));
        } else {
            // The same fallback as for ordinary orders, with the exchange code in field 13 and the
            // business code in field 15.
            r.FrontID = HashString(row[13]);
            r.SessionID = HashString(row[15]);
            SetText(r.OrderRef, row[8]);
        }
    }

    static void New(CTraderDataMgr& dm, const SLoginFacts& login, const CRow& row, Record& r)
    {
        SetText(r.BrokerID, login.broker);
        SetText(r.InvestorID, login.user);
        SetText(r.InstrumentID, returns::CombinationName(row[29], row[6], row[7]));
        SetText(r.UserID, row[6]);
        r.PriceType = row.Code(30, Dict::PriceTypeIn);
        r.Direction = row.Code(33, Dict::DirectionIn);
        r.OffsetFlags[0] = row.Code(34, Dict::OffsetIn);
        r.HedgeFlags[0] = row.Code(35, Dict::HedgeIn);
        r.LimitPrice = row.Double(28);
        r.OrderVolume = row.Int(27);
        r.ValidityType = row.Code(31, Dict::TimeConditionIn);
        r.VolumeRule = '1';
        r.ConditionKind = '1';
        r.ForcedCloseReason = '0';
        SetText(r.BusinessCode, row[15]);
        r.RequestID = row.Int(42);
        SetText(r.LocalOrderNo, row[8]);
        SetText(r.ExchangeID, returns::ExchangeIdOfCode(dm, row[13]));
        SetText(r.ClientCode, row[12]);
        // This depends on the combination name built into r.InstrumentID above, so the order of
        // the two lines matters.
        SetText(r.ExchangeInstrumentID, dm.GetInstrumentExchangeInstID(r.InstrumentID));
        r.SubmitStatus = row.Code(9, Dict::SubmitStatusIn);
        SetText(r.TradingDay, login.tradingDay);
        SetText(r.ExchangeOrderID, row[11]);
        r.OrderSource = '0';
        r.OrderStatus = row.Code(9, Dict::OrderStatusIn);
        // Ordinary orders get '0' here. As both kinds share one table and one callback, this value
        // lets a reader tell them apart.
        r.OrderType = '2';
        r.TradedVolume = row.Int(25);
        r.RemainingVolume = row.Int(24);
        SetText(r.InsertDate, login.tradingDay);
        SetText(r.InsertTime, EitherTime(row, 20, 21));
        SetText(r.CancelTime, row[22]);
        r.SequenceNo = row.Int(5);
        SetText(r.ClientProductInfo, row[41]);
        // Here the flag arrives as a number, whereas an ordinary order carries it as a word that
        // IsForcedClose has to recognise.
        r.UserForcedClose = row.Int(17);
        r.ExtraNumber1 = row.Int(32);
    }

    // ActiveTime and StatusText are not touched, because New does not fill them for combination
    // orders either.
    static void Update(const CRow& row, Record& r)
    {
        r.SubmitStatus = row.Code(9, Dict::SubmitStatusIn);
        r.NoticeSequence = row.Int(10);
        SetText(r.ExchangeOrderID, row[11]);
        r.OrderSource = '0';
        r.OrderStatus = row.Code(9, Dict::OrderStatusIn);
        r.TradedVolume = row.Int(25);
        r.RemainingVolume = row.Int(24);
        SetText(r.CancelTime, row[22]);
        r.SequenceNo = row.Int(5);
    }

    // Combination orders leave no call-log line of their own.
    static void Tell(CTraderDataMgr& dm, Record& r)
    {
        if (const auto spi = dm.Callbacks().Trader()) {
            spi->OnRtnOrder(&r);
        }
    }
};

// ------------------------------------------------------- exec orders (16012, 16013)
struct SExecOrderDecoder {
    using Record = CQarelFtdcExecOrderField;
    static CExecOrderTable& Table(CTraderDataMgr& dm) { return dm.ExecOrderTable(); }

    static void Key(const CRow& row, Record& r)
    {
        r.NoticeSequence = row.Int(24);
        const CKeyField key(row[31], 3);
        if (key.Ok()) {
            r.FrontID = key.Front();
            r.SessionID = key.Session();
            SetText(r.ExecOrderRef, key.Ref(0));
        } else {
            // The fallback hashes the exchange code and the business code, the fields that New
            // stores as ExchangeID and BusinessCode.
            r.FrontID = HashString(row[9]);
            r.SessionID = HashString(row[27]);
            SetText(r.ExecOrderRef, row[8]);
        }
    }

    static void New(CTraderDataMgr& dm, const SLoginFacts& login, const CRow& row, Record& r)
    {
        SetText(r.BrokerID, login.broker);
        SetText(r.InvestorID, login.user);
        SetText(r.InstrumentID, row[10]);
        SetText(r.UserID, row[6]);
        r.Volume = row.Int(13);
        r.RequestID = row.Int(30);
        SetText(r.BusinessCode, row[27]);
        r.HedgeFlag = row.Code(12, Dict::HedgeIn);
        // Char takes the character as the line has it, while the fields read with Code are
        // translated through a dictionary table.
        r.ActionType = row.Char(36);
        r.PositionDirection = row.Code(38, Dict::PosiDirectionIn);
        r.ReservePositionFlag = row.Code(39, Dict::PosiDirectionIn);
        r.CloseFlag = row.Char(40);
        SetText(r.LocalExecOrderNo, row[8]);
        SetText(r.ExchangeID, returns::ExchangeIdOfCode(dm, row[9]));
        SetText(r.ClientCode, row[15]);
        r.SubmitStatus = row.Code(11, Dict::SubmitStatusIn);
        SetText(r.TradingDay, login.tradingDay);
        SetText(r.ExchangeExecOrderID, row[14]);
        SetText(r.InsertDate, login.tradingDay);
        SetText(r.InsertTime, EitherTime(row, 16, 17));
        SetText(r.CancelTime, row[20]);
        r.ExecResult = row.Code(11, Dict::ExecResultIn);
        r.SequenceNo = row.Int(5);
        SetText(r.ClientProductInfo, row[29]);
        SetText(r.StatusText, row[25]);
        SetText(r.ActingUserID, row[19]);
    }

    // Instrument, volume, action type and insert time stay as the first line gave them; a later
    // line moves only the status, the exchange's number, the cancel time and the status text.
    static void Update(const CRow& row, Record& r)
    {
        r.SubmitStatus = row.Code(11, Dict::SubmitStatusIn);
        r.NoticeSequence = row.Int(24);
        SetText(r.ExchangeExecOrderID, row[14]);
        SetText(r.CancelTime, row[20]);
        SetText(r.StatusText, row[25]);
    }

    static void Tell(CTraderDataMgr& dm, Record& r)
    {
        if (const auto spi = dm.Callbacks().Trader()) {
            spi->OnRtnExecOrder(&r);
        }
    }
};

// ------------------------------------------------------------ quotes (16014, 16015)
struct SQuoteDecoder {
    using Record = CQarelFtdcQuoteField;
    static CQuoteTable& Table(CTraderDataMgr& dm) { return dm.QuoteTable(); }

    // front#session#quote ref#ask ref#bid ref.
    static void Key(const CRow& row, Record& r)
    {
        r.NoticeSequence = row.Int(38);
        // A quote's key has five parts, as it names its two orders as well. From 1#20#300#301#302
        // come quote reference 300, ask reference 301 and bid reference 302; RefOf uses only the
        // first of them.
        const CKeyField key(row[32], 5);
        if (key.Ok()) {
            r.FrontID = key.Front();
            r.SessionID = key.Session();
            SetText(r.QuoteRef, key.Ref(0));
            SetText(r.AskOrderRef, key.Ref(1));
            SetText(r.BidOrderRef, key.Ref(2));
        } else {
            // All three references need a fallback of their own: field 8 for the quote, 25 for the
            // ask and 24 for the bid order.
            r.FrontID = HashString(row[9]);
            r.SessionID = HashString(row[10]);
            SetText(r.QuoteRef, row[8]);
            SetText(r.AskOrderRef, row[25]);
            SetText(r.BidOrderRef, row[24]);
        }
    }

    static void New(CTraderDataMgr& dm, const SLoginFacts& login, const CRow& row, Record& r)
    {
        SetText(r.BrokerID, login.broker);
        SetText(r.InvestorID, login.user);
        SetText(r.InstrumentID, row[14]);
        SetText(r.UserID, row[6]);
        // The two sides sit in neighbouring groups of offset, price and volume: fields 18 to 20
        // for the bid and 21 to 23 for the ask. Swapping the groups would turn the quote round
        // without any error.
        r.AskPrice = row.Double(22);
        r.BidPrice = row.Double(19);
        r.AskVolume = row.Int(23);
        r.BidVolume = row.Int(20);
        r.RequestID = row.Int(31);
        SetText(r.BusinessCode, row[10]);
        r.AskOffsetFlag = row.Code(21, Dict::OffsetIn);
        r.BidOffsetFlag = row.Code(18, Dict::OffsetIn);
        r.BidHedgeFlag = '1';
        SetText(r.LocalQuoteNo, row[24]);
        SetText(r.ExchangeID, returns::ExchangeIdOfCode(dm, row[9]));
        SetText(r.ExchangeTraderID, row[29]);
        r.SubmitStatus = row.Code(11, Dict::SubmitStatusIn);
        SetText(r.TradingDay, login.tradingDay);
        SetText(r.ExchangeQuoteID, row[8]);
        // Unlike the order decoders, a quote takes its insert date from the line and not from the
        // login's trading day.
        SetText(r.InsertDate, row[46]);
        SetText(r.InsertTime, row[27]);
        SetText(r.CancelTime, row[28]);
        r.QuoteStatus = row.Code(11, Dict::OrderStatusIn);
        r.SequenceNo = row.Int(5);
    }

    // Prices, volumes and the two order references are fixed by the first line; a later one
    // changes the statuses, the exchange's number and the cancel time.
    static void Update(const CRow& row, Record& r)
    {
        r.NoticeSequence = row.Int(38);
        r.SubmitStatus = row.Code(11, Dict::SubmitStatusIn);
        SetText(r.ExchangeQuoteID, row[8]);
        SetText(r.CancelTime, row[28]);
        r.QuoteStatus = row.Code(11, Dict::OrderStatusIn);
    }

    static void Tell(CTraderDataMgr& dm, Record& r)
    {
        if (const auto spi = dm.Callbacks().Trader()) {
            spi->OnRtnQuote(&r);
        }
    }
};

// ------------------------------------------------------------ match orders (16016)
struct SMatchOrderDecoder {
    using Record = COVMatchOrderField;
    static CMatchOrderTable& Table(CTraderDataMgr& dm) { return dm.MatchOrderTable(); }

    static void Key(const CRow& row, Record& r)
    {
        r.NoticeSequence = row.Int(37);
        // The key is again front, session and one reference, here in field 42.
        const CKeyField key(row[42], 3);
        if (key.Ok()) {
            r.FrontID = key.Front();
            r.SessionID = key.Session();
            SetText(r.OrderRef, key.Ref(0));
        } else {
            r.FrontID = HashString(row[11]);
            r.SessionID = HashString(row[9]);
            SetText(r.OrderRef, row[10]);
        }
    }

    static void New(CTraderDataMgr& dm, const SLoginFacts& login, const CRow& row, Record& r)
    {
        SetText(r.BrokerID, login.broker);
        // The investor is read from the line here, while the other decoders use the login's user.
        SetText(r.InvestorID, row[7]);
        SetText(r.InstrumentID, returns::CombinationName(row[13], row[14], row[15]));
        SetText(r.UserID, row[6]);
        r.Direction = row.Char(19);
        r.Volume = row.Int(23);
        SetText(r.LocalOrderNo, row[10]);
        SetText(r.ExchangeOrderID, row[21]);
        SetText(r.InsertDate, row[8]);
        SetText(r.InsertTime, row[24]);
        SetText(r.UpdateTime, row[24]);
        SetText(r.CancelTime, row[26]);
        SetText(r.ActingUserID, row[27]);
        r.SequenceNo = row.Int(5);
        SetText(r.ClientProductInfo, row[40]);
        // Field 8 serves as both insert date and trading day, so of the login's facts only the
        // broker is used for a match order.
        SetText(r.TradingDay, row[8]);
        r.OrderSource = '0';
        r.OrderStatus = row.Code(30, Dict::OrderStatusIn);
        r.SubmitStatus = row.Code(30, Dict::SubmitStatusIn);
        r.OrderType = '2';
        r.TradedVolume = row.Int(39);
        SetText(r.ClientCode, row[12]);
        SetText(r.ExchangeID, returns::ExchangeIdOfCode(dm, row[11]));
        SetText(r.StatusText, row[9]);
        r.RemainingVolume = row.Int(41);
        r.OffsetFlag = row.Char(49);
        r.HedgeFlag = row.Char(50);
        r.MatchType = row.Char(19);
        r.BrokerOrderSeqNo = row.Int(38);
    }

    static void Update(const CRow& row, Record& r)
    {
        SetText(r.ExchangeOrderID, row[21]);
        SetText(r.InsertTime, row[24]);
        SetText(r.UpdateTime, row[24]);
        SetText(r.CancelTime, row[26]);
        r.NoticeSequence = row.Int(37);
        r.OrderStatus = row.Code(30, Dict::OrderStatusIn);
    }

    static void Tell(CTraderDataMgr& dm, Record& r)
    {
        // Match orders go out through the Xtr callback, not the Trader one. An application that
        // has set only the latter gets no report, though the table is still kept current.
        if (const auto spi = dm.Callbacks().Xtr()) {
            spi->OnRtnMatchOrder(&r);
        }
    }
};

// Notes the key of a return as one of a record placed before this login.
template <class Decoder>
void NoteEarlierKey(CTraderDataMgr& dm, const CRow& row)
{
    // Using the decoder's own Key makes the noted key identical to the one ApplyOrderReturn
    // computes later, hashed fallback included. The record is only scratch space: no table is
    // changed and no callback runs.
    typename Decoder::Record r{};
    Decoder::Key(row, r);
    dm.NoteEarlierRef(r.FrontID, r.SessionID, RefOf(r));
}

}  // namespace

void CTraderDataMgr::NoteEarlierReturn(const SOVFMsgField& msg)
{
    const CRow row(msg.Text);
    // A return and its action share one decoder because they share one layout. Each number must be
    // paired with the decoder its push handler uses, or the keys noted here would never match
    // those of later lines.
    switch (msg.FuncNo) {
    case Push::Order:
    case Push::OrderAction:
        NoteEarlierKey<SOrderDecoder>(*this, row);
        break;
    case Push::CombOrder:
    case Push::CombOrderAction:
        NoteEarlierKey<SCombOrderDecoder>(*this, row);
        break;
    case Push::ExecOrder:
    case Push::ExecOrderAction:
        NoteEarlierKey<SExecOrderDecoder>(*this, row);
        break;
    case Push::Quote:
    case Push::QuoteAction:
        NoteEarlierKey<SQuoteDecoder>(*this, row);
        break;
    case Push::MatchOrder:
        NoteEarlierKey<SMatchOrderDecoder>(*this, row);
        break;
    case Push::Trade: {
        // The fill's order, when the line names it.
        const CKeyField key(row[48], 3);
        // There is no hashed fallback here: a fill without a usable key notes nothing.
        if (key.Ok()) {
            NoteEarlierRef(key.Front(), key.Session(), key.Ref(0));
        }
        break;
    }
    // Other pushes carry no order reference that is tracked here, so they are passed over.
    default:
        break;
    }
}

bool CTraderDataMgr::OnRtnOrderPush(SOVFMsgField& msg)
{
    // The result is that of ApplyOrderReturn: true when the order table changed, not when the
    // application was told.
    return ApplyOrderReturn<SOrderDecoder>(*this, msg);
}

bool CTraderDataMgr::OnRtnCombOrderPush(SOVFMsgField& msg)
{
    return ApplyOrderReturn<SCombOrderDecoder>(*this, msg);
}

bool CTraderDataMgr::OnRtnExecOrderPush(SOVFMsgField& msg)
{
    return ApplyOrderReturn<SExecOrderDecoder>(*this, msg);
}

bool CTraderDataMgr::OnRtnQuotePush(SOVFMsgField& msg)
{
    return ApplyOrderReturn<SQuoteDecoder>(*this, msg);
}

bool CTraderDataMgr::OnRtnMatchOrderPush(SOVFMsgField& msg)
{
    return ApplyOrderReturn<SMatchOrderDecoder>(*this, msg);
}

}  // namespace ov
