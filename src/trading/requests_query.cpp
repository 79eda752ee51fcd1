// The queries of the trader interface on reference data, market data, the
// account and positions. All go to the query request queue, where they wait
// until the instance is logged in; three of them (instruments, the
// settlement confirmation and the broker's algorithms) are answered by the
// library itself and their texts are never sent.
#include <string>
#include <string_view>
#include <utility>

#include "datamgr/field_text.h"
#include "foundation/code_dict.h"
#include "protocol/call_log.h"
#include "protocol/func_no.h"
#include "trading/request_submit.h"
#include "trading/trader_api_impl.h"

namespace ov {

using namespace OrvantisAPI;

namespace {

// A query for the gateway: on the query request queue, as its writer built it.
SOutgoing Query(int funcNo, const CLineWriter& line)
{
    return Command(TQ_QRY_REQ, funcNo, line);
}

// A query that the library answers itself: its text is not read, so
// nothing in it can change what the answer says.
SOutgoing LocalQuery(int funcNo, std::string text)
{
    SOutgoing out;
    out.kind = SOutgoing::EKind::Command;
    out.queue = TQ_QRY_REQ;
    out.funcNo = funcNo;
    out.text = std::move(text);
    return out;
}

// The gateway's exchange code of an instrument, or of an exchange; "" when
// the data manager holds none. At most 8 characters.
std::string Cut8(std::string code)
{
    if (code.size() > 8) {
        code.resize(8);
    }
    return code;
}
template <size_t N>
std::string ExchCode(CTraderDataMgr& dm, const char (&instrumentID)[N])
{
    return Cut8(dm.GetInstrumentExchangeCode(FieldText(instrumentID).c_str()));
}
template <size_t N>
std::string ExchCodeOf(CTraderDataMgr& dm, const char (&exchangeID)[N])
{
    return Cut8(dm.GetExchangeCodeByID(FieldText(exchangeID).c_str()));
}

}  // namespace

int CTraderApiImpl::ReqQryInvestorPosition(CQarelFtdcQryInvestorPositionField* p, int nRequestID)
{
    return Submit(*this, "ReqQryInvestorPosition", CTraderLog::ReqQryInvestorPosition_Log, p, nRequestID, kNotLast,
                  [&] {
                      CLineWriter line(nRequestID, Func::QryInvestorPosition);
                      Head(line, p->BrokerID, m_dataMgr->LoginInfo(), p->InvestorID);
                      line.At(13, p->InstrumentID, "", "1", "a");
                      return Query(Func::QryInvestorPosition, line);
                  });
}

// The currency goes as the gateway's number ("RMB" "1", "USD" "2", "HKD" "3").
int CTraderApiImpl::ReqQryTradingAccount(CQarelFtdcQryTradingAccountField* p, int nRequestID)
{
    return Submit(*this, "ReqQryTradingAccount", CTraderLog::ReqQryTradingAccount_Log, p, nRequestID, kNotLast, [&] {
        CLineWriter line(nRequestID, Func::QryTradingAccount);
        Head(line, p->BrokerID, m_dataMgr->LoginInfo(), p->InvestorID);
        line.At(8, ConvertCodeString(FieldView(p->CurrencyID), StrDict::CurrencyOut));
        return Query(Func::QryTradingAccount, line);
    });
}

int CTraderApiImpl::ReqQryInvestor(CQarelFtdcQryInvestorField* p, int nRequestID)
{
    return Submit(*this, "ReqQryInvestor", CTraderLog::ReqQryInvestor_Log, p, nRequestID, kNotLast, [&] {
        CLineWriter line(nRequestID, Func::QryInvestor);
        Head(line, p->BrokerID, m_dataMgr->LoginInfo(), p->InvestorID);
        return Query(Func::QryInvestor, line);
    });
}

int CTraderApiImpl::ReqQryTradingCode(CQarelFtdcQryTradingCodeField* p, int nRequestID)
{
    return Submit(*this, "ReqQryTradingCode", CTraderLog::ReqQryTradingCode_Log, p, nRequestID, kNotLast, [&] {
        CLineWriter line(nRequestID, Func::QryTradingCode);
        Head(line, p->BrokerID, m_dataMgr->LoginInfo(), p->InvestorID);
        line.At(8, ExchCodeOf(*m_dataMgr, p->ExchangeID));
        return Query(Func::QryTradingCode, line);
    });
}

// Asked for the login's broker and user.
int CTraderApiImpl::ReqQryExchange(CQarelFtdcQryExchangeField* p, int nRequestID)
{
    return Submit(*this, "ReqQryExchange", CTraderLog::ReqQryExchange_Log, p, nRequestID, kIsLast, [&] {
        const SLoginInfo login = m_dataMgr->LoginInfo();
        CLineWriter line(nRequestID, Func::QryExchange);
        Head(line, login.BrokerID, login, login.UserID);
        line.At(8, ExchCodeOf(*m_dataMgr, p->ExchangeID));
        return Query(Func::QryExchange, line);
    });
}

int CTraderApiImpl::ReqQryProduct(CQarelFtdcQryProductField* p, int nRequestID)
{
    return Submit(*this, "ReqQryProduct", CTraderLog::ReqQryProduct_Log, p, nRequestID, kNotLast, [&] {
        const SLoginInfo login = m_dataMgr->LoginInfo();
        CLineWriter line(nRequestID, Func::QryProduct);
        Head(line, login.BrokerID, login, login.UserID);
        line.At(9, "a", ConvertCode(p->ProductKind, Dict::ProductClassOut), "", p->ProductID);
        return Query(Func::QryProduct, line);
    });
}

// Answered from the instrument table.
int CTraderApiImpl::ReqQryInstrument(CQarelFtdcQryInstrumentField* p, int nRequestID)
{
    return Submit(*this, "ReqQryInstrument", CTraderLog::ReqQryInstrument_Log, p, nRequestID, kNotLast, [&] {
        return LocalQuery(Func::QryInstrument, std::to_string(nRequestID) + "|" + FieldText(p->ExchangeID) + "|" +
                                                   FieldText(p->InstrumentID) + "|");
    });
}

// Without an instrument the snapshots of all (6150, rows); with one, its
// snapshot alone (6017, a single answer).
int CTraderApiImpl::ReqQryDepthMarketData(CQarelFtdcQryDepthMarketDataField* p, int nRequestID)
{
    const bool all = p != nullptr && IsBlankText(FieldView(p->InstrumentID));
    return Submit(*this, "ReqQryDepthMarketData", CTraderLog::ReqQryDepthMarketData_Log, p, nRequestID, !all, [&] {
        const SLoginInfo login = m_dataMgr->LoginInfo();
        const int funcNo = all ? Func::QryDepthMarketData : Func::QryDepthMarketDataOne;
        CLineWriter line(nRequestID, funcNo);
        Head(line, login.BrokerID, login, login.UserID);
        if (!all) {
            line.At(8, ExchCode(*m_dataMgr, p->InstrumentID), p->InstrumentID, "1");
        }
        return Query(funcNo, line);
    });
}

int CTraderApiImpl::ReqQryInvestorPositionDetail(CQarelFtdcQryInvestorPositionDetailField* p, int nRequestID)
{
    return Submit(*this, "ReqQryInvestorPositionDetail", CTraderLog::ReqQryInvestorPositionDetail_Log, p, nRequestID,
                  kNotLast, [&] {
                      CLineWriter line(nRequestID, Func::QryInvestorPositionDetail);
                      Head(line, p->BrokerID, m_dataMgr->LoginInfo(), p->InvestorID);
                      line.At(8, p->InstrumentID);
                      return Query(Func::QryInvestorPositionDetail, line);
                  });
}

// Answered with the current trading day; the text carries no password.
int CTraderApiImpl::ReqQrySettlementInfoConfirm(CQarelFtdcQrySettlementInfoConfirmField* p, int nRequestID)
{
    return Submit(*this, "ReqQrySettlementInfoConfirm", CTraderLog::ReqQrySettlementInfoConfirm_Log, p, nRequestID,
                  kIsLast, [&] {
                      CLineWriter line(nRequestID, Func::QrySettlementInfoConfirm);
                      line.At(4, p->BrokerID, m_dataMgr->LoginInfo().ProductInfo, p->InvestorID);
                      return LocalQuery(Func::QrySettlementInfoConfirm, line.Build());
                  });
}

int CTraderApiImpl::ReqQryInvestorPositionCombineDetail(CQarelFtdcQryInvestorPositionCombineDetailField* p,
                                                        int nRequestID)
{
    return Submit(*this, "ReqQryInvestorPositionCombineDetail", CTraderLog::ReqQryInvestorPositionCombineDetail_Log, p,
                  nRequestID, kNotLast, [&] {
                      CLineWriter line(nRequestID, Func::QryInvestorPositionCombineDetail);
                      Head(line, p->BrokerID, m_dataMgr->LoginInfo(), p->InvestorID);
                      line.At(8, p->CombInstrumentID);
                      return Query(Func::QryInvestorPositionCombineDetail, line);
                  });
}

int CTraderApiImpl::ReqQryCFMMCTradingAccountKey(CQarelFtdcQryCFMMCTradingAccountKeyField* p, int nRequestID)
{
    return Submit(*this, "ReqQryCFMMCTradingAccountKey", CTraderLog::ReqQryCFMMCTradingAccountKey_Log, p, nRequestID,
                  kIsLast, [&] {
                      CLineWriter line(nRequestID, Func::QryCFMMCTradingAccountKey);
                      Head(line, p->BrokerID, m_dataMgr->LoginInfo(), p->InvestorID);
                      return Query(Func::QryCFMMCTradingAccountKey, line);
                  });
}

int CTraderApiImpl::ReqQryEWarrantOffset(CQarelFtdcQryEWarrantOffsetField* p, int nRequestID)
{
    return Submit(*this, "ReqQryEWarrantOffset", CTraderLog::ReqQryEWarrantOffset_Log, p, nRequestID, kNotLast, [&] {
        CLineWriter line(nRequestID, Func::QryEWarrantOffset);
        Head(line, p->BrokerID, m_dataMgr->LoginInfo(), p->InvestorID);
        line.At(8, ExchCode(*m_dataMgr, p->InstrumentID), p->InstrumentID);
        return Query(Func::QryEWarrantOffset, line);
    });
}

// Asks for the account's freezing parameter ("ACCFRZ").
int CTraderApiImpl::ReqQryBrokerTradingParams(CQarelFtdcQryBrokerTradingParamsField* p, int nRequestID)
{
    return Submit(*this, "ReqQryBrokerTradingParams", CTraderLog::ReqQryBrokerTradingParams_Log, p, nRequestID, kIsLast,
                  [&] {
                      CLineWriter line(nRequestID, Func::QryBrokerTradingParams);
                      Head(line, p->BrokerID, m_dataMgr->LoginInfo(), p->InvestorID);
                      line.At(8, "2", "", "ACCFRZ");
                      return Query(Func::QryBrokerTradingParams, line);
                  });
}

// Answered from the request's exchange.
int CTraderApiImpl::ReqQryBrokerTradingAlgos(CQarelFtdcQryBrokerTradingAlgosField* p, int nRequestID)
{
    return Submit(*this, "ReqQryBrokerTradingAlgos", CTraderLog::ReqQryBrokerTradingAlgos_Log, p, nRequestID, kIsLast,
                  [&] {
                      CLineWriter line(nRequestID, Func::QryBrokerTradingAlgos);
                      line.At(4, p->BrokerID, p->ExchangeID, p->InstrumentID);
                      return LocalQuery(Func::QryBrokerTradingAlgos, line.Build());
                  });
}

}  // namespace ov
