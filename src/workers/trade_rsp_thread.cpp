#include "workers/trade_rsp_thread.h"

#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "datamgr/data_mgr.h"
#include "datamgr/field_text.h"
#include "foundation/code_dict.h"
#include "foundation/gbk.h"
#include "foundation/text_util.h"
#include "protocol/call_log.h"
#include "workers/answer_frame.h"
#include "workers/cnd_order_fields.h"
#include "workers/push_line.h"

namespace ov {

using namespace OrvantisAPI;
using Spi = CQarelFtdcTraderSpi;

namespace {

// ================================================================ push lines
// The lines of the gateway's form that successful order-type requests are
// rebuilt into; A(n) is answer field n, kUser the login's user number and
// kKey the order key "front#session#reference" of the request.

// 16002, an order inserted (6021).
constexpr SCell kOrderLine[] = {
    "B",       "", "", "16002", "", "", "", kUser,  // 0..7
    A(4, 32),                                       // 8..36
    "0",       "", "", "0",                         // 37..40
    A(33, 41),                                      // 41..49
};
static_assert(FieldCount(kOrderLine) == 50);

// 16008, a combination order inserted (6101); fields 6, 7 and 29 are then
// set to the order's own instrument (NameCombInstrument).
constexpr SCell kCombOrderLine[] = {
    "B",       "", "", "16008", "", "", "",  // 0..6
    A(4, 36),                                // 7..39
    "0",                                     // 40
    A(45, 47),                               // 41..43
};
static_assert(FieldCount(kCombOrderLine) == 44);

// 16004, an order action (6022).
constexpr SCell kOrderActionLine[] = {
    "B",   "",    "",    "16004", "", "", "", kUser,  // 0..7
    A(5),  A(14),                                     // 8, 9
    "",    "",    "",                                 // 10..12
    A(7),  A(8),                                      // 13, 14
    "",    "",    "",    "",      "", "",             // 15..20
    A(9),  "",                                        // 21, 22
    A(11), A(12), A(10),                              // 23..25
    "",    "",    "",    "",      "", "", "",         // 26..32
    A(13),                                            // 33
    "",    "",    "",    "",      "", "", "",         // 34..40
    A(15), "0",                                       // 41, 42
    "",    "",    "",                                 // 43..45
    A(16), "",    "",                                 // 46..48
    kKey,  A(17), A(18),                              // 49..51
};
static_assert(FieldCount(kOrderActionLine) == 52);

// 16009, a combination order action (6102).
constexpr SCell kCombOrderActionLine[] = {
    "B",      "", "", "16009", "", "", "",  // 0..6
    A(4, 36),                               // 7..39
    "0",      "", "", kKey,                 // 40..43
};
static_assert(FieldCount(kCombOrderActionLine) == 44);

// 16012, an exec order inserted (62511..62516).
constexpr SCell kExecOrderLine[] = {
    "B",       "",    "", "16012", "", "", "", kUser,  // 0..7
    A(5, 19),                                          // 8..22
    "",        A(20), "", "",                          // 23..26
    A(21, 34),                                         // 27..40
};
static_assert(FieldCount(kExecOrderLine) == 41);

// 16013, an exec-order action (6252).
constexpr SCell kExecOrderActionLine[] = {
    "B",       "",    "",    "16013", "", "", "", kUser,  // 0..7
    A(5, 12),                                             // 8..15
    "",        "",    "",                                 // 16..18
    A(13, 15),                                            // 19..21
    "",        "",    A(16), "",      "",                 // 22..26
    A(17),     A(18), "",    "",                          // 27..30
    kKey,      "",    "",                                 // 31..33
    A(20, 22),                                            // 34..36
    "",                                                   // 37
    A(23, 25),                                            // 38..40
};
static_assert(FieldCount(kExecOrderActionLine) == 41);

// 16016, a match order (6330).
constexpr SCell kMatchOrderLine[] = {
    "B",       "",    "",   "16016", "",   "",  // 0..5
    A(7),      A(10), A(4), A(5),    A(6),      // 6..10
    A(8),      A(9),                            // 11, 12
    A(11, 51),                                  // 13..53
};
static_assert(FieldCount(kMatchOrderLine) == 54);

// ============================================================ shared steps

std::string LoginUser(IInstanceHost& instance)
{
    return instance.DataMgr().LoginInfo().UserID;
}

bool GatewayPushesOrders(IInstanceHost& instance)
{
    return LoadWord(instance.Info().Pa5457) != 0;
}

// Rewrites the message into a built line and posts it to the return queue.
void PostLine(IInstanceHost& instance, SOVFMsgField& msg, CTraderQueues& queues, int code, const CPushLine& line)
{
    msg.FuncNo = code;
    msg.IsLast = 1;
    msg.RequestID = Source::Library;
    line.WriteTo(msg.Text);
    queues.Deliver(TQ_RTN, msg, instance.Callbacks().released);
}

// The response callback with a copy of the caller's request record, and its
// call-log line.
template <auto Callback, auto Log>
void AnswerWithRequest(IInstanceHost& instance, const SOVFMsgField& msg, bool last)
{
    auto request = RequestRecord<RecordOf<Callback>>(msg);
    CQarelFtdcRspInfoField info = msg.RspInfo;
    CallAnswer<Callback>(instance.Callbacks(), &request, info, msg.RequestID, last);
    LogAnswer<Log>(&request, info, msg.RequestID, last);
}

// The response callback with no record (an answer whose success record is
// built from the answer line), and its call-log line.
template <auto Callback, auto Log>
void AnswerWithoutRecord(IInstanceHost& instance, const SOVFMsgField& msg)
{
    CQarelFtdcRspInfoField info = msg.RspInfo;
    CallAnswer<Callback>(instance.Callbacks(), nullptr, info, msg.RequestID, true);
    LogAnswer<Log>(static_cast<RecordOf<Callback>*>(nullptr), info, msg.RequestID, true);
}

template <class Record>
std::string KeyText(const Record& r, const char (&ref)[13])
{
    // The caller's reference need not end inside its field.
    char key[33];
    safe_snprintf(key, sizeof key, "%d#%d#%s", r.FrontID, r.SessionID, FieldText(ref).c_str());
    return key;
}

// The order key of an order action or an exec-order action request. A
// cancel that names its order by the exchange's order number carries no key
// of its own: the stored order gives it, so that the line built from the
// answer updates that order rather than making up another. Without a stored
// order the request's fields stand.
std::string OrderActionKey(IInstanceHost& instance, const SOVFMsgField& msg)
{
    const auto request = RequestRecord<CQarelFtdcInputOrderActionField>(msg);
    if (!IsBlankText(FieldView(request.ExchangeOrderID))) {
        const auto order = instance.DataMgr().OrderTable().FindBySysID(FieldText(request.ExchangeID).c_str(),
                                                                       FieldText(request.ExchangeOrderID).c_str());
        if (order) {
            return KeyText(*order, order->OrderRef);
        }
    }
    return KeyText(request, request.OrderRef);
}
std::string ExecOrderActionKey(IInstanceHost& /*instance*/, const SOVFMsgField& msg)
{
    const auto request = RequestRecord<CQarelFtdcInputExecOrderActionField>(msg);
    return KeyText(request, request.ExecOrderRef);
}

// The combination order's line names its instrument as the order did: the
// report reads it from fields 29, 6 and 7 ("strategy leg&leg"), and the
// answer carries no first leg where the gateway's own line has it. An
// instrument without a blank names no strategy, and the answer's stands.
void NameCombInstrument(const SOVFMsgField& msg, CPushLine& line)
{
    const auto order = RequestRecord<CQarelFtdcInputOrderField>(msg);
    std::string_view instrument = FieldView(order.InstrumentID);
    if (const size_t blank = instrument.find(' '); blank != std::string_view::npos) {
        line.Set(29, instrument.substr(0, blank));
        instrument.remove_prefix(blank + 1);
    }
    const size_t amp = instrument.find('&');
    line.Set(6, instrument.substr(0, amp));
    line.Set(7, amp == std::string_view::npos ? std::string_view() : instrument.substr(amp + 1));
}

// ================================================================ decoders

// An order-type request: the error with the request record; a success
// becomes a push line (none when the gateway pushes it itself), which
// `Finish` may complete from the request.
template <auto Callback, auto Log, int Code, const auto& Cells, auto Key = nullptr, auto Finish = nullptr>
void OrderTypeAnswer(IInstanceHost& instance, SOVFMsgField& msg, CTraderQueues& queues)
{
    if (msg.RspInfo.ErrorID != 0) {
        AnswerWithRequest<Callback, Log>(instance, msg, true);
        return;
    }
    if (GatewayPushesOrders(instance)) {
        return;
    }
    std::string key;
    if constexpr (!std::is_null_pointer_v<decltype(Key)>) {
        key = Key(instance, msg);
    }
    const CRow answer(msg.Text);
    CPushLine line(Cells, answer, LoginUser(instance), key);
    if constexpr (!std::is_null_pointer_v<decltype(Finish)>) {
        Finish(msg, line);
    }
    PostLine(instance, msg, queues, Code, line);
}

// A request answered by its callback with the request record, error or
// not; `MessageLast` passes the message's last flag rather than true.
template <auto Callback, auto Log, bool MessageLast>
void RequestAnswer(IInstanceHost& instance, SOVFMsgField& msg, CTraderQueues& /*queues*/)
{
    AnswerWithRequest<Callback, Log>(instance, msg, MessageLast ? msg.IsLast != 0 : true);
}

// A request answered only when it failed (a quote goes on without one).
template <auto Callback, auto Log>
void ErrorOnlyAnswer(IInstanceHost& instance, SOVFMsgField& msg, CTraderQueues& /*queues*/)
{
    if (msg.RspInfo.ErrorID != 0) {
        AnswerWithRequest<Callback, Log>(instance, msg, true);
    }
}

// 6011: the login answer; its request ID is the answer's field 2.
void UserLoginAnswer(IInstanceHost& instance, SOVFMsgField& msg, CTraderQueues& /*queues*/)
{
    const CAnswerRow answer(instance, msg);
    // A transport failure leaves no answer line: the message's ID stands.
    const int requestId = answer[0] == "A" ? answer.Int(2) : msg.RequestID;
    CQarelFtdcRspInfoField info = msg.RspInfo;
    CQarelFtdcRspUserLoginField login{};
    CQarelFtdcRspUserLoginField* record = nullptr;
    if (info.ErrorID == 0) {
        const STradingTimes& times = answer.Times();
        SetText(login.TradingDay, times.TradingDay);
        SetText(login.LoginTime, times.LoginTime);
        SetText(login.BrokerID, answer.LoginBroker());
        SetText(login.UserID, answer.LoginUser());
        SetText(login.SystemName, answer[23]);
        login.FrontID = LoadWord(instance.Info().FrontNo);
        login.SessionID = answer.Int(41);
        SetText(login.MaxOrderRef, "1");
        SetText(login.SHFETime, times.ShfeTime);
        SetText(login.DCETime, times.DceTime);
        SetText(login.CZCETime, times.CzceTime);
        SetText(login.CFFEXTime, times.CffexTime);
        SetText(login.INETime, times.IneTime);
        record = &login;
    }
    CallAnswer<&Spi::OnRspUserLogin>(instance.Callbacks(), record, info, requestId, true);
    CTraderLog::OnRspUserLogin_Log(record, &info, requestId, true);
}

// 60231, 60232: the changed password in the answer record and in the
// login information.
void UserPasswordAnswer(IInstanceHost& instance, SOVFMsgField& msg, CTraderQueues& /*queues*/)
{
    CQarelFtdcRspInfoField info = msg.RspInfo;
    CQarelFtdcUserPasswordUpdateField answer{};
    CQarelFtdcUserPasswordUpdateField* record = nullptr;
    if (info.ErrorID == 0) {
        const auto request = RequestRecord<CQarelFtdcUserPasswordUpdateField>(msg);
        const SLoginInfo login = instance.DataMgr().LoginInfo();
        SetText(answer.BrokerID, login.BrokerID);
        SetText(answer.UserID, login.UserID);
        SetText(answer.OldPassword, request.OldPassword);
        SetText(answer.NewPassword, request.NewPassword);
        record = &answer;
    }
    CallAnswer<&Spi::OnRspUserPasswordUpdate>(instance.Callbacks(), record, info, msg.RequestID, true);
    CTraderLog::OnRspUserPasswordUpdate_Log(record, &info, msg.RequestID, true);
    if (record != nullptr) {
        instance.DataMgr().SetLoginPassword(answer.NewPassword);
    }
}

void TradingAccountPasswordAnswer(IInstanceHost& instance, SOVFMsgField& msg, CTraderQueues& /*queues*/)
{
    CQarelFtdcRspInfoField info = msg.RspInfo;
    CQarelFtdcTradingAccountPasswordUpdateField answer{};
    CQarelFtdcTradingAccountPasswordUpdateField* record = nullptr;
    if (info.ErrorID == 0) {
        const auto request = RequestRecord<CQarelFtdcTradingAccountPasswordUpdateField>(msg);
        const SLoginInfo login = instance.DataMgr().LoginInfo();
        SetText(answer.BrokerID, login.BrokerID);
        SetText(answer.AccountID, login.UserID);
        SetText(answer.OldPassword, request.OldPassword);
        SetText(answer.NewPassword, request.NewPassword);
        record = &answer;
    }
    CallAnswer<&Spi::OnRspTradingAccountPasswordUpdate>(instance.Callbacks(), record, info, msg.RequestID, true);
    CTraderLog::OnRspTradingAccountPasswordUpdate_Log(record, &info, msg.RequestID, true);
    if (record != nullptr) {
        instance.DataMgr().SetTradingAccountPassword(answer.NewPassword);
    }
}

// 60411, 60412: a bank transfer. A success is reported with the transfer
// rebuilt from the answer; a failure of 60411 with the request, of 60412
// with no record.
template <auto Callback, auto Log, bool ErrorWithRequest>
void TransferAnswer(IInstanceHost& instance, SOVFMsgField& msg, CTraderQueues& /*queues*/)
{
    if (msg.RspInfo.ErrorID != 0) {
        if constexpr (ErrorWithRequest) {
            AnswerWithRequest<Callback, Log>(instance, msg, true);
        } else {
            AnswerWithoutRecord<Callback, Log>(instance, msg);
        }
        return;
    }
    const CAnswerRow answer(instance, msg);
    const std::string serial(answer.Tail(5));
    CQarelFtdcReqTransferField out{};
    SetText(out.TransferKindCode, msg.FuncNo == Func::FromBankToFuture ? "202001" : "202002");
    SetText(out.BankID, answer[7]);
    SetText(out.BrokerID, answer.LoginBroker());
    SetText(out.TradeDate, answer.TradingDay());
    SetText(out.TradeTime, answer[9]);
    SetText(out.BankSerial, serial);
    out.PlatformSerial = ToInt(serial);
    SetText(out.BankAccount, answer[8]);
    SetText(out.AccountID, answer[4]);
    out.FuturesSerial = ToInt(serial);
    SetText(out.CurrencyID, "RMB");
    out.TradeAmount = answer.Double(11);
    SetText(out.Digest, answer[10]);
    out.BankAccountType = '1';
    out.RequestID = msg.RequestID;
    out.TransferStatus = '0';
    CQarelFtdcRspInfoField info = msg.RspInfo;
    const bool last = msg.IsLast != 0;
    CallAnswer<Callback>(instance.Callbacks(), &out, info, msg.RequestID, last);
    LogAnswer<Log>(&out, info, msg.RequestID, last);
}

// The conditional-order answers: no record on an error, else the record
// that Fill builds from the answer, with the message's last flag. No
// call-log line.
template <auto Callback, void (*Fill)(const CAnswerRow&, RecordOf<Callback>&)>
void CndAnswer(IInstanceHost& instance, SOVFMsgField& msg, CTraderQueues& /*queues*/)
{
    CQarelFtdcRspInfoField info = msg.RspInfo;
    if (info.ErrorID != 0) {
        CallAnswer<Callback>(instance.Callbacks(), nullptr, info, msg.RequestID, true);
        return;
    }
    const CAnswerRow answer(instance, msg);
    RecordOf<Callback> record{};
    Fill(answer, record);
    CallAnswer<Callback>(instance.Callbacks(), &record, info, msg.RequestID, msg.IsLast != 0);
}

// The order records of the conditional-order answers, as the query rows
// have them one field further right.
void Fill6077(const CAnswerRow& a, COVCnd6077OrderField& out)
{
    FillCnd6077Order(a, kTradeAnswerShift, out);
}

void Fill6073(const CAnswerRow& a, COVCnd6073OrderField& out)
{
    FillCnd6073Order(a, kTradeAnswerShift, out);
}

// The key answers: the conditional order's number from answer field k.
template <int K>
void FillKey(const CAnswerRow& a, COVCndKeyField& out)
{
    SetText(out.BrokerID, a.LoginBroker());
    SetText(out.InvestorID, a.LoginUser());
    out.CndOrderNo = a.Int(K);
}

// 6131, 6132: one result of a bulk cancel. A failure, and the answer that
// ends a request without failures (it holds no result line), go back with
// the request; a result whose order is known becomes a cancel line, which
// carries that order's key so that the return decoder finds it.
void BulkCancelAnswer(IInstanceHost& instance, SOVFMsgField& msg, CTraderQueues& queues)
{
    if (msg.RspInfo.ErrorID != 0 || msg.Text[0] == '\0') {
        AnswerWithRequest<&COVXtrSpi::OnRspBulkCancelOrder, nullptr>(instance, msg, msg.IsLast != 0);
        return;
    }
    CTraderDataMgr& dataMgr = instance.DataMgr();
    const CRow result(msg.Text);
    const std::string exchangeNo(result[5]);
    const std::string businessCode(result[6]);
    const std::string localOrderNo(result[7]);
    std::string exchangeId;
    std::string exchangeCode;
    if (const auto exchange = dataMgr.ExchangeTable().FindByExchangeNo(exchangeNo.c_str())) {
        exchangeId = exchange->Exchange.ExchangeID;
        exchangeCode = exchange->ExchangeCode;
    }
    const auto order = CTraderRspTradeThread::FindOrder(dataMgr.OrderTable(), exchangeId.c_str(), localOrderNo.c_str(),
                                                        businessCode.c_str());
    if (!order) {
        return;
    }
    const std::string user = LoginUser(instance);
    const std::string key = KeyText(*order, order->OrderRef);
    const int remaining = order->OrderVolume - order->TradedVolume;
    char line[1024];
    int code = Push::OrderAction;
    if (msg.FuncNo == Func::BulkCancel) {
        // The key in field 49, where an order line has it.
        safe_snprintf(
            line, sizeof line, "R|||16004||||%s|%s|%s||%s||f|%s|||||||%d||%d||%d||||||||||%s||||||%s|0|||||||%s|||",
            user.c_str(), localOrderNo.c_str(), exchangeCode.c_str(), order->InstrumentID, OV_GBK("等待撤除"),
            order->OrderVolume, order->TradedVolume, remaining, exchangeNo.c_str(), businessCode.c_str(), key.c_str());
    } else {
        // The key in field 43, where a combination order line has it.
        code = Push::CombOrderAction;
        safe_snprintf(line, sizeof line, "R|||16009||||%s|%s|f||||%s|%s|%s|0||||||||%d|%d||%d||||||||||||||||%s||||",
                      user.c_str(), localOrderNo.c_str(), exchangeCode.c_str(), exchangeNo.c_str(),
                      businessCode.c_str(), remaining, order->TradedVolume, order->OrderVolume, key.c_str());
    }
    msg.FuncNo = code;
    msg.IsLast = 1;
    msg.RequestID = Source::Library;
    std::memset(msg.Text, 0, sizeof msg.Text);
    safe_strncpy(msg.Text, line, static_cast<int>(sizeof msg.Text) - 1);
    queues.Deliver(TQ_RTN, msg, instance.Callbacks().released);
}

using Decoder = CTraderRspTradeThread::Decoder;

std::map<int, Decoder> BuildDecoders()
{
    using Log = CTraderLog;
    using Cnd = COVCndSpi;
    constexpr Decoder kExecOrderInsert =
        OrderTypeAnswer<&Spi::OnRspExecOrderInsert, &Log::OnRspExecOrderInsert_Log, Push::ExecOrder, kExecOrderLine>;
    constexpr Decoder kOVExecOrderInsert =
        OrderTypeAnswer<&COVOptionSpi::OnRspOVExecOrderInsert, &Log::OnRspOVExecOrderInsert_Log, Push::ExecOrder,
                        kExecOrderLine>;
    std::map<int, Decoder> table = {
        {Func::Login, UserLoginAnswer},
        {Func::UserPasswordUpdate, UserPasswordAnswer},
        {Func::TradingAccountPasswordUpdate, TradingAccountPasswordAnswer},
        {Func::OrderInsert,
         OrderTypeAnswer<&Spi::OnRspOrderInsert, &Log::OnRspOrderInsert_Log, Push::Order, kOrderLine>},
        {Func::CombOrderInsert, OrderTypeAnswer<&Spi::OnRspOrderInsert, &Log::OnRspOrderInsert_Log, Push::CombOrder,
                                                kCombOrderLine, nullptr, NameCombInstrument>},
        {Func::OrderAction, OrderTypeAnswer<&Spi::OnRspOrderAction, &Log::OnRspOrderAction_Log, Push::OrderAction,
                                            kOrderActionLine, OrderActionKey>},
        {Func::CombOrderAction, OrderTypeAnswer<&Spi::OnRspOrderAction, &Log::OnRspOrderAction_Log,
                                                Push::CombOrderAction, kCombOrderActionLine, OrderActionKey>},
        {Func::ExecOrderInsertExec, kExecOrderInsert},
        {Func::ExecOrderInsertAbandon, kExecOrderInsert},
        {Func::ExecOrderAction, OrderTypeAnswer<&Spi::OnRspExecOrderAction, &Log::OnRspExecOrderAction_Log,
                                                Push::ExecOrderAction, kExecOrderActionLine, ExecOrderActionKey>},
        {Func::ForQuoteInsert, RequestAnswer<&Spi::OnRspForQuoteInsert, &Log::OnRspForQuoteInsert_Log, false>},
        {Func::QuoteInsert, ErrorOnlyAnswer<&Spi::OnRspQuoteInsert, &Log::OnRspQuoteInsert_Log>},
        {Func::QuoteAction, ErrorOnlyAnswer<&Spi::OnRspQuoteAction, &Log::OnRspQuoteAction_Log>},
        {Func::FromBankToFuture,
         TransferAnswer<&Spi::OnRspFromBankToFutureByFuture, &Log::OnRspFromBankToFutureByFuture_Log, true>},
        {Func::FromFutureToBank,
         TransferAnswer<&Spi::OnRspFromFutureToBankByFuture, &Log::OnRspFromFutureToBankByFuture_Log, false>},
        {Func::Logout, RequestAnswer<&Spi::OnRspUserLogout, &Log::OnRspUserLogout_Log, true>},
        {Func::SettlementInfoConfirm,
         RequestAnswer<&Spi::OnRspSettlementInfoConfirm, &Log::OnRspSettlementInfoConfirm_Log, true>},
        {Func::BulkCancel, BulkCancelAnswer},
        {Func::BulkCancel2, BulkCancelAnswer},
        {Func::Cnd6077, CndAnswer<&Cnd::OnRspCnd6077, Fill6077>},
        {Func::Cnd6079, CndAnswer<&Cnd::OnRspCnd6079, Fill6077>},
        {Func::Cnd6081, CndAnswer<&Cnd::OnRspCnd6081, Fill6077>},
        {Func::Cnd6080, CndAnswer<&Cnd::OnRspCnd6080, FillKey<4>>},
        {Func::Cnd6083, CndAnswer<&Cnd::OnRspCnd6083, FillKey<4>>},
        {Func::Cnd6073, CndAnswer<&Cnd::OnRspCnd6073, Fill6073>},
        {Func::Cnd6075, CndAnswer<&Cnd::OnRspCnd6075, Fill6073>},
        {Func::Cnd6076, CndAnswer<&Cnd::OnRspCnd6076, FillKey<4>>},
        {Func::Option6268, CndAnswer<&COVOptionSpi::OnRspOption6268, FillKey<5>>},
        {Func::Xtr6330, OrderTypeAnswer<&COVXtrSpi::OnRspXtr6330, nullptr, Push::MatchOrder, kMatchOrderLine>},
    };
    for (int key = Func::OVExecOrderInsertFirst; key <= Func::OVExecOrderInsertLast; ++key) {
        table.emplace(key, kOVExecOrderInsert);
    }
    return table;
}

}  // namespace

std::map<int, CTraderRspTradeThread::Decoder> CTraderRspTradeThread::BuildDecoderTable()
{
    return BuildDecoders();
}

std::optional<CQarelFtdcOrderField> CTraderRspTradeThread::FindOrder(const COrderTable& orders, const char* exchangeId,
                                                                     const char* localOrderNo, const char* businessCode)
{
    return orders.FindByLocalNo(exchangeId, localOrderNo, businessCode);
}

CTraderRspTradeThread::CTraderRspTradeThread(IInstanceRegistry& registry)
    : CWorkerThread("CTraderRspTradeThread", registry, TQ_TRADE_RSP), m_decoders(BuildDecoderTable())
{}

CTraderRspTradeThread::~CTraderRspTradeThread()
{
    Stop();
}

void CTraderRspTradeThread::Handle(IInstanceHost& instance, SOVFMsgField& msg)
{
    const auto decoder = m_decoders.find(msg.FuncNo);
    if (decoder != m_decoders.end()) {
        decoder->second(instance, msg, m_registry.Queues());
    }
}

}  // namespace ov
