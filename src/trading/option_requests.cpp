// The requests of the option interface: option exercises and their
// queries, exercisable volumes and the option reference data (functions
// 6161 to 6268). They write no call-log line and every message is marked
// last; only the exercise keeps a copy of its record in its message.
// Several send the login's second password in field 7, which no operation
// fills, so that the field goes out empty.
#include <string>
#include <utility>

#include "datamgr/field_text.h"
#include "foundation/code_dict.h"
#include "protocol/func_no.h"
#include "trading/option_api_impl.h"
#include "trading/request_context.h"
#include "trading/request_submit.h"

namespace ov {

using namespace OrvantisAPI;

namespace {

// The answer keys of an exercise by its close flag; the trade-answer thread
// knows the exercise by them.
constexpr int kExecKeyClose3 = 62513;
// The keys do not follow the order of the flags: '3' and '4' come before '1' and '2', so a key
// cannot be worked out by adding the flag to a base.
constexpr int kExecKeyClose4 = 62514;
constexpr int kExecKeyClose1 = 62515;
constexpr int kExecKeyClose2 = 62516;

// Every close flag has a key: an exercise of an unknown one is answered as
// one of close flag '3', so that its refusal reaches the application.
int ExecOrderKey(char closeFlag)
{
    // '3' has no case of its own. It shares the default with unknown flags, so '3' and '9' both
    // give 62513, while '1' gives 62515.
    switch (closeFlag) {
    case '1':
        return kExecKeyClose1;
    case '2':
        return kExecKeyClose2;
    case '4':
        return kExecKeyClose4;
    default:
        return kExecKeyClose3;
    }
}

// A query line for the option queries: fields 4 to 7 as given.
template <typename Broker, typename Customer, typename Password>
CLineWriter OptionLine(int nRequestID, int function, const Broker& broker, const CContext& ctx,
                       const Customer& customer, const Password& password)
{
    CLineWriter line(nRequestID, function);
    // Fills the login fields, so the callers go on from field 8. Broker, customer and password are
    // separate arguments because the queries differ in whose number and which password they send.
    LoginFields(line, broker, ctx.Login(), customer, password);
    return line;
}

// The usual head: the record's broker and investor, the login's password.
template <typename Record>
CLineWriter InvestorLine(int nRequestID, int function, const Record& r, const CContext& ctx)
{
    return OptionLine(nRequestID, function, r.BrokerID, ctx, r.InvestorID, ctx.Login().Password);
}

// The record's broker, the login's user and its (empty) second password.
template <typename Record>
CLineWriter UserLine(int nRequestID, int function, const Record& r, const CContext& ctx)
{
    return OptionLine(nRequestID, function, r.BrokerID, ctx, ctx.Login().UserID, ctx.Login().SecondPassword);
}

// A query of the option interface: on the query queue, marked last, with
// no copy of its record.
SOutgoing Query(int function, const CLineWriter& line)
{
    return Unkept(Command(TQ_QRY_REQ, function, line));
}

// Fixes what the whole interface shares, no call log and the last mark, so that each request
// supplies only its name and its encoder. The encoders capture p and nRequestID by reference and
// read p unchecked: they may only run before the request returns, and only with a record present.
template <typename Record, typename Encode>
int OptionRequest(CTraderApiImpl& api, const char* name, Record* p, int nRequestID, Encode&& encode)
{
    return Submit(api, name, NoCallLog<Record>, p, nRequestID, kIsLast, std::forward<Encode>(encode));
}

}  // namespace

int COptionApiImpl::ReqQryOVExecOrder(COVQryOVExecOrderField* p, int nRequestID)
{
    return OptionRequest(m_owner, "ReqQryOVExecOrder", p, nRequestID, [&] {
        const CContext ctx(m_owner);
        const std::string e = ctx.ExchCode(p->InstrumentID);
        // The line names QryExecOrder while the message is queued under QryOVExecOrder. These are
        // two separate constants, so a change to one does not carry over to the other.
        CLineWriter line = InvestorLine(nRequestID, Func::QryExecOrder, *p, ctx);
        // Fills fields 8 to 14 in a row. The client code is looked up with the hedge flag as
        // given, while field 12 gets the code from Hedge, which is converted except in system mode
        // 3.
        line.At(8, e, ctx.ExchNo(e), p->InstrumentID, ctx.ClientCode(e, p->HedgeFlag), ctx.Hedge(p->HedgeFlag),
                p->Code1, p->Text1);
        return Query(Func::QryOVExecOrder, line);
    });
}

int COptionApiImpl::ReqOVExecOrderInsert(CQarelFtdcInputExecOrderField* p, int nRequestID)
{
    return OptionRequest(m_owner, "ReqOVExecOrderInsert", p, nRequestID, [&] {
        const CContext ctx(m_owner);
        // Taken once from the flag as given; it decides both the tail of the line and the number
        // under which the message is queued.
        const int key = ExecOrderKey(p->CloseFlag);
        const std::string e = ctx.ExchCode(p->InstrumentID);
        CLineWriter line = InvestorLine(nRequestID, Func::ExecOrderInsert, *p, ctx);
        // Fields 8 to 17. Field 16 is the RequestID inside the record, not nRequestID. Field 17
        // joins front, session and reference, so 1, 42 and 7 give "1#42#7"; building it also notes
        // the reference as used by the session, so OrderKey should run once per exercise. The
        // close flag goes out as given, even an unknown one.
        line.At(8, e, p->InstrumentID, p->CloseFlag, ctx.Hedge(p->HedgeFlag), p->Volume,
                ctx.ClientCode(e, p->HedgeFlag), ctx.ExchNo(e), ctx.ProductName(), p->RequestID,
                ctx.OrderKey(p->ExecOrderRef));
        // Jumps over fields 18 and 19, which stay empty.
        line.At(20, "1");
        // Close flags '1' and '2' leave field 21 empty and fill 22 to 24; the others fill only 21.
        // Testing the key instead of the flag keeps an unknown flag on the same path as '3'.
        if (key == kExecKeyClose1 || key == kExecKeyClose2) {
            line.At(22, ConvertCode(p->ActionType, Dict::DirectionOut),
                    ConvertCode(p->ReservePositionFlag, Dict::ExecCloseOut), p->PositionDirection);
        } else {
            line.At(21, ctx.ProductOf(p->InstrumentID));
        }
        // Queued under the key rather than ExecOrderInsert, which only the line carries, so that
        // the answer can be matched to its close flag. There is no Unkept here because this
        // message keeps its record.
        return Command(TQ_TRADE_REQ, key, line);
    });
}

int COptionApiImpl::ReqQryExecOrderVolume(COVQryExecOrderVolumeField* p, int nRequestID)
{
    return OptionRequest(m_owner, "ReqQryExecOrderVolume", p, nRequestID, [&] {
        const CContext ctx(m_owner);
        // Both conditions are needed: mode 3 with another Code1, or Code1 '3' in another mode,
        // takes the instrument query below.
        if (ctx.SysMode() == 3 && p->Code1 == '3') {
            // The volume of an underlying instrument.
            const std::string e = ctx.ExchCode(p->UnderlyingInstrumentID);
            CLineWriter line = InvestorLine(nRequestID, Func::QryExecOrderVolume, *p, ctx);
            // The order differs from the query below: here the client code is field 9 and the
            // exchange number field 10, there the number is field 9 and the client code field 11.
            line.At(8, e, ctx.ClientCode(e, p->HedgeFlag), ctx.ExchNo(e), p->UnderlyingInstrumentID);
            return Query(Func::QryExecOrderVolume, line);
        }
        const std::string e = ctx.ExchCode(p->InstrumentID);
        CLineWriter line = InvestorLine(nRequestID, Func::QryExecOrderVolume2, *p, ctx);
        line.At(8, e, ctx.ExchNo(e), p->InstrumentID, ctx.ClientCode(e, p->HedgeFlag), ctx.Hedge(p->HedgeFlag),
                p->Code1, ctx.ProductOf(p->InstrumentID), ConvertCode(p->Direction, Dict::DirectionOut));
        return Query(Func::QryExecOrderVolume2, line);
    });
}

int COptionApiImpl::ReqOption6256(COVReqOption6256Field* p, int nRequestID)
{
    return OptionRequest(m_owner, "ReqOption6256", p, nRequestID, [&] {
        const CContext ctx(m_owner);
        CLineWriter line = InvestorLine(nRequestID, Func::Option6256, *p, ctx);
        // The exchange comes from the record's own exchange ID, not from the instrument; an
        // unknown ID leaves field 8 empty.
        line.At(8, ctx.ExchCodeOf(p->ExchangeID), p->InstrumentID, p->Code1);
        return Query(Func::Option6256, line);
    });
}

int COptionApiImpl::ReqOption6258(COVReqOption6258Field* p, int nRequestID)
{
    return OptionRequest(m_owner, "ReqOption6258", p, nRequestID, [&] {
        const CContext ctx(m_owner);
        const std::string e = ctx.ExchCode(p->InstrumentID);
        // No instrument: all of them, in rows; one instrument: one answer.
        if (IsBlankText(FieldView(p->InstrumentID))) {
            // One request serves two functions: this branch asks for 6258 and the other for 6259.
            // Line and message must name the same one within each branch.
            CLineWriter line = InvestorLine(nRequestID, Func::Option6258, *p, ctx);
            line.At(8, e);
            return Query(Func::Option6258, line);
        }
        CLineWriter line = InvestorLine(nRequestID, Func::Option6259, *p, ctx);
        line.At(8, e, p->InstrumentID);
        return Query(Func::Option6259, line);
    });
}

int COptionApiImpl::ReqOption6260(COVReqOption6260Field* p, int nRequestID)
{
    return OptionRequest(m_owner, "ReqOption6260", p, nRequestID, [&] {
        const CContext ctx(m_owner);
        const std::string e = ctx.ExchCode(p->InstrumentID);
        CLineWriter line = InvestorLine(nRequestID, Func::Option6260, *p, ctx);
        // The trading day comes from the data manager, not the record, and takes field 8, so the
        // exchange code moves to field 9 and the instrument to field 11.
        line.At(8, ctx.TradingDay(), e, ctx.ExchNo(e), p->InstrumentID, "1").Late(8);
        return Query(Func::Option6260, line);
    });
}

int COptionApiImpl::ReqOption6261(COVReqOption6261Field* p, int nRequestID)
{
    return OptionRequest(m_owner, "ReqOption6261", p, nRequestID, [&] {
        const CContext ctx(m_owner);
        CLineWriter line = InvestorLine(nRequestID, Func::Option6261, *p, ctx);
        line.At(8, p->InstrumentID);
        return Query(Func::Option6261, line);
    });
}

int COptionApiImpl::ReqOption6262(COVReqOption6262Field* p, int nRequestID)
{
    return OptionRequest(m_owner, "ReqOption6262", p, nRequestID, [&] {
        const CContext ctx(m_owner);
        CLineWriter line = InvestorLine(nRequestID, Func::Option6262, *p, ctx);
        line.At(8, ctx.ExchCode(p->InstrumentID), p->InstrumentID, ConvertCode(p->Direction, Dict::DirectionOut));
        return Query(Func::Option6262, line);
    });
}

int COptionApiImpl::ReqOption6162(COVReqOption6162Field* p, int nRequestID)
{
    return OptionRequest(m_owner, "ReqOption6162", p, nRequestID, [&] {
        const CContext ctx(m_owner);
        CLineWriter line = UserLine(nRequestID, Func::Option6162, *p, ctx);
        line.At(8, ctx.ExchCodeOf(p->ExchangeID), p->InstrumentID);
        return Query(Func::Option6162, line);
    });
}

int COptionApiImpl::ReqOption6161(COVReqOption6161Field* p, int nRequestID)
{
    return OptionRequest(m_owner, "ReqOption6161", p, nRequestID, [&] {
        const CContext ctx(m_owner);
        CLineWriter line = UserLine(nRequestID, Func::Option6161, *p, ctx);
        line.At(8, ctx.ExchCodeOf(p->ExchangeID));
        return Query(Func::Option6161, line);
    });
}

int COptionApiImpl::ReqOption6163(COVReqOption6163Field* p, int nRequestID)
{
    return OptionRequest(m_owner, "ReqOption6163", p, nRequestID, [&] {
        const CContext ctx(m_owner);
        // The login's own password here, not the second one.
        CLineWriter line =
            OptionLine(nRequestID, Func::Option6163, p->BrokerID, ctx, ctx.Login().UserID, ctx.Login().Password);
        // Code2 is converted by OptionsTypeZdOut, whereas 6266 converts its Code1 by
        // OptionsTypeOut; the two dictionaries are separate.
        line.At(8, ctx.ExchCodeOf(p->ExchangeID), p->InstrumentID, p->Code1,
                ConvertCode(p->Code2, Dict::OptionsTypeZdOut), p->Code3);
        return Query(Func::Option6163, line);
    });
}

int COptionApiImpl::ReqOption6263(COVReqOption6263Field* p, int nRequestID)
{
    return OptionRequest(m_owner, "ReqOption6263", p, nRequestID, [&] {
        const CContext ctx(m_owner);
        CLineWriter line = UserLine(nRequestID, Func::Option6263, *p, ctx);
        line.At(8, p->Text1);
        // Starts at 10, so field 9 stays empty between Text1 and Text2.
        line.At(10, p->Text2, p->Text3, p->Text4);
        return Query(Func::Option6263, line);
    });
}

int COptionApiImpl::ReqOption6264(COVReqOption6264Field* p, int nRequestID)
{
    return OptionRequest(m_owner, "ReqOption6264", p, nRequestID, [&] {
        const CContext ctx(m_owner);
        CLineWriter line = UserLine(nRequestID, Func::Option6264, *p, ctx);
        // The texts do not go out in the order of their numbers: Text1 comes last, in field 10.
        line.At(8, p->Text2, p->Text3, p->Text1);
        return Query(Func::Option6264, line);
    });
}

int COptionApiImpl::ReqOption6266(COVReqOption6266Field* p, int nRequestID)
{
    return OptionRequest(m_owner, "ReqOption6266", p, nRequestID, [&] {
        const CContext ctx(m_owner);
        // Pairs the investor with the second password, a mix that neither InvestorLine nor
        // UserLine gives; 6267 and 6268 do the same.
        CLineWriter line =
            OptionLine(nRequestID, Func::Option6266, p->BrokerID, ctx, p->InvestorID, ctx.Login().SecondPassword);
        // Field 9 stays empty.
        line.At(8, ctx.ExchCodeOf(p->ExchangeID));
        // Code2 goes before Code1, in fields 10 and 11, and only Code1 is converted. The
        // instrument lands in field 14, between the two texts.
        line.At(10, p->Code2, ConvertCode(p->Code1, Dict::OptionsTypeOut), ctx.Hedge(p->HedgeFlag), p->Text1,
                p->InstrumentID, p->Text2);
        return Query(Func::Option6266, line);
    });
}

int COptionApiImpl::ReqOption6267(COVReqOption6267Field* p, int nRequestID)
{
    return OptionRequest(m_owner, "ReqOption6267", p, nRequestID, [&] {
        const CContext ctx(m_owner);
        CLineWriter line =
            OptionLine(nRequestID, Func::Option6267, p->BrokerID, ctx, p->InvestorID, ctx.Login().SecondPassword);
        line.At(8, ctx.ExchCodeOf(p->ExchangeID), p->Code1, p->Text1, p->InstrumentID);
        return Query(Func::Option6267, line);
    });
}

int COptionApiImpl::ReqOption6268(COVCndKeyField* p, int nRequestID)
{
    return OptionRequest(m_owner, "ReqOption6268", p, nRequestID, [&] {
        const CContext ctx(m_owner);
        CLineWriter line =
            OptionLine(nRequestID, Func::Option6268, p->BrokerID, ctx, p->InvestorID, ctx.Login().SecondPassword);
        line.At(8, p->CndOrderNo);
        // Built without Query because it belongs on the trade queue; like the queries, it keeps no
        // copy of its record.
        return Unkept(Command(TQ_TRADE_REQ, Func::Option6268, line));
    });
}

}  // namespace ov
