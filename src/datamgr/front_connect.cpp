// The front connection: address registration, the portal library's switch
// list and the test of the registered fronts; and the data manager's connect
// step, which announces the front found or tries again when nothing answers.
#include "datamgr/front_connect.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "datamgr/address_parser.h"
#include "datamgr/data_mgr.h"
#include "datamgr/field_text.h"
#include "datamgr/portal_library.h"
#include "foundation/api_log.h"
#include "foundation/text_util.h"
#include "foundation/thread_base.h"
#include "protocol/call_log.h"
#include "transport/bridge.h"

namespace ov {
namespace {

// A front test waits a little over a second for the gateway to answer.
constexpr int kFrontTestMs = 1001;
// The pause before the connect message is posted again, so that an
// unreachable gateway is not hammered.
constexpr unsigned kRetryPauseMs = 500;
constexpr size_t kMaxPortalServers = 16;

}  // namespace

int CFrontConnect::InstanceState() const
{
    return std::atomic_ref<int32_t>(m_info.State).load() & 0xFF;
}

void CFrontConnect::RegisterFront(const char* address)
{
    m_FrontTable.Add(ParseFrontAddress(address));
}

void CFrontConnect::RegisterNameServer(const char* address)
{
    auto record = std::make_unique<SOVFNsAddressField>(ParseNsAddress(address));
    m_NsTable.Add(*record);
}

void CFrontConnect::RegisterPortalUserInfo(const OrvantisAPI::COVPortalUserInfoField* info)
{
    if (info == nullptr) {
        return;
    }
    CSectionLockGuard guard(&m_cs);
    m_PortalUserInfo = OrvantisAPI::COVPortalUserInfoField{};
    SetText(m_PortalUserInfo.BrokerID, FieldView(info->BrokerID));
    SetText(m_PortalUserInfo.UserID, FieldView(info->UserID));
    m_PortalUserInfo.LoginMode = info->LoginMode;
}

OrvantisAPI::COVPortalUserInfoField CFrontConnect::PortalUserInfo() const
{
    CSectionLockGuard guard(&m_cs);
    return m_PortalUserInfo;
}

SOVFFrontAddressField CFrontConnect::CurrentFront() const
{
    CSectionLockGuard guard(&m_cs);
    return m_CurrentFront;
}

void CFrontConnect::SetCurrentFront(const SOVFFrontAddressField& front)
{
    CSectionLockGuard guard(&m_cs);
    m_CurrentFront = front;
}

int CFrontConnect::InitPortal()
{
    if (InstanceState() != State::Created || m_NsTable.Size() == 0) {
        return 0;
    }
    const std::vector<SOVFNsAddressField> servers = m_NsTable.Snapshot();
    if (servers.empty()) {
        return 0;
    }
    // The library takes one proxy for all name servers: the first one's.
    const SOVFNsProxyField proxy = servers.front().Proxy;
    SOVFNsHostList hosts{};
    const size_t count = std::min(servers.size(), kMaxPortalServers);
    hosts.Count = static_cast<int32_t>(count);
    for (size_t i = 0; i < count; ++i) {
        hosts.Entry[i] = servers[i].Hosts.Entry[0];
    }
    const char loginMode = PortalUserInfo().LoginMode;
    const int r = AcquirePortalLibrary()->InitInstance(proxy, hosts, loginMode);
    m_bPortalInitialised.store(true);
    m_PortalEvent.Signal();
    g_ApiLog.Log(CAPILog::kLevelDetail, r == 0 ? "PAPI_InitInstance sucess" : "PAPI_InitInstance fail");
    return r;
}

void CFrontConnect::ExitPortal()
{
    if (m_NsTable.Size() == 0 || InstanceState() == State::Created || !m_bPortalInitialised.exchange(false)) {
        return;
    }
    // The event was signalled when the initialisation returned, so the wait
    // ends at once; it orders the exit after the initialisation.
    m_PortalEvent.Lock();
    m_PortalEvent.Wait();
    m_PortalEvent.Release();
    AcquirePortalLibrary()->ExitInstance();
}

bool CFrontConnect::FindFront()
{
    bool found = false;

    if (m_NsTable.Size() > 0) {
        const std::shared_ptr<const CPortalLibrary> portal = AcquirePortalLibrary();
        const std::string user = FieldText(PortalUserInfo().UserID);
        SOVFNsHostList list{};
        const int r = portal->GetSwitchList(user.c_str(), list);
        m_PortalEvent.Signal();
        if (r == 0 && list.Count > 0) {
            g_ApiLog.Log(CAPILog::kLevelDetail, "PAPI_GetSwitchList sucess");
            // Only the address changes: the portal's gateways are reached
            // directly, and what an earlier front test left stays.
            SOVFFrontAddressField front = CurrentFront();
            SetText(front.Host, FieldView(list.Entry[0].Host));
            front.Port = list.Entry[0].Port;
            front.ProxyType = FrontProxy::None;
            SetCurrentFront(front);
            found = true;
        } else {
            g_ApiLog.Log(CAPILog::kLevelCall, "PAPI_GetSwitchList ErrorDescribe:%s", portal->ErrorDescribe(r).c_str());
        }
    }

    if (!found && m_FrontTable.Size() > 0) {
        // The fronts are tested on the query connection, which is idle until
        // the first query; the trade connection is left for the login.
        const int connection = QueryConnection(m_info.ConnIndex);
        // Started only while the instance is not being released, and tested
        // only until it is: Release stops what was started.
        int started = -1;
        const CManualEvent* shut = m_pCallbacks != nullptr ? &m_pCallbacks->network.shut : nullptr;
        if (m_pCallbacks != nullptr) {
            m_pCallbacks->network.StartUnlessShut([&] { started = transport::TransportStartConnect(connection); });
        } else {
            started = transport::TransportStartConnect(connection);
        }
        if (started == 0) {
            for (const SOVFFrontAddressField& front : m_FrontTable.Snapshot()) {
                if (!FrontAddressFits(front.Address)) {
                    // Its record holds a cut host: never dialled.
                    CTraderLog::Message_Log("front address not used, host too long: %s",
                                            MaskAddressPassword(front.Address).c_str());
                    continue;
                }
                const int r = transport::TransportTestServer(connection, front.Host, static_cast<uint32_t>(front.Port),
                                                             static_cast<uint32_t>(front.ProxyType), front.ProxyHost,
                                                             static_cast<uint32_t>(front.ProxyPort), front.ProxyUser,
                                                             front.ProxyPassword, kFrontTestMs, shut);
                if (r == 0) {
                    SetCurrentFront(front);
                    found = true;
                    break;
                }
            }
            transport::TransportStopConnect(connection);
        }
    }

    return found;
}

void CTraderDataMgr::ConnectFront()
{
    if (m_Front.FindFront()) {
        SetState(State::FrontConnected);
        if (const auto spi = Callbacks().Trader()) {
            spi->OnFrontConnected();
        }
        CTraderLog::OnFrontConnected_Log();
        return;
    }
    if (!m_Front.HasAddresses()) {
        return;  // nowhere to connect to: wait for the application
    }
    CThreadBase::Sleep(kRetryPauseMs);
    if (m_pQueues != nullptr) {
        SOVFMsgField again{};
        again.InstanceNo = Info().InstanceNo;
        // Onto this thread's own queue, so never waited for.
        m_pQueues->PushOrSetAside(TQ_CONN_REQ, again);
    }
}

}  // namespace ov
