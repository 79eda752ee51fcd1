// The queries of the trader interface on orders, trades, rates, the bank
// and notices. Each goes to the query request queue, where the query thread
// holds it until the instance is logged in; only the margin-rate query
// refuses itself before the login.
#include <string>

#include "datamgr/field_text.h"
#include "protocol/call_log.h"
#include "protocol/func_no.h"
#include "trading/request_submit.h"
#include "trading/trader_api_impl.h"

namespace ov {

using namespace OrvantisAPI;

namespace {

constexpr int kNotLoggedIn = 7;

// The look-ups that the rate and order query lines share, cut to the widths
// that the gateway takes; an unknown key gives an empty field.
class CQueryContext {
public:
    explicit CQueryContext(CTraderDataMgr& dm) : m_dm(dm), m_login(dm.LoginInfo()) {}

    [[nodiscard]] const SLoginInfo& Login() const { return m_login; }
    [[nodiscard]] std::string TradingDay() const { return m_dm.TradingDay(); }

    template <size_t N>
    std::string ExchCode(const char (&instrumentID)[N]) const
    {
        return Cut(m_dm.GetInstrumentExchangeCode(FieldText(instrumentID).c_str()), 8);
    }
    std::string ExchNo(const std::string& exchangeCode) const
    {
        return Cut(m_dm.GetExchangeNoByCode(exchangeCode.c_str()), 20);
    }

    // Fields 8 to 11 of the rate queries: the trading day, the instrument's
    // exchange code and number, the instrument.
    template <size_t N>
    void RateFields(CLineWriter& line, const char (&instrumentID)[N]) const
    {
        const std::string e = ExchCode(instrumentID);
        line.At(8, TradingDay(), e, ExchNo(e), instrumentID).Late(8);
    }

private:
    static std::string Cut(std::string text, size_t width)
    {
        if (text.size() > width) {
            text.resize(width);
        }
        return text;
    }

