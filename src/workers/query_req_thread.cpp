#include "workers/query_req_thread.h"

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "datamgr/data_mgr.h"
#include "datamgr/field_text.h"
#include "foundation/code_dict.h"
#include "foundation/gbk.h"
#include "foundation/text_util.h"
#include "protocol/call_log.h"
#include "protocol/line_writer.h"
#include "protocol/row_reader.h"
#include "transport/bridge.h"
#include "workers/answer_frame.h"
#include "workers/push_line.h"
#include "workers/query_answers.h"

namespace ov {

using namespace OrvantisAPI;

// One query in hand: the message, its instance and connection, and the
// exchanges that every handler is made of.
class CQueryExchange {
public:
    // The answer that stands for "success without records".
    static constexpr const char* kNoRecords = "A|||Y|0||";

    CQueryExchange(IInstanceHost& instance, SOVFMsgField& msg, CTraderQueues& queues, int connection)
        : m_instance(instance),
          m_dataMgr(instance.DataMgr()),
          m_msg(msg),
          m_queues(queues),
          m_connection(connection),
          m_loginKey(m_dataMgr.LoginKey())
    {
        m_fetch = "R|||0|" + m_loginKey + "|";
    }

    IInstanceHost& Instance() { return m_instance; }
    CTraderDataMgr& DataMgr() { return m_dataMgr; }
    SOVFMsgField& Msg() { return m_msg; }
    const std::string& LoginKey() const { return m_loginKey; }
    int Connection() const { return m_connection; }

    // Sets the message's text aside, whole, as the request, clears it and
    // sends the request; the answer arrives in the text. 0 or the
    // transport's code. The request's late fields take the values of the
    // login now in force.
    int Send()
    {
        std::string request(m_msg.Text, strnlen(m_msg.Text, sizeof m_msg.Text));
        if (m_msg.Reserved != 0) {
            request = WithLateFields(request, static_cast<uint32_t>(m_msg.Reserved));
            m_msg.Reserved = 0;
        }
        return SendLine(request.c_str(), m_msg);
    }
    // Asks for the next record of the pending answer into the text.
    int Fetch() { return SendLine(m_fetch.c_str(), m_msg); }
    int Fetch(SOVFMsgField& into) { return SendLine(m_fetch.c_str(), into); }
    int SendLine(const char* request, SOVFMsgField& into)
    {
        std::memset(into.Text, 0, sizeof into.Text);
        return transport::TransportSendToServer(m_connection, request, into.Text, sizeof into.Text);
    }

    // The error block of a transport failure, of a refusal ("N": the
    // gateway's code and text in fields 4 and 5) and of a success.
    void ReportTransport(int code)
    {
        std::memset(&m_msg.RspInfo, 0, sizeof m_msg.RspInfo);
        m_msg.RspInfo.ErrorID = code;
        transport::TransportGetErrorMsg(code, m_msg.RspInfo.ErrorMsg, sizeof m_msg.RspInfo.ErrorMsg);
        m_msg.RspInfo.ErrorMsg[sizeof m_msg.RspInfo.ErrorMsg - 1] = '\0';
    }
    void ReportRefusal(const SRefusal& refusal)
    {
        std::memset(&m_msg.RspInfo, 0, sizeof m_msg.RspInfo);
        m_msg.RspInfo.ErrorID = refusal.errorId;
        SetText(m_msg.RspInfo.ErrorMsg, refusal.errorMsg);
    }
    void ReportSuccess()
    {
        std::memset(&m_msg.RspInfo, 0, sizeof m_msg.RspInfo);
        SetText(m_msg.RspInfo.ErrorMsg, OV_GBK("正确"));
    }

