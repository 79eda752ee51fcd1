// Order, exercise, quote, maximum-volume and bank-transfer requests of the
// trader interface. Each reads the login information and the data manager's
// reference tables, changes nothing in them, and queues one line.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "datamgr/field_text.h"
#include "foundation/code_dict.h"
#include "foundation/gbk.h"
#include "foundation/idle_policy.h"
#include "foundation/slist.h"
#include "foundation/text_util.h"
#include "protocol/call_log.h"
#include "protocol/func_no.h"
#include "protocol/row_reader.h"
#include "trading/request_context.h"
#include "trading/request_submit.h"
#include "trading/trader_api_impl.h"

namespace ov {

using namespace OrvantisAPI;

namespace {

constexpr int kOrderRefError = 15;

// Tells the trade thread, as the call begins, that an order-type request is
// coming, so that the thread wakes while the call writes its log line and
// builds the command line, not only once the request is queued. A request
// that is refused before it is queued costs the thread that watch.
void ExpectTradeRequest(const CTraderApiImpl& api)
{
    api.Queues().ExpectSoon(TQ_TRADE_REQ, kIdlePolicy.RequestWindow());
}

// Removes blanks at both ends of a reference, in the caller's record, and
// returns its number (0 for a text without digits).
template <size_t N>
int TrimmedRef(char (&ref)[N])
{
    const std::string_view text = FieldView(ref);
    const std::string_view kept = TrimmedView(text);
    if (kept.size() < text.size()) {
        std::copy_n(kept.data(), kept.size(), ref);
        ref[kept.size()] = '\0';
    }
    return ToInt(FieldView(ref));
}

// A combination instrument ("SP a&b", or "a&b" alone) names its strategy
// before the first blank and its two legs after it.
struct SCombination {
    std::string strategy;
    std::string leg0;
    std::string leg1;
};

std::optional<SCombination> Combination(std::string_view instrument)
{
    if (instrument.find('&') == std::string_view::npos) {
        return std::nullopt;
    }
    SCombination comb;
    std::string_view legs = instrument;
    const size_t blank = instrument.find(' ');
    if (blank != std::string_view::npos) {
        comb.strategy = std::string(instrument.substr(0, blank));
        legs = instrument.substr(blank + 1);
    } else {
        comb.strategy = std::string(instrument);
    }
    CSList list;
    list.Parse(std::string(legs).c_str(), '&');
    comb.leg0 = list.GetAt(0);
    comb.leg1 = list.GetAt(1);
    return comb;
}

SOutgoing RefuseOrderRef(int funcNo)
{
    return LocalAnswer(funcNo, kOrderRefError, OV_GBK("Orvantis平台:报单引用字段错误"));
}

// Two price-type and time-condition combinations have no code in the
// dictionaries; the gateway takes them as a "1" in field 17 or 18 of the
// line as the field list re-joins it, every empty field one blank.
std::string AdjustOrderLine(const CQarelFtdcInputOrderField& order, std::string line)
{
    int field = -1;
    if (order.PriceType == '1' && order.ValidityType == '1' && order.LimitPrice >= -0.00001 &&
        order.LimitPrice <= 0.00001) {
        field = 17;
    } else if (order.PriceType == '2' && order.VolumeRule == '3') {
        field = 18;
    }
    if (field < 0) {
        return line;
    }
    CSList fields;
    fields.Parse(line.c_str(), '|');
    fields.SetAt(field, "1");
    // Room for the line grown by its blanks, so that a line grown past what
    // a message holds is refused whole rather than sent cut.
    std::string joined(2 * line.size() + 4, '\0');
    fields.GetBuff(joined.data(), joined.size(), false);
    joined.resize(std::strlen(joined.c_str()));
    return joined;
}

// The stored order that a cancel names: by the exchange's order number when
// it has one, else by front, session and reference.
std::optional<CQarelFtdcOrderField> FindOrder(CTraderDataMgr& dm, const CQarelFtdcInputOrderActionField& action)
{
    if (ToInt64(FieldView(action.ExchangeOrderID)) != 0) {
        return dm.OrderTable().FindBySysID(std::string(FieldView(action.ExchangeID)).c_str(),
                                           std::string(FieldView(action.ExchangeOrderID)).c_str());
    }
    CQarelFtdcOrderField probe{};
    probe.FrontID = action.FrontID;
    probe.SessionID = action.SessionID;
    SetText(probe.OrderRef, FieldView(action.OrderRef));
    return dm.OrderTable().Find(probe);
}

template <size_t N>
std::optional<CQarelFtdcAccountregisterField> RegisteredAccount(CTraderDataMgr& dm, const char (&bankID)[N])
{
    CQarelFtdcAccountregisterField probe{};
    SetText(probe.BankID, FieldView(bankID));
    return dm.AccountTable().Find(probe);
}

}  // namespace

int CTraderApiImpl::ReqOrderInsert(CQarelFtdcInputOrderField* p, int nRequestID)
{
    ExpectTradeRequest(*this);
    return Submit(*this, "ReqOrderInsert", CTraderLog::ReqOrderInsert_Log, p, nRequestID, kNotLast, [&] {
        CContext ctx(*this);
        if (!ctx.IsNewOrderRef(TrimmedRef(p->OrderRef))) {
            return RefuseOrderRef(Func::OrderInsert);
        }
        const std::string e = ctx.ExchCode(p->InstrumentID);
        const std::string x = ctx.ExchNo(e);
        const std::string c = ctx.ClientCode(e, p->HedgeFlags[0]);
        const char h = ctx.Hedge(p->HedgeFlags[0]);
        const char direction = ConvertCode(p->Direction, Dict::DirectionOut);
        const char offset = ConvertCode(p->OffsetFlags[0], Dict::OffsetOut);
        const char priceType = ConvertCode(p->PriceType, Dict::PriceTypeOut);
        const char validity = ConvertCode(p->ValidityType, Dict::TimeConditionOut);
        const int minimum = p->VolumeRule == '2' ? p->MinimumVolume : 0;

        const std::optional<SCombination> comb = Combination(FieldView(p->InstrumentID));
        const int funcNo = comb ? Func::CombOrderInsert : Func::OrderInsert;
        CLineWriter line(nRequestID, funcNo);
        ctx.Head(line, p->BrokerID, p->InvestorID);
        if (!comb) {
            line.At(8, e, p->InstrumentID, direction, offset, h, p->OrderVolume, p->LimitPrice, c, x, priceType,
                    validity, p->StopPrice, ctx.ProductName(), p->RequestID, ctx.OrderKey(p->OrderRef), "A", "1");
            line.At(26, "2");
            line.At(28, minimum);
        } else {
            line.At(8, c, e, x, p->ExtraNumber1, "2", "1", p->OrderVolume, p->LimitPrice, comb->strategy, priceType,
                    validity, p->ExtraNumber2, direction, offset, h, comb->leg0, comb->leg1);
            line.At(27, ctx.ProductName(), p->RequestID, ctx.OrderKey(p->OrderRef), "J");
            line.At(35, minimum);
        }
        SOutgoing out = Command(TQ_TRADE_REQ, funcNo, line);
        if (out.kind == SOutgoing::EKind::Command) {
            out.text = AdjustOrderLine(*p, std::move(out.text));
        }
        return out;
    });
}

int CTraderApiImpl::ReqOrderAction(CQarelFtdcInputOrderActionField* p, int nRequestID)
{
    ExpectTradeRequest(*this);
    return Submit(*this, "ReqOrderAction", CTraderLog::ReqOrderAction_Log, p, nRequestID, kNotLast, [&] {
        CContext ctx(*this);
        const std::optional<CQarelFtdcOrderField> order = FindOrder(ctx.DataMgr(), *p);
        const std::string e = ctx.ExchCodeOf(p->ExchangeID);
        const std::string x = ctx.ExchNo(e);

        // A combination order is cancelled by its own function, named by
        // its business unit and local number.
        if (order && order->OrderType == '2') {
            CLineWriter line(nRequestID, Func::CombOrderAction);
            ctx.Head(line, p->BrokerID, p->InvestorID);
            line.At(8, x, order->BusinessCode, order->LocalOrderNo, "2");
            return Command(TQ_TRADE_REQ, Func::CombOrderAction, line);
        }

        // Without a stored order the cancel still goes out; the gateway judges it.
        std::string_view instrument;
        std::string_view localNo;
        std::string_view business;
        if (order) {
            instrument =
                IsBlankText(FieldView(p->InstrumentID)) ? FieldView(order->InstrumentID) : FieldView(p->InstrumentID);
            localNo = FieldView(order->LocalOrderNo);
            business = FieldView(order->BusinessCode);
        }
        CLineWriter line(nRequestID, Func::OrderAction);
        ctx.Head(line, p->BrokerID, p->InvestorID);
        line.At(8, e, instrument);
        line.At(14, p->LimitPrice, localNo, p->VolumeChange);
        line.At(18, x, business);
        return Command(TQ_TRADE_REQ, Func::OrderAction, line);
    });
}

int CTraderApiImpl::ReqQueryMaxOrderVolume(CQarelFtdcQueryMaxOrderVolumeField* p, int nRequestID)
{
    return Submit(*this, "ReqQueryMaxOrderVolume", CTraderLog::ReqQueryMaxOrderVolume_Log, p, nRequestID, kNotLast,
                  [&] {
                      CContext ctx(*this);
                      const std::string e = ctx.ExchCode(p->InstrumentID);
                      const std::string x = ctx.ExchNo(e);
                      const std::string c = ctx.ClientCode(e, p->HedgeFlag);
                      const char h = ctx.Hedge(p->HedgeFlag);
                      const char direction = ConvertCode(p->Direction, Dict::DirectionOut);

                      if (const std::optional<SCombination> comb = Combination(FieldView(p->InstrumentID))) {
                          CLineWriter line(nRequestID, Func::QryMaxOrderVolumeComb);
                          ctx.Head(line, p->BrokerID, p->InvestorID);
                          line.At(8, c, e, x, comb->strategy, direction, h, comb->leg0, comb->leg1);
                          line.At(18, "0");
                          return Command(TQ_QRY_REQ, Func::QryMaxOrderVolumeComb, line);
                      }
                      if (p->OffsetFlag == '0') {
                          CLineWriter line(nRequestID, Func::QryMaxOrderVolumeOpen);
                          ctx.Head(line, p->BrokerID, p->InvestorID);
                          line.At(8, p->InstrumentID, e);
                          line.At(11, direction, h, c);
                          return Command(TQ_QRY_REQ, Func::QryMaxOrderVolumeOpen, line);
                      }
                      CLineWriter line(nRequestID, Func::QryMaxOrderVolumeClose);
                      ctx.Head(line, p->BrokerID, p->InvestorID);
                      line.At(8, p->InstrumentID, e, direction, h);
                      line.Fields(14);
                      return Command(TQ_QRY_REQ, Func::QryMaxOrderVolumeClose, line);
                  });
}

int CTraderApiImpl::ReqExecOrderInsert(CQarelFtdcInputExecOrderField* p, int nRequestID)
{
    ExpectTradeRequest(*this);
    return Submit(*this, "ReqExecOrderInsert", CTraderLog::ReqExecOrderInsert_Log, p, nRequestID, kIsLast, [&] {
        CContext ctx(*this);
        // The answer key says which callback answers: an abandonment has its
        // own, and every other action is answered as an exercise, so that
        // the gateway's answer, a refusal above all, reaches the application.
        const int funcNo = p->ActionType == '2' ? Func::ExecOrderInsertAbandon : Func::ExecOrderInsertExec;
        const std::string e = ctx.ExchCode(p->InstrumentID);
        const std::string x = ctx.ExchNo(e);
        const std::string c = ctx.ClientCode(e, p->HedgeFlag);

        CLineWriter line(nRequestID, Func::ExecOrderInsert);
        ctx.Head(line, p->BrokerID, p->InvestorID);
        line.At(8, e, p->InstrumentID, p->ActionType, ctx.Hedge(p->HedgeFlag), p->Volume, c, x, ctx.ProductName(),
                p->RequestID, ctx.OrderKey(p->ExecOrderRef));
        line.At(20, "1");
        line.At(22, ConvertCode(p->PositionDirection, Dict::PosiDirectionOut),
                ConvertCode(p->ReservePositionFlag, Dict::ExecCloseOut), p->CloseFlag);
        return Command(TQ_TRADE_REQ, funcNo, line);
    });
}

int CTraderApiImpl::ReqExecOrderAction(CQarelFtdcInputExecOrderActionField* p, int nRequestID)
{
    ExpectTradeRequest(*this);
    return Submit(*this, "ReqExecOrderAction", CTraderLog::ReqExecOrderAction_Log, p, nRequestID, kNotLast, [&] {
        CContext ctx(*this);
        const std::string e = ctx.ExchCode(p->InstrumentID);
        const std::string x = ctx.ExchNo(e);
        // The stored exercise gives its local number and business unit: found
        // by the exchange's number when the cancel names one, else by front,
        // session and reference.
        std::optional<CQarelFtdcExecOrderField> exec;
        if (ToInt64(FieldView(p->ExchangeExecOrderID)) != 0) {
            exec = ctx.DataMgr().ExecOrderTable().FindBySysID(FieldText(p->ExchangeID).c_str(),
                                                              FieldText(p->ExchangeExecOrderID).c_str());
        } else {
            CQarelFtdcExecOrderField probe{};
            probe.FrontID = p->FrontID;
            probe.SessionID = p->SessionID;
            SetText(probe.ExecOrderRef, FieldView(p->ExecOrderRef));
            exec = ctx.DataMgr().ExecOrderTable().Find(probe);
        }
        CLineWriter line(nRequestID, Func::ExecOrderAction);
        ctx.Head(line, p->BrokerID, p->InvestorID);
        line.At(8, e, exec ? FieldView(exec->LocalExecOrderNo) : "", x, exec ? FieldView(exec->BusinessCode) : "",
                p->SessionID);
        return Command(TQ_TRADE_REQ, Func::ExecOrderAction, line);
    });
}

int CTraderApiImpl::ReqForQuoteInsert(CQarelFtdcInputForQuoteField* p, int nRequestID)
{
    ExpectTradeRequest(*this);
    return Submit(*this, "ReqForQuoteInsert", CTraderLog::ReqForQuoteInsert_Log, p, nRequestID, kNotLast, [&] {
        CContext ctx(*this);
        if (!ctx.IsNewOrderRef(TrimmedRef(p->ForQuoteRef))) {
            return RefuseOrderRef(Func::ForQuoteInsert);
        }
        const std::string e = ctx.ExchCode(p->InstrumentID);
        const std::string x = ctx.ExchNo(e);
        const std::string c = ctx.ClientCode(e, '1');
        CLineWriter line(nRequestID, Func::ForQuoteInsert);
        ctx.Head(line, ctx.Login().BrokerID, p->InvestorID);
        line.At(8, e, p->InstrumentID, c, x, ctx.ProductName(), nRequestID, ctx.OrderKey(p->ForQuoteRef));
        line.At(16, ctx.SessionNo());
        line.Fields(18);
        return Command(TQ_TRADE_REQ, Func::ForQuoteInsert, line);
    });
}

int CTraderApiImpl::ReqQuoteInsert(CQarelFtdcInputQuoteField* p, int nRequestID)
{
    ExpectTradeRequest(*this);
    return Submit(*this, "ReqQuoteInsert", CTraderLog::ReqQuoteInsert_Log, p, nRequestID, kNotLast, [&] {
        CContext ctx(*this);
        // The quote and both of its orders share the session's references.
        const int ref = std::max({TrimmedRef(p->QuoteRef), TrimmedRef(p->AskOrderRef), TrimmedRef(p->BidOrderRef)});
        if (!ctx.IsNewOrderRef(ref)) {
            return RefuseOrderRef(Func::QuoteInsert);
        }
        const std::string e = ctx.ExchCode(p->InstrumentID);
        const std::string x = ctx.ExchNo(e);
        const std::string c = ctx.ClientCode(e, p->BidHedgeFlag);
        CLineWriter line(nRequestID, Func::QuoteInsert);
        ctx.Head(line, ctx.Login().BrokerID, p->InvestorID);
        line.At(8, e, x, c, p->InstrumentID, ctx.Hedge(p->BidHedgeFlag), ConvertCode(p->BidOffsetFlag, Dict::OffsetOut),
                p->BidPrice, p->BidVolume, ConvertCode(p->AskOffsetFlag, Dict::OffsetOut), p->AskPrice, p->AskVolume);
        line.At(22, ctx.ProductName(), nRequestID, ctx.OrderKey(p->QuoteRef));
        return Command(TQ_TRADE_REQ, Func::QuoteInsert, line);
    });
}

int CTraderApiImpl::ReqQuoteAction(CQarelFtdcInputQuoteActionField* p, int nRequestID)
{
    ExpectTradeRequest(*this);
    return Submit(*this, "ReqQuoteAction", CTraderLog::ReqQuoteAction_Log, p, nRequestID, kNotLast, [&] {
        CContext ctx(*this);
        const std::string e = ctx.ExchCode(p->InstrumentID);
        CLineWriter line(nRequestID, Func::QuoteAction);
        ctx.Head(line, ctx.Login().BrokerID, p->InvestorID);
        line.At(8, e, ctx.ExchNo(e), p->ExchangeQuoteID);
        line.Fields(12);
        return Command(TQ_TRADE_REQ, Func::QuoteAction, line);
    });
}

// Bank transfers and the bank balance are function 6041, told apart by the
// kind code in field 10 and, for the answer thread, by the answer key. They
// send the registered bank account of the record's bank, whole, and the
// record's own fund password in field 7.
int CTraderApiImpl::ReqFromBankToFutureByFuture(CQarelFtdcReqTransferField* p, int nRequestID)
{
    return Submit(
        *this, "ReqFromBankToFutureByFuture", CTraderLog::ReqFromBankToFutureByFuture_Log, p, nRequestID, kIsLast, [&] {
            const auto account = RegisteredAccount(*m_dataMgr, p->BankID);
            CLineWriter line(nRequestID, Func::Transfer);
            line.At(4, p->BrokerID, m_dataMgr->LoginInfo().ProductInfo, p->AccountID, p->Password, p->BankPassword,
                    p->TradeAmount, "01", p->BankID, account ? FieldView(account->BankAccount) : "");
            line.Fields(14);
            return Command(TQ_TRADE_REQ, Func::FromBankToFuture, line);
        });
}

int CTraderApiImpl::ReqFromFutureToBankByFuture(CQarelFtdcReqTransferField* p, int nRequestID)
{
    return Submit(
        *this, "ReqFromFutureToBankByFuture", CTraderLog::ReqFromFutureToBankByFuture_Log, p, nRequestID, kIsLast, [&] {
            const auto account = RegisteredAccount(*m_dataMgr, p->BankID);
            CLineWriter line(nRequestID, Func::Transfer);
            line.At(4, p->BrokerID, m_dataMgr->LoginInfo().ProductInfo, p->AccountID, p->Password, p->BankPassword,
                    p->TradeAmount, "02", p->BankID, account ? FieldView(account->AccountID) : "");
            return Command(TQ_TRADE_REQ, Func::FromFutureToBank, line);
        });
}

int CTraderApiImpl::ReqQueryBankAccountMoneyByFuture(CQarelFtdcReqQueryAccountField* p, int nRequestID)
{
    return Submit(*this, "ReqQueryBankAccountMoneyByFuture", CTraderLog::ReqQueryBankAccountMoneyByFuture_Log, p,
                  nRequestID, kIsLast, [&] {
                      const auto account = RegisteredAccount(*m_dataMgr, p->BankID);
                      const SLoginInfo login = m_dataMgr->LoginInfo();
                      CLineWriter line(nRequestID, Func::Transfer);
                      LoginFields(line, login.BrokerID, login, p->AccountID, p->Password);
                      line.At(8, p->BankPassword);
                      line.At(10, "05", p->BankID, account ? FieldView(account->BankAccount) : "");
                      return Command(TQ_QRY_REQ, Func::QueryBankAccountMoney, line);
                  });
}

}  // namespace ov