    CTraderDataMgr& m_dm;
    const SLoginInfo m_login;
};

// A query: its call-log line, then the line of `function` that fill()
// writes from field 4 on, queued on the query request queue under the
// answer key `funcNo`.
template <typename Record, typename Fill>
int Query(CTraderApiImpl& api, const char* name, void (*log)(const Record*, int), Record* p, int nRequestID,
          bool isLast, int funcNo, int function, Fill&& fill)
{
    return Submit(api, name, log, p, nRequestID, isLast, [&] {
        const CQueryContext ctx(api.DataMgr());
        CLineWriter line(nRequestID, function);
        fill(line, ctx);
        return Command(TQ_QRY_REQ, funcNo, line);
    });
}

// A statement of a month is asked for by its six characters, that of a
// day by its eight.
template <size_t N>
const char* SettlementPeriod(const char (&tradingDay)[N])
{
    return FieldView(tradingDay).size() == 6 ? "2" : "1";
}

}  // namespace

int CTraderApiImpl::ReqQryOrder(CQarelFtdcQryOrderField* p, int nRequestID)
{
    return Query(*this, "ReqQryOrder", CTraderLog::ReqQryOrder_Log, p, nRequestID, kNotLast, Func::QryOrder,
                 Func::QryOrder, [&](CLineWriter& line, const CQueryContext& ctx) {
                     Head(line, p->BrokerID, ctx.Login(), p->InvestorID);
                     line.At(8, p->ExchangeOrderID, ctx.ExchCode(p->InstrumentID));
                     line.Fields(11);
                 });
}

int CTraderApiImpl::ReqQryTrade(CQarelFtdcQryTradeField* p, int nRequestID)
{
    return Query(*this, "ReqQryTrade", CTraderLog::ReqQryTrade_Log, p, nRequestID, kNotLast, Func::QryTrade,
                 Func::QryTrade, [&](CLineWriter& line, const CQueryContext& ctx) {
                     Head(line, p->BrokerID, ctx.Login(), p->InvestorID);
                     line.At(8, p->TradeTimeStart, p->TradeTimeEnd);
                     line.At(13, ctx.ExchCode(p->InstrumentID), p->InstrumentID);
                     line.At(18, "a");
                 });
}

int CTraderApiImpl::ReqQryInstrumentMarginRate(CQarelFtdcQryInstrumentMarginRateField* p, int nRequestID)
{
    if (p != nullptr && m_dataMgr->GetState() != State::LoggedIn) {
        // Refused here, before the login: the answer comes back at once,
        // with no record and the last flag.
        CTraderLog::ReqQryInstrumentMarginRate_Log(p, nRequestID);
        return m_dataMgr->RejectRequest(NewMessage(Func::QryInstrumentMarginRate, nRequestID, kNotLast, p),
                                        "ReqQryInstrumentMarginRate", kNotLoggedIn, TQ_QRY_RSP);
    }
    return Query(*this, "ReqQryInstrumentMarginRate", CTraderLog::ReqQryInstrumentMarginRate_Log, p, nRequestID,
                 kNotLast, Func::QryInstrumentMarginRate, Func::QryInstrumentMarginRate,
                 [&](CLineWriter& line, const CQueryContext& ctx) {
                     Head(line, p->BrokerID, ctx.Login(), p->InvestorID);
                     ctx.RateFields(line, p->InstrumentID);
                     line.At(12, "1", "a");
                 });
}

int CTraderApiImpl::ReqQryInstrumentCommissionRate(CQarelFtdcQryInstrumentCommissionRateField* p, int nRequestID)
{
    return Query(*this, "ReqQryInstrumentCommissionRate", CTraderLog::ReqQryInstrumentCommissionRate_Log, p, nRequestID,
                 kNotLast, Func::QryInstrumentCommissionRate, Func::QryInstrumentCommissionRate,
                 [&](CLineWriter& line, const CQueryContext& ctx) {
                     Head(line, p->BrokerID, ctx.Login(), ctx.Login().UserID);
                     ctx.RateFields(line, p->InstrumentID);
                     line.At(12, "1");
                     line.Fields(14);
                 });
}

int CTraderApiImpl::ReqQryExchangeMarginRate(CQarelFtdcQryExchangeMarginRateField* p, int nRequestID)
{
    return Query(*this, "ReqQryExchangeMarginRate", CTraderLog::ReqQryExchangeMarginRate_Log, p, nRequestID, kIsLast,
                 Func::QryExchangeMarginRate, Func::QryExchangeMarginRate,
                 [&](CLineWriter& line, const CQueryContext& ctx) {
                     Head(line, ctx.Login().BrokerID, ctx.Login(), ctx.Login().UserID);
                     const std::string e = ctx.ExchCode(p->InstrumentID);
                     line.At(8, ctx.TradingDay(), e, ctx.ExchNo(e)).Late(8);
                     line.At(13, "2", "a", p->InstrumentID);
                 });
}

int CTraderApiImpl::ReqQryOptionInstrCommRate(CQarelFtdcQryOptionInstrCommRateField* p, int nRequestID)
{
    return Query(*this, "ReqQryOptionInstrCommRate", CTraderLog::ReqQryOptionInstrCommRate_Log, p, nRequestID, kNotLast,
                 Func::QryOptionInstrCommRate, Func::QryInstrumentCommissionRate,
                 [&](CLineWriter& line, const CQueryContext& ctx) {
                     Head(line, p->BrokerID, ctx.Login(), p->InvestorID);
                     ctx.RateFields(line, p->InstrumentID);
                     line.At(12, "1", "1");
                 });
}

int CTraderApiImpl::ReqQryExecOrder(CQarelFtdcQryExecOrderField* p, int nRequestID)
{
    return Query(*this, "ReqQryExecOrder", CTraderLog::ReqQryExecOrder_Log, p, nRequestID, kNotLast, Func::QryExecOrder,
                 Func::QryExecOrder, [&](CLineWriter& line, const CQueryContext& ctx) {
                     Head(line, p->BrokerID, ctx.Login(), p->InvestorID);
                     const std::string e = ctx.ExchCode(p->InstrumentID);
                     line.At(8, e, ctx.ExchNo(e), p->InstrumentID);
                     line.Fields(15);
                 });
}

int CTraderApiImpl::ReqQryQuote(CQarelFtdcQryQuoteField* p, int nRequestID)
{
    return Query(*this, "ReqQryQuote", CTraderLog::ReqQryQuote_Log, p, nRequestID, kNotLast, Func::QryQuote,
                 Func::QryQuote, [&](CLineWriter& line, const CQueryContext& ctx) {
                     Head(line, p->BrokerID, ctx.Login(), p->InvestorID);
                     line.At(8, ctx.ExchCode(p->InstrumentID), p->InstrumentID);
                     line.At(12, p->ExchangeQuoteID, p->InsertTimeStart, p->InsertTimeEnd);
                 });
}

int CTraderApiImpl::ReqQryTransferSerial(CQarelFtdcQryTransferSerialField* p, int nRequestID)
{
    return Query(*this, "ReqQryTransferSerial", CTraderLog::ReqQryTransferSerial_Log, p, nRequestID, kNotLast,
                 Func::QryTransferSerial, Func::QryTransferSerial, [&](CLineWriter& line, const CQueryContext& ctx) {
                     Head(line, p->BrokerID, ctx.Login(), p->AccountID);
                 });
}

int CTraderApiImpl::ReqQryAccountregister(CQarelFtdcQryAccountregisterField* p, int nRequestID)
{
    return Query(*this, "ReqQryAccountregister", CTraderLog::ReqQryAccountregister_Log, p, nRequestID, kNotLast,
                 Func::QryAccountregister, Func::QryContractBank, [&](CLineWriter& line, const CQueryContext& ctx) {
                     Head(line, p->BrokerID, ctx.Login(), ctx.Login().UserID);
                 });
}

int CTraderApiImpl::ReqQryContractBank(CQarelFtdcQryContractBankField* p, int nRequestID)
{
    return Query(*this, "ReqQryContractBank", CTraderLog::ReqQryContractBank_Log, p, nRequestID, kNotLast,
                 Func::QryContractBank, Func::QryContractBank, [&](CLineWriter& line, const CQueryContext& ctx) {
                     Head(line, p->BrokerID, ctx.Login(), ctx.Login().UserID);
                 });
}

int CTraderApiImpl::ReqQryNotice(CQarelFtdcQryNoticeField* p, int nRequestID)
{
    return Query(
        *this, "ReqQryNotice", CTraderLog::ReqQryNotice_Log, p, nRequestID, kNotLast, Func::QryNotice, Func::QryNotice,
        [&](CLineWriter& line, const CQueryContext& ctx) { Head(line, p->BrokerID, ctx.Login(), ctx.Login().UserID); });
}

int CTraderApiImpl::ReqQryTradingNotice(CQarelFtdcQryTradingNoticeField* p, int nRequestID)
{
    return Query(*this, "ReqQryTradingNotice", CTraderLog::ReqQryTradingNotice_Log, p, nRequestID, kNotLast,
                 Func::QryTradingNotice, Func::QryTradingNotice, [&](CLineWriter& line, const CQueryContext& ctx) {
                     Head(line, p->BrokerID, ctx.Login(), p->InvestorID);
                     const std::string day = ctx.TradingDay();
                     line.At(8, "1", "", day, day).Late(10).Late(11);
                 });
}

int CTraderApiImpl::ReqQrySettlementInfo(CQarelFtdcQrySettlementInfoField* p, int nRequestID)
{
    return Query(*this, "ReqQrySettlementInfo", CTraderLog::ReqQrySettlementInfo_Log, p, nRequestID, kIsLast,
                 Func::QrySettlementInfo, Func::QrySettlementInfo, [&](CLineWriter& line, const CQueryContext& ctx) {
                     Head(line, p->BrokerID, ctx.Login(), p->InvestorID);
                     line.At(8, SettlementPeriod(p->TradingDay), p->TradingDay);
                 });
}

}  // namespace ov