    // Hands the message to the query-answer thread.
    void Answer() { m_queues.Deliver(TQ_QRY_RSP, m_msg, m_instance.Callbacks().released); }
    void Answer(const char* text, bool last)
    {
        SetText(m_msg.Text, text);
        m_msg.IsLast = last ? 1 : 0;
        Answer();
    }
    // Posts a message to the return queue.
    void Return(const SOVFMsgField& msg) { m_queues.Deliver(TQ_RTN, msg, m_instance.Callbacks().released); }
    // A rebuilt line as a return of the library's own (source 2001).
    void ReturnLine(int code, const CPushLine& line)
    {
        SOVFMsgField out = m_msg;
        out.FuncNo = code;
        out.RequestID = Source::Library;
        out.IsLast = 0;
        line.WriteTo(out.Text);
        Return(out);
    }

private:
    // The line with each field of `late` (LateField bits) written again from
    // the login information and the trading day; every other field, empty
    // ones too, as it stands.
    std::string WithLateFields(const std::string& line, uint32_t late) const
    {
        std::vector<std::string> fields(1);
        for (const char ch : line) {
            if (ch == '|') {
                fields.emplace_back();
            } else {
                fields.back() += ch;
            }
        }
        const SLoginInfo login = m_dataMgr.LoginInfo();
        const std::string tradingDay = m_dataMgr.TradingDay();
        for (size_t k = LateField::kFirstLogin; k < LateField::kLimit; ++k) {
            if ((late & (uint32_t{1} << k)) == 0) {
                continue;
            }
            if (fields.size() <= k) {
                fields.resize(k + 1);
            }
            switch (k) {
            case 4:
                fields[k] = FieldView(login.BrokerID);
                break;
            case 5:
                fields[k] = FieldView(login.ProductInfo);
                break;
            case 6:
                fields[k] = FieldView(login.UserID);
                break;
            case 7:
                fields[k] = FieldView(login.Password);
                break;
            default:
                fields[k] = tradingDay;
                break;
            }
        }
        std::string joined = fields[0];
        for (size_t k = 1; k < fields.size(); ++k) {
            joined.append(1, '|').append(fields[k]);
        }
        return joined;
    }

