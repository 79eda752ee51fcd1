// Set-up and tear-down of a trader instance: registration, Init, Release,
// the trading day and the extension interfaces.
#include "trading/trader_api_impl.h"

#include "foundation/gbk.h"
#include "foundation/text_util.h"
#include "protocol/call_log.h"
#include "protocol/func_no.h"
#include "protocol/trader_queues.h"
#include "trading/cnd_api_impl.h"
#include "trading/option_api_impl.h"
#include "trading/trader_api_mgr.h"
#include "trading/xtr_api_impl.h"
#include "transport/bridge.h"

namespace ov {

using transport::TransportStartConnect;

namespace {
constexpr size_t kMaxFlowPath = 256;
}

CTraderApiImpl::CTraderApiImpl(const SApiInstanceInfo& info, const char* flowPath, CTraderQueues& queues)
    : m_info(info), m_flowPath(flowPath != nullptr ? flowPath : ""), m_queues(queues)
{
    if (m_flowPath.size() > kMaxFlowPath) {
        m_flowPath.resize(kMaxFlowPath);
    }
    SDataMgrContext context;
    context.info = &m_info;
    context.callbacks = &m_callbacks;
    context.queues = &m_queues;
    context.flowPath = m_flowPath;
    m_dataMgr = std::make_unique<CTraderDataMgr>(context);
}

CTraderApiImpl::~CTraderApiImpl()
{
    m_cndApi.reset();
    m_optionApi.reset();
    m_xtrApi.reset();
    m_dataMgr.reset();
}

SOVFMsgField CTraderApiImpl::NewMessage(int funcNo, int requestId, bool isLast) const
{
    SOVFMsgField msg{};
    msg.InstanceNo = m_info.InstanceNo;
    msg.FuncNo = funcNo;
    msg.RequestID = requestId;
    msg.IsLast = isLast ? 1 : 0;
    msg.RspInfo.ErrorID = 0;
    SetText(msg.RspInfo.ErrorMsg, OV_GBK("正确"));
    return msg;
}

int CTraderApiImpl::Queue(int queue, const SOVFMsgField& msg)
{
    return m_queues.Push(queue, msg) ? 0 : 1;
}

void CTraderApiImpl::Release()
{
    CTraderLog::Release_Log();
    m_callbacks.released.store(true);  // no callback of this instance from now on
    // Nor anything on the network: the workers may still hold the instance
    // (a query connection being opened for the queries after a login, an
    // order on its way) while the callbacks below are waited for.
    g_TraderApiMgr.ShutNetwork(*this);
    // Callbacks already under way on other threads end first, so that the
    // application may free its callback objects once Release returns; their
    // records then reach the flow file below.
    m_callbacks.WaitForCallbacks();
    m_dataMgr->FinishFlowForRelease(std::chrono::milliseconds(1500));
    m_dataMgr->ExitPortal();
    g_TraderApiMgr.ReleaseTraderApi(m_info.InstanceNo);
    // The registry may have let this object go: nothing touches it any more.
}

void CTraderApiImpl::Init()
{
    CTraderLog::Init_Log();
    // Only the first Init starts the connection: starting a started one
    // would stop it.
    if (m_dataMgr->GetState() != State::Created) {
        CTraderLog::Message_Log("Init: the instance is already started");
        return;
    }
    if (TransportStartConnect(m_info.ConnIndex) != 0) {
        return;
    }
    m_dataMgr->InitPortal();
    m_dataMgr->SetState(State::Initialised);
    SOVFMsgField connect{};
    connect.InstanceNo = m_info.InstanceNo;
    connect.FuncNo = Func::Connect;
    m_queues.Push(TQ_CONN_REQ, connect);
}

int CTraderApiImpl::Join()
{
    return 0;
}

const char* CTraderApiImpl::GetTradingDay()
{
    // Each calling thread keeps its own copy, so the text stays put while the
    // application reads it, whatever a later login writes.
    static thread_local char day[9];
    const char* text = OV_GBK("客户端还没有登录");
    if (m_dataMgr->GetState() == State::LoggedIn) {
        SetText(day, m_dataMgr->TradingDay());
        text = day;
    }
    CTraderLog::GetTradingDay_Log(text);
    return text;
}

void CTraderApiImpl::RegisterFront(char* pszFrontAddress)
{
    CTraderLog::RegisterFront_Log(pszFrontAddress);
    if (pszFrontAddress != nullptr) {
        m_dataMgr->RegisterFront(pszFrontAddress);
    }
}

void CTraderApiImpl::RegisterNameServer(char* pszNsAddress)
{
    CTraderLog::RegisterNameServer_Log(pszNsAddress);
    if (pszNsAddress != nullptr) {
        m_dataMgr->RegisterNameServer(pszNsAddress);
    }
}

void CTraderApiImpl::RegisterPortalUserInfo(OrvantisAPI::COVPortalUserInfoField* pPortalUserInfo)
{
    if (pPortalUserInfo != nullptr) {
        m_dataMgr->RegisterPortalUserInfo(pPortalUserInfo);
    }
}

void CTraderApiImpl::RegisterSpi(OrvantisAPI::CQarelFtdcTraderSpi* pSpi)
{
    CTraderLog::RegisterSpi_Log(pSpi);
    m_callbacks.trader.store(pSpi);
}

void CTraderApiImpl::SubscribePrivateTopic(int nResumeType)
{
    CTraderLog::SubscribePrivateTopic_Log(nResumeType);
    m_dataMgr->SubscribeTopic(nResumeType, 1);
}

void CTraderApiImpl::SubscribePublicTopic(int nResumeType)
{
    CTraderLog::SubscribePublicTopic_Log(nResumeType);
    m_dataMgr->SubscribeTopic(nResumeType, 2);
}

void* CTraderApiImpl::LoadExtApi(void* pSpi, int nKind)
{
    CTraderLog::LoadExtApi_Log(pSpi);
    if (pSpi == nullptr) {
        return nullptr;
    }
    switch (nKind) {
    case 0:
        m_callbacks.cnd.store(static_cast<OrvantisAPI::COVCndSpi*>(pSpi));
        if (!m_cndApi) {
            m_cndApi = std::make_unique<CCndApiImpl>(*this);
        }
        return static_cast<OrvantisAPI::COVCndApi*>(m_cndApi.get());
    case 1:
        m_callbacks.option.store(static_cast<OrvantisAPI::COVOptionSpi*>(pSpi));
        if (!m_optionApi) {
            m_optionApi = std::make_unique<COptionApiImpl>(*this);
        }
        return static_cast<OrvantisAPI::COVOptionApi*>(m_optionApi.get());
    case 2:
        m_callbacks.xtr.store(static_cast<OrvantisAPI::COVXtrSpi*>(pSpi));
        if (!m_xtrApi) {
            m_xtrApi = std::make_unique<CXtrApiImpl>(*this);
        }
        return static_cast<OrvantisAPI::COVXtrApi*>(m_xtrApi.get());
    default:
        return nullptr;
    }
}

}  // namespace ov
