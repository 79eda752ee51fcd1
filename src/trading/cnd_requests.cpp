// The requests of the conditional-order interface: orders that the gateway
// holds until their condition is met, their changes, cancels and queries
// (functions 6073 to 6083). They write no call-log line; only the new
// order (6077) keeps a copy of its record in its message. The hedge code
// of an order always goes through the hedge dictionary, whatever the
// system mode.
#include <string>

#include "foundation/code_dict.h"
#include "protocol/func_no.h"
#include "trading/cnd_api_impl.h"
#include "trading/request_context.h"
#include "trading/request_submit.h"

namespace ov {

using namespace OrvantisAPI;

namespace {

// Fields 4 to 7 of every conditional-order line: the record's broker and
// investor with the login's product text and password.
template <typename Record>
CLineWriter CndLine(const CContext& ctx, int nRequestID, int function, const Record& r)
{
    CLineWriter line(nRequestID, function);
    ctx.Head(line, r.BrokerID, r.InvestorID);
    return line;
}

// 6077 places a conditional order, 6079 changes the one numbered
// CndOrderNo. PriceMode '0' sends the order price as "999999" with the
// limit price after it, '1' the limit price and a "0"; any other mode
// leaves the line empty, which the bridge refuses, so that the refusal
// reaches the order's answer callback.
SOutgoing CndOrder(CTraderApiImpl& api, int function, const COVCndInputOrderField& p, int nRequestID)
{
    if (p.PriceMode != '0' && p.PriceMode != '1') {
        SOutgoing out;
        out.kind = SOutgoing::EKind::Command;
        out.queue = TQ_TRADE_REQ;
        out.funcNo = function;
        return out;
    }
    const CContext ctx(api);
    const std::string e = ctx.ExchCode(p.InstrumentID);
    const std::string x = ctx.ExchNo(e);
    const std::string c = ctx.ClientCode(e, p.HedgeFlag);
    CLineWriter line = CndLine(ctx, nRequestID, function, p);
    line.At(8, p.InstrumentID, e, x, c, ConvertCode(p.Direction, Dict::DirectionOut),
            ConvertCode(p.OffsetFlag, Dict::OffsetOut), ConvertCode(p.HedgeFlag, Dict::HedgeOut), p.Volume,
            p.TriggerPrice, p.TriggerCondition);
    if (p.PriceMode == '0') {
        line.At(18, "999999", p.LimitPrice);
    } else {
        line.At(18, p.LimitPrice, "0");
    }
    if (function == Func::Cnd6077) {
        line.At(25, "0", p.ValidNumber, p.ValidMode, p.BeginText, p.EndText, CurrencyCode(p.CurrencyID));
    } else {
        line.At(25, p.CndOrderNo, p.ValidNumber, p.ValidMode, p.BeginText, p.EndText);
    }
    return Command(TQ_TRADE_REQ, function, line);
}

// 6076 and the query 6074: the order's number, a text, and the exchange
// that the record's InstrumentID names by its exchange ID.
SOutgoing Cnd6074Line(CTraderApiImpl& api, int queue, int function, const COVReqCnd6074Field& p, int nRequestID)
{
    const CContext ctx(api);
    const std::string e = ctx.ExchCodeOf(p.InstrumentID);
    CLineWriter line = CndLine(ctx, nRequestID, function, p);
    line.At(8, p.CndOrderNo, p.Text1, e, ctx.ExchNo(e));
    return Unkept(Command(queue, function, line));
}

}  // namespace

int CCndApiImpl::ReqCnd6077(COVCndInputOrderField* p, int nRequestID)
{
    return Submit(m_owner, "ReqCnd6077", NoCallLog<COVCndInputOrderField>, p, nRequestID, kIsLast,
                  [&] { return CndOrder(m_owner, Func::Cnd6077, *p, nRequestID); });
}

int CCndApiImpl::ReqCnd6078(COVCndKeyField* p, int nRequestID)
{
    return Submit(m_owner, "ReqCnd6078", NoCallLog<COVCndKeyField>, p, nRequestID, kNotLast, [&] {
        CLineWriter line = CndLine(CContext(m_owner), nRequestID, Func::Cnd6078, *p);
        line.At(8, p->CndOrderNo).Fields(10);
        return Unkept(Command(TQ_QRY_REQ, Func::Cnd6078, line));
    });
}

int CCndApiImpl::ReqCnd6079(COVCndInputOrderField* p, int nRequestID)
{
    return Submit(m_owner, "ReqCnd6079", NoCallLog<COVCndInputOrderField>, p, nRequestID, kIsLast,
                  [&] { return Unkept(CndOrder(m_owner, Func::Cnd6079, *p, nRequestID)); });
}

int CCndApiImpl::ReqCnd6080(COVCndKeyField* p, int nRequestID)
{
    return Submit(m_owner, "ReqCnd6080", NoCallLog<COVCndKeyField>, p, nRequestID, kIsLast, [&] {
        CLineWriter line = CndLine(CContext(m_owner), nRequestID, Func::Cnd6080, *p);
        line.At(8, p->CndOrderNo);
        return Unkept(Command(TQ_TRADE_REQ, Func::Cnd6080, line));
    });
}

int CCndApiImpl::ReqCnd6081(COVCndKeyFlagField* p, int nRequestID)
{
    return Submit(m_owner, "ReqCnd6081", NoCallLog<COVCndKeyFlagField>, p, nRequestID, kIsLast, [&] {
        CLineWriter line = CndLine(CContext(m_owner), nRequestID, Func::Cnd6081, *p);
        line.At(8, p->CndOrderNo, p->Flag);
        return Unkept(Command(TQ_TRADE_REQ, Func::Cnd6081, line));
    });
}

int CCndApiImpl::ReqCnd6083(COVCndKeyFlagField* p, int nRequestID)
{
    return Submit(m_owner, "ReqCnd6083", NoCallLog<COVCndKeyFlagField>, p, nRequestID, kIsLast, [&] {
        CLineWriter line = CndLine(CContext(m_owner), nRequestID, Func::Cnd6083, *p);
        line.At(8, p->CndOrderNo);
        line.At(10, p->Flag).Fields(11);
        return Unkept(Command(TQ_TRADE_REQ, Func::Cnd6083, line));
    });
}

int CCndApiImpl::ReqCnd6073(COVReqCnd6073Field* p, int nRequestID)
{
    return Submit(m_owner, "ReqCnd6073", NoCallLog<COVReqCnd6073Field>, p, nRequestID, kIsLast, [&] {
        const CContext ctx(m_owner);
        // InstrumentID holds an exchange ID here.
        const std::string e = ctx.ExchCodeOf(p->InstrumentID);
        CLineWriter line = CndLine(ctx, nRequestID, Func::Cnd6073, *p);
        line.At(8, p->Text1, p->Price1, p->Price2, p->Code1, p->Price3);
        line.At(14, e, ctx.ExchNo(e), p->Code2, p->Code3, p->Number1, p->Price4);
        line.At(30, CurrencyCode(p->CurrencyID));
        return Unkept(Command(TQ_TRADE_REQ, Func::Cnd6073, line));
    });
}

int CCndApiImpl::ReqCnd6075(COVReqCnd6075Field* p, int nRequestID)
{
    return Submit(m_owner, "ReqCnd6075", NoCallLog<COVReqCnd6075Field>, p, nRequestID, kIsLast, [&] {
        CLineWriter line = CndLine(CContext(m_owner), nRequestID, Func::Cnd6075, *p);
        line.At(8, p->CndOrderNo, p->Price1, p->Price2, p->Code1, p->Price3, p->Code2, p->Code3, p->Number1, p->Price4);
        return Unkept(Command(TQ_TRADE_REQ, Func::Cnd6075, line));
    });
}

int CCndApiImpl::ReqCnd6076(COVReqCnd6074Field* p, int nRequestID)
{
    return Submit(m_owner, "ReqCnd6076", NoCallLog<COVReqCnd6074Field>, p, nRequestID, kIsLast,
                  [&] { return Cnd6074Line(m_owner, TQ_TRADE_REQ, Func::Cnd6076, *p, nRequestID); });
}

int CCndApiImpl::ReqCnd6074(COVReqCnd6074Field* p, int nRequestID)
{
    return Submit(m_owner, "ReqCnd6074", NoCallLog<COVReqCnd6074Field>, p, nRequestID, kNotLast,
                  [&] { return Cnd6074Line(m_owner, TQ_QRY_REQ, Func::Cnd6074, *p, nRequestID); });
}

}  // namespace ov