    IInstanceHost& m_instance;
    CTraderDataMgr& m_dataMgr;
    SOVFMsgField& m_msg;
    CTraderQueues& m_queues;
    const int m_connection;
    const std::string m_loginKey;
    std::string m_fetch;
};

namespace {

bool IsRefusal(const CRow& answer)
{
    return RefusalOf(answer).has_value();
}

// ============================================================ answers

// The queries that the library answers itself go on unsent.
void ForwardToRspQry(CQueryExchange& q)
{
    q.Answer();
}

// One answer line, marked last.
void QrySingleAnswer(CQueryExchange& q)
{
    SOVFMsgField& msg = q.Msg();
    msg.IsLast = 1;
    const int r = q.Send();
    if (r != 0) {
        q.ReportTransport(r);
    } else if (const CRow answer(msg.Text); const std::optional<SRefusal> refusal = RefusalOf(answer)) {
        q.ReportRefusal(*refusal);
    } else {
        q.ReportSuccess();
    }
    q.Answer();
}

// The header of a multi-record answer: false when the query ended there
// (an error, or no records), with that answer handed on; else the count.
// `onHeader` sees a header that is not a refusal before anything else.
bool OpenRecords(CQueryExchange& q, int& count, void (*onHeader)(CQueryExchange&, const CRow&) = nullptr)
{
    SOVFMsgField& msg = q.Msg();
    const int r = q.Send();
    if (r != 0) {
        q.ReportTransport(r);
        q.Answer();
        return false;
    }
    const CRow header(msg.Text);
    if (const std::optional<SRefusal> refusal = RefusalOf(header)) {
        q.ReportRefusal(*refusal);
        q.Answer();
        return false;
    }
    if (onHeader != nullptr) {
        onHeader(q, header);
    }
    count = header.Int(4);
    if (count <= 0) {
        q.Answer();  // "Y" with no records: the header alone
        return false;
    }
    return true;
}

// Fetches `fetches` records and hands each on, the last one marked; a
// failed fetch ends the query with its error, marked last (false). `each`
// sees every record before it is handed on.
bool FetchRecords(CQueryExchange& q, int fetches, const std::function<void(const CRow&)>& each = nullptr)
{
    SOVFMsgField& msg = q.Msg();
    for (int i = 0; i < fetches; ++i) {
        msg.IsLast = 0;
        const int r = q.Fetch();
        if (r != 0) {
            q.ReportTransport(r);
            msg.IsLast = 1;
            q.Answer();
            return false;
        }
        if (each) {
            each(CRow(msg.Text));
        }
        msg.IsLast = i == fetches - 1 ? 1 : 0;
        q.Answer();
    }
    return true;
}

// Every query without a handler of its own: N records after the header.
void QryRecords(CQueryExchange& q)
{
    int count = 0;
    if (OpenRecords(q, count)) {
        FetchRecords(q, count);
    }
}

// 6128: a query for one hedge flag gets only the rows of that flag from
// its decoder; when no row has it, an answer without records follows the
// last row, so that the query still ends with a last callback.
void QryExchangeMarginRate(CQueryExchange& q)
{
    int count = 0;
    if (!OpenRecords(q, count)) {
        return;
    }
    const char hedge = RequestRecord<CQarelFtdcQryExchangeMarginRateField>(q.Msg()).HedgeFlag;
    bool delivered = false;
    const auto see = [&](const CRow& row) { delivered = delivered || ExchangeMarginRateHedge(hedge, row); };
    if (FetchRecords(q, count, see) && !delivered) {
        q.Answer(CQueryExchange::kNoRecords, true);
    }
}

// 6114: the withdraw quota (6052) is asked first on the same connection,
// for the trading-account decoder; its outcome does not stop the query.
void QryTradingAccount(CQueryExchange& q)
{
    q.DataMgr().QueryWithdrawQuota(q.Connection());
    QryRecords(q);
}

// 6042: the count of a bank-account answer is one more than the records it
// holds, so N - 1 are fetched; a count of 1 is an answer without records.
void QryContractBank(CQueryExchange& q)
{
    int count = 0;
    if (!OpenRecords(q, count)) {
        return;
    }
    if (count == 1) {
        q.Answer(CQueryExchange::kNoRecords, false);
        return;
    }
    FetchRecords(q, count - 1);
}

// 60421: the bank accounts of function 6042 (N - 1 records), or only the
// one of the request's bank; the fetches stop at its record.
void QryAccountregister(CQueryExchange& q)
{
    SOVFMsgField& msg = q.Msg();
    int count = 0;
    if (!OpenRecords(q, count)) {
        return;
    }
    if (count == 1) {
        q.Answer(CQueryExchange::kNoRecords, false);
        return;
    }
    const auto request = RequestRecord<CQarelFtdcQryAccountregisterField>(msg);
    const std::string bank(FieldView(request.BankID));
    const int fetches = count - 1;
    for (int i = 0; i < fetches; ++i) {
        const bool lastFetch = i == fetches - 1;
        msg.IsLast = 0;
        const int r = q.Fetch();
        if (r != 0) {
            q.ReportTransport(r);
            msg.IsLast = 1;
            q.Answer();
            return;
        }
        if (IsBlankText(bank)) {
            msg.IsLast = lastFetch ? 1 : 0;
            q.Answer();
            continue;
        }
        if (CRow(msg.Text)[4] == bank) {
            msg.IsLast = 1;
            q.Answer();
            return;
        }
        if (lastFetch) {
            q.Answer(CQueryExchange::kNoRecords, true);
        }
    }
}

// 6043: the transfers, filtered; the kept ones are handed on after the
// last fetch, so that the last of them can be marked.
void QryTransferSerial(CQueryExchange& q)
{
    SOVFMsgField& msg = q.Msg();
    int count = 0;
    if (!OpenRecords(q, count)) {
        return;
    }
    const auto request = RequestRecord<CQarelFtdcQryTransferSerialField>(msg);
    const std::string bank(FieldView(request.BankID));
    std::vector<std::string> kept;
    for (int i = 0; i < count; ++i) {
        const int r = q.Fetch();
        if (r != 0) {
            q.ReportTransport(r);
            msg.IsLast = 1;
            q.Answer();
            return;
        }
        const CRow row(msg.Text);
        const std::string_view kind = row[17];
        const bool kindKept = kind == "01" || kind == "02" || kind == "05";
        if (kindKept && row.Int(16) == 0 && (IsBlankText(bank) || row[14] == bank)) {
            kept.emplace_back(msg.Text);
        }
    }
    if (kept.empty()) {
        q.Answer(CQueryExchange::kNoRecords, true);
        return;
    }
    for (size_t i = 0; i < kept.size(); ++i) {
        q.Answer(kept[i].c_str(), i + 1 == kept.size());
    }
}

// 3001: the header carries what every record of the answer shares; it is
// kept in the data manager for the decoder before the records come.
void KeepUserProductUrl(CQueryExchange& q, const CRow& header)
{
    COVUserProductUrlField info{};
    SetText(info.BrokerID, q.DataMgr().LoginInfo().BrokerID);
    SetText(info.Text1, header[5]);
    SetText(info.Text2, header[6]);
    SetText(info.Text3, header[7]);
    SetText(info.Text4, header[8].substr(0, 20));
    info.Number1 = header.Double(9);
    SetText(info.Text5, header[12]);
    SetText(info.Text6, header[13]);
    q.DataMgr().SetUserProductUrlInfo(info);
}

void QryUserProductUrl(CQueryExchange& q)
{
    int count = 0;
    if (OpenRecords(q, count, KeepUserProductUrl)) {
        FetchRecords(q, count);
    }
}

// ================================================ re-synchronisation
// After a login the current state on the gateway is rebuilt into push
// lines, so that it reaches the tables and the return callbacks by the
// road of live pushes. Failures end a handler silently.

// Sends the query and fetches its records, calling each(record) for every
// one; false when it ended early (nothing, a refusal or a failed fetch).
template <class F>
bool ForEachRecord(CQueryExchange& q, F&& each)
{
    SOVFMsgField& msg = q.Msg();
    if (q.Send() != 0) {
        return false;
    }
    int count = 0;
    {
        const CRow header(msg.Text);
        if (header[3] != "Y") {
            return false;
        }
        count = header.Int(4);
    }
    if (count <= 0) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (q.Fetch() != 0) {
            return false;
        }
        const CRow record(msg.Text);
        each(record);
    }
    return true;
}

constexpr const char* kWaiting = OV_GBK("等待发出");

// An order (16002), as the gateway pushes a new one.
// clang-format off
constexpr SCell kSyncOrder[] = {
    "B", "Z", "", "16002", "QhSrvAll", "", "", A(3), A(4), A(5),         // 0..9
    "", A(34), "", "n", kWaiting, A(11), "", A(9), "", A(10),            // 10..19
    "", A(13), A(12), "0", "0", A(13), A(17), A(20), A(7), A(18),        // 20..29
    A(19), A(21), A(22), "", A(24), A(25), A(26), "1", "0", "",          // 30..39
    "0", A(31), A(32), A(38), A(39), A(41), A(42), A(44), A(45), A(46),  // 40..49
};
// clang-format on
static_assert(FieldCount(kSyncOrder) == 50);

// A combination order (16008).
// clang-format off
constexpr SCell kSyncCombOrder[] = {
    "B", "Z", "", "16008", "QhSrvAll", "", "", A(3), A(4), "n",           // 0..9
    "0", A(17), A(20), A(5), A(25), A(31), A(32), A(29), A(43), A(26),    // 10..19
    A(18), A(19), "", A(22), A(13), "0", "0", A(13), A(12), A(33),        // 20..29
    A(38), A(39), A(40), A(11), A(9), A(10), A(34), A(35), A(36), A(37),  // 30..39
    "0", A(44), A(45), A(46), "", "", "1",                                // 40..46
};
// clang-format on
static_assert(FieldCount(kSyncCombOrder) == 47);

// An order's status letter that ends it: erroneous, refused, cancelled.
bool IsEndedStatus(char status)
{
    return status == 'e' || status == 'q' || status == 'd';
}

// 61451: every order twice: as it was entered, then as it stands.
void SyncOrders(CQueryExchange& q)
{
    const std::string user = q.DataMgr().LoginInfo().UserID;
    ForEachRecord(q, [&](const CRow& r) {
        const bool ended = IsEndedStatus(r.Char(8));
        if (r.IsBlank(35)) {
            CPushLine line(kSyncOrder, r, user);
            q.ReturnLine(Push::Order, line);
            const int code = ended ? Push::OrderAction : Push::Order;
            line.Set(3, std::to_string(code));
            line.Set(13, r[8]).Set(14, CodeToText(r.Char(8), TextTable::OrderStatusText));
            line.Set(23, r[16]).Set(24, r[15]).Set(25, r[14]).Set(33, r[23]).Set(38, r[28]);
            q.ReturnLine(code, line);
        } else {
            CPushLine line(kSyncCombOrder, r, user);
            q.ReturnLine(Push::CombOrder, line);
            const int code = ended ? Push::CombOrderAction : Push::CombOrder;
            line.Set(3, std::to_string(code));
            line.Set(9, r[8]).Set(10, r[28]).Set(22, r[23]).Set(24, r[14]).Set(25, r[16]).Set(26, r[15]);
            q.ReturnLine(code, line);
        }
    });
}

// An exec order (16012 or, in field 3, 16013 for one that has ended).
// clang-format off
constexpr SCell kSyncExecOrder[] = {
    "B", "Z", "", "16012", "QhSrvAll", "", "", A(3), A(4), A(5),        // 0..9
    A(6), A(7), A(8), A(9), A(11), A(12), A(13), A(14), A(15), A(16),   // 10..19
    A(17), A(19), A(20), "", A(21), A(22), A(23), A(24), A(25), A(30),  // 20..29
    A(31), A(32), "", "", "", "", A(33), A(34), A(35), A(36),           // 30..39
    A(37),                                                              // 40
};
// clang-format on
static_assert(FieldCount(kSyncExecOrder) == 41);

// 62571: one line per exec order; the exec-order decoder reads both codes.
void SyncExecOrders(CQueryExchange& q)
{
    ForEachRecord(q, [&](const CRow& r) {
        CPushLine line(kSyncExecOrder, r);
        const char status = r.Char(7);
        if (status == 'f' || status == 'd' || status == '3' || status == '6') {
            line.Set(3, "16013");
        }
        q.ReturnLine(Push::ExecOrder, line);
    });
}

// A trade (16005).
// clang-format off
constexpr SCell kSyncTrade[] = {
    "B", "Z", "", "16005", "QhSrvAll", "", "", kUser, A(3), A(4),    // 0..9
    A(5), "", "", A(6), A(7), A(8), A(9), A(10), A(11), A(12),       // 10..19
    A(13), A(14), "", A(15), "", A(16), A(17), A(18), A(19), A(20),  // 20..29
    A(21), A(22), A(23), A(24), "0", A(25),                          // 30..35
};
// clang-format on
static_assert(FieldCount(kSyncTrade) == 36);

// A match order (16016).
// clang-format off
constexpr SCell kSyncMatchOrder[] = {
    "B", "Z", "", "16016", "", "", A(7), A(10), A(4), A(5),  // 0..9
    A(6), A(8), A(9), A(11, 51),                             // 10..53
};
// clang-format on
static_assert(FieldCount(kSyncMatchOrder) == 54);

// Keeps a rebuilt line in the trade-flow table under its exchange code and
// trade (or match) number.
void KeepTradeFlow(CQueryExchange& q, int code, const CPushLine& line, std::string_view exchange,
                   std::string_view number)
{
    SOVFMsgField out = q.Msg();
    out.FuncNo = code;
    out.RequestID = Source::Library;
    out.IsLast = 0;
    line.WriteTo(out.Text);
    STradeFlowKey key{};
    SetText(key.ExchangeCode, exchange);
    SetText(key.TradeID, number);
    q.DataMgr().AddTradeFlow(key, out);
}

// 60131: the trades go into the trade-flow table, which then replays
// everything it holds (the flow file's trades and the match orders among
// them) in first-seen order. The replay follows whatever the query gave,
// nothing or an error included: what the table collected before is not
// delivered any other way.
void SyncTrades(CQueryExchange& q)
{
    const std::string user = q.DataMgr().LoginInfo().UserID;
    ForEachRecord(q,
                  [&](const CRow& r) { KeepTradeFlow(q, Push::Trade, CPushLine(kSyncTrade, r, user), r[3], r[19]); });
    q.DataMgr().ReplayTradeFlow();
}

// 63291: the match orders, kept for the trades' replay.
void SyncMatchOrders(CQueryExchange& q)
{
    ForEachRecord(
        q, [&](const CRow& r) { KeepTradeFlow(q, Push::MatchOrder, CPushLine(kSyncMatchOrder, r), r[8], r[6]); });
}

// A rebuilt instrument status (16006), read through the exchange-status
// table's start-up rows.
// clang-format off
constexpr SCell kSyncInstrumentStatus[] = {
    "B", "", "", "16006", "QhSrvAll", "", "", "", "6", "",  // 0..9
    "", "", "", "", "", "", "", A(6), A(3), A(5),           // 10..19
};
// clang-format on
static_assert(FieldCount(kSyncInstrumentStatus) == 20);

// 60261: the trading states of the instruments.
void SyncInstrumentStatus(CQueryExchange& q)
{
    ForEachRecord(q, [&](const CRow& r) { q.ReturnLine(Push::Notice, CPushLine(kSyncInstrumentStatus, r)); });
}

// 60361: the legs of the open combination positions, into the data
// manager, named once all are there.
void LoadOpenCombinePosition(CQueryExchange& q)
{
    CTraderDataMgr& dataMgr = q.DataMgr();
    const SApiInstanceInfo& info = q.Instance().Info();
    const std::string tradingDay = dataMgr.TradingDay();
    const std::string broker = dataMgr.LoginInfo().BrokerID;
    SOVFMsgField& msg = q.Msg();
    if (q.Send() != 0) {
        return;
    }
    int count = 0;
    {
        const CRow header(msg.Text);
        if (header[3] != "Y") {
            if (IsRefusal(header)) {
                CTraderLog::Message_Log("Query OpenCombinePosition failed!");
            }
            return;
        }
        count = header.Int(4);
    }
    for (int i = 0; i < count; ++i) {
        if (q.Fetch() != 0) {
            return;  // the names stay unbuilt
        }
        const CRow r(msg.Text);
        COVInvestorOpenCombinePositionField leg{};
        SetText(leg.TradingDay, tradingDay);
        SetText(leg.OpenDate, r[12]);
        SOVFExchangeInfoField probe{};
        SetText(probe.ExchangeCode, r[4]);
        if (const auto exchange = dataMgr.ExchangeTable().Find(probe)) {
            SetText(leg.ExchangeID, exchange->Exchange.ExchangeID);
        }
        SetText(leg.BrokerID, broker);
        SetText(leg.InvestorID, r[6]);
        SetText(leg.CombinationTradeID, r[10]);
        SetText(leg.TradeID, r[14]);
        if (r.IsBlank(40)) {
            SetText(leg.InstrumentID, std::string(r[15]) + std::string(r[16]));
        } else {
            SetText(leg.InstrumentID, r[40]);
        }
        leg.HedgeFlag = LoadWord(info.SysMode) == 3 ? r.Char(20) : r.Code(20, Dict::HedgeIn);
        leg.Direction = r.Code(21, Dict::DirectionIn);
        leg.TotalAmount = r.Int(18);
        leg.Margin = r.Double(30);
        leg.ExchangeMarginAmount = r.Double(31);
        leg.MarginRateByAmount = r.Double(29);
        leg.LegID = r.Int(8);
        leg.LegMultiple = r.Int(38);
        SetText(leg.CombInstrumentID, LoadWord(info.Pa5457) == 1 ? r[39] : std::string_view(" "));
        SCombPositionKey key{};
        SetText(key.CombPositionID, r[10]);
        SetText(key.StrategyCode, r[35]);
        dataMgr.AddCombPosition(key, leg);
    }
    if (count > 0 && LoadWord(info.Pa5457) == 0) {
        dataMgr.BuildCombInstrumentNames();
    }
}

// ================================================ the order of a trade

constexpr const char* kForcedClose = OV_GBK("强平");

// The order of a trade, as an order push (16002); field 18 is set to the
// forced-close text when the order closed by force.
// clang-format off
constexpr SCell kTradeOrder[] = {
    "B", "", "", "16002", "QhSrvAll", "", "", A(3), A(4), A(5),          // 0..9
    "", A(34), "", "n", kWaiting, A(11), "", A(9), "", A(10),            // 10..19
    "", A(13), A(12), "", "", A(13), A(17), A(20), A(7), A(18),          // 20..29
    A(19), A(21), A(22), A(23), A(24), A(25), A(26), "1", "0", "",       // 30..39
    "0", A(31), A(32), A(38), A(39), A(41), A(42), A(44), A(45), A(46),  // 40..49
};
// clang-format on
static_assert(FieldCount(kTradeOrder) == 50);

// The order of a trade, as a combination-order push (16008).
// clang-format off
constexpr SCell kTradeCombOrder[] = {
    "B", "", "", "16008", "QhSrvAll", "", "", A(3), A(4), A(8),            // 0..9
    A(28), A(17), A(20), A(5), A(25), A(31), A(32), A(29), A(43), A(26),   // 10..19
    A(18), A(19), A(23), A(22), A(14), A(16), A(15), A(13), A(12), A(33),  // 20..29
    A(38), A(39), A(40), A(11), A(9), A(10), A(34), A(35), A(36), A(37),   // 30..39
    "0", A(44), A(45), A(46), "", "", "1",                                 // 40..46
};
// clang-format on
static_assert(FieldCount(kTradeCombOrder) == 47);

// 61452: a trade arrived whose order the data manager does not know. The
// order is asked for and posted first; then the trade itself goes back to
// the return queue (code 16005, otherwise untouched, so that its mark of
// having been re-queried once travels with it).
void FetchOrderOfTrade(CQueryExchange& q)
{
    SOVFMsgField& msg = q.Msg();
    SOVFMsgField order = msg;
    order.RequestID = Source::Library;
    msg.FuncNo = Push::Trade;
    {
        const CRow trade(msg.Text);
        const std::string request = "R||0|6145|" + q.LoginKey() + "|" + std::string(trade[10]) + "|" +
                                    std::string(trade[8]) + "|" + std::string(trade[36]) + "|";
        q.SendLine(request.c_str(), order);  // a failure leaves no "Y" to read
    }
    const CRow header(order.Text);
    const int count = header[3] == "Y" ? header.Int(4) : 0;
    for (int i = 0; i < count; ++i) {
        if (q.Fetch(order) != 0) {
            break;
        }
        const CRow r(order.Text);
        if (r.IsBlank(35)) {
            CPushLine line(kTradeOrder, r);
            if (r.Int(29) != 0) {
                line.Set(18, kForcedClose);
            }
            order.FuncNo = Push::Order;
            line.WriteTo(order.Text);
        } else {
            order.FuncNo = Push::CombOrder;
            CPushLine(kTradeCombOrder, r).WriteTo(order.Text);
        }
        q.Return(order);
    }
    q.Return(msg);
}

std::map<int, CTraderReqQryThread::Handler> BuildHandlers()
{
    return {
        {Func::QryBrokerTradingAlgos, ForwardToRspQry},
        {Func::QrySettlementInfoConfirm, ForwardToRspQry},
        {Func::QryInstrument, ForwardToRspQry},
        {Func::QryInvestorOpenCombinePosition, ForwardToRspQry},
        {Func::QryDepthMarketDataOne, QrySingleAnswer},
        {Func::QryMaxOrderVolumeOpen, QrySingleAnswer},
        {Func::QryCFMMCTradingAccountKey, QrySingleAnswer},
        {Func::Xtr6093, QrySingleAnswer},
        {Func::QryMaxOrderVolumeComb, QrySingleAnswer},
        {Func::QryExecOrderVolume2, QrySingleAnswer},
        {Func::Option6259, QrySingleAnswer},
        {Func::Xtr6331, QrySingleAnswer},
        {Func::QueryBankAccountMoney, QrySingleAnswer},
        {Func::QryTradingAccount, QryTradingAccount},
        {Func::QryExchangeMarginRate, QryExchangeMarginRate},
        {Func::QryContractBank, QryContractBank},
        {Func::QryAccountregister, QryAccountregister},
        {Func::QryTransferSerial, QryTransferSerial},
        {Func::QryUserProductUrl, QryUserProductUrl},
        {Msg::ResyncInstrumentStatus, SyncInstrumentStatus},
        {Msg::ResyncOrders, SyncOrders},
        {Msg::ResyncExecOrders, SyncExecOrders},
        {Msg::ResyncMatchOrders, SyncMatchOrders},
        {Msg::ResyncTrades, SyncTrades},
        {Msg::LoadCombPositions, LoadOpenCombinePosition},
        {Msg::FetchTradeOrder, FetchOrderOfTrade},
    };
}

}  // namespace

CTraderReqQryThread::CTraderReqQryThread(IInstanceRegistry& registry)
    : CWorkerThread("CTraderReqQryThread", registry, TQ_QRY_REQ), m_handlers(BuildHandlers())
{}

CTraderReqQryThread::~CTraderReqQryThread()
{
    Stop();
}

void CTraderReqQryThread::Handle(IInstanceHost& instance, SOVFMsgField& msg)
{
    if (m_registry.CheckQueryConnection(msg) != 0) {
        return;  // put back, answered with the connection's error, or dropped
    }
    CQueryExchange query(instance, msg, m_registry.Queues(), QueryConnection(instance.Info().ConnIndex));
    const auto handler = m_handlers.find(msg.FuncNo);
    (handler != m_handlers.end() ? handler->second : QryRecords)(query);
}

}  // namespace ov
