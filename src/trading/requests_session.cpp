// Session requests of the trader interface: login, logout, the two password
// changes and the settlement confirmation. All go to the trade request
// queue; the trade request thread logs in with the 6011 line itself.
#include <string>

#include "datamgr/field_text.h"
#include "foundation/code_dict.h"
#include "foundation/gbk.h"
#include "protocol/call_log.h"
#include "protocol/func_no.h"
#include "protocol/row_reader.h"
#include "trading/request_submit.h"
#include "trading/trader_api_impl.h"

namespace ov {

namespace {

// The interface version that the login line announces.
constexpr const char* kInterfaceVersion = "2.3.41219.0";

constexpr std::string_view kProductPrefix = "other#";

// What every later request of the session sends in fields 4 to 7.
SLoginInfo MakeLoginInfo(const OrvantisAPI::CQarelFtdcReqUserLoginField& r)
{
    SLoginInfo login{};
    SetText(login.BrokerID, FieldView(r.BrokerID));
    SetText(login.UserID, FieldView(r.UserID));
    SetText(login.Password, FieldView(r.Password));
    const std::string_view product = FieldView(r.ClientProductInfo);
    SetText(login.ProductInfo, std::string(kProductPrefix) + std::string(product.empty() ? "OVF" : product));
    return login;
}

}  // namespace

int CTraderApiImpl::ReqUserLogin(OrvantisAPI::CQarelFtdcReqUserLoginField* p, int nRequestID)
{
    return Submit(*this, "ReqUserLogin", CTraderLog::ReqUserLogin_Log, p, nRequestID, kIsLast, [&] {
        const int state = m_dataMgr->GetState();
        if (state == State::LoggedIn) {
            CTraderLog::Message_Log("%s", OV_GBK("现状态为已登录，无需再次登录"));
            return NotSent();
        }
        if (state != State::FrontConnected) {
            CTraderLog::Message_Log("%s", OV_GBK("API未连接网关"));
            return NotSent();
        }
        // The login line carries the application's own product text, even
        // when it is empty; only the stored login information falls back
        // to "OVF".
        CLineWriter line(nRequestID, Func::Login);
        line.At(4, p->BrokerID, std::string(kProductPrefix) + std::string(FieldView(p->ClientProductInfo)), p->UserID,
                p->Password, p->ClientIPAddress, "1", "1");
        line.At(13, kInterfaceVersion);
        if (!FieldView(p->CertLoginText).empty()) {
            line.At(11, "3");
            line.At(14, "2", p->CertAuthorityInfo);
            line.At(18, p->CertLoginText, p->CertExtraInfo);
            line.At(21, CodeToText(p->CertAuthorityInfo[0], TextTable::CertAuthority));
        }
        line.At(23, std::to_string(ToInt(FieldView(p->UserID))) + "@" + std::to_string(m_info.InstanceNo));
        SOutgoing out = Command(TQ_TRADE_REQ, Func::Login, line);
        // A login that is not sent leaves the session's login information
        // as it was.
        if (out.kind == SOutgoing::EKind::Command) {
            m_dataMgr->SetLoginInfo(MakeLoginInfo(*p));
        }
        return out;
    });
}

int CTraderApiImpl::ReqUserLogout(OrvantisAPI::CQarelFtdcUserLogoutField* p, int nRequestID)
{
    return Submit(*this, "ReqUserLogout", CTraderLog::ReqUserLogout_Log, p, nRequestID, kNotLast, [&] {
        CLineWriter line(nRequestID, Func::Logout);
        Head(line, p->BrokerID, m_dataMgr->LoginInfo(), p->UserID);
        return Command(TQ_TRADE_REQ, Func::Logout, line);
    });
}

// Both password changes are function 6023: field 9 tells the gateway which
// password it is, the answer key tells the answer thread which callback to
// call. Field 7 holds the old password of the record, not the login's.
int CTraderApiImpl::ReqUserPasswordUpdate(OrvantisAPI::CQarelFtdcUserPasswordUpdateField* p, int nRequestID)
{
    return Submit(*this, "ReqUserPasswordUpdate", CTraderLog::ReqUserPasswordUpdate_Log, p, nRequestID, kNotLast, [&] {
        CLineWriter line(nRequestID, Func::PasswordUpdate);
        line.At(4, p->BrokerID, m_dataMgr->LoginInfo().ProductInfo, p->UserID, p->OldPassword, p->NewPassword, "1");
        return Command(TQ_TRADE_REQ, Func::UserPasswordUpdate, line);
    });
}

int CTraderApiImpl::ReqTradingAccountPasswordUpdate(OrvantisAPI::CQarelFtdcTradingAccountPasswordUpdateField* p,
                                                    int nRequestID)
{
    return Submit(*this, "ReqTradingAccountPasswordUpdate", CTraderLog::ReqTradingAccountPasswordUpdate_Log, p,
                  nRequestID, kNotLast, [&] {
                      CLineWriter line(nRequestID, Func::PasswordUpdate);
                      line.At(4, p->BrokerID, m_dataMgr->LoginInfo().ProductInfo, p->AccountID, p->OldPassword,
                              p->NewPassword, "2");
                      return Command(TQ_TRADE_REQ, Func::TradingAccountPasswordUpdate, line);
                  });
}

int CTraderApiImpl::ReqSettlementInfoConfirm(OrvantisAPI::CQarelFtdcSettlementInfoConfirmField* p, int nRequestID)
{
    return Submit(*this, "ReqSettlementInfoConfirm", CTraderLog::ReqSettlementInfoConfirm_Log, p, nRequestID, kIsLast,
                  [&] {
                      CLineWriter line(nRequestID, Func::SettlementInfoConfirm);
                      Head(line, p->BrokerID, m_dataMgr->LoginInfo(), p->InvestorID);
                      return Command(TQ_TRADE_REQ, Func::SettlementInfoConfirm, line);
                  });
}

}  // namespace ov
