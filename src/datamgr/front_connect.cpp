// The data manager's front connection: the portal library's switch list,
// the test of the registered fronts, and the retry when nothing answers.
#include <algorithm>
#include <atomic>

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

int CTraderDataMgr::InitPortal()
{
    if (GetState() != State::Created || m_NsTable.Size() == 0) {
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

void CTraderDataMgr::ExitPortal()
{
    if (m_NsTable.Size() == 0 || GetState() == State::Created || !m_bPortalInitialised.exchange(false)) {
        return;
    }
    // The event was signalled when the initialisation returned, so the wait
    // ends at once; it orders the exit after the initialisation.
    m_PortalEvent.Lock();
    m_PortalEvent.Wait();
    m_PortalEvent.Release();
    AcquirePortalLibrary()->ExitInstance();
}

void CTraderDataMgr::ConnectFront()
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
        const int connection = QueryConnection(Info().ConnIndex);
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

    if (found) {
        SetState(State::FrontConnected);
        if (const auto spi = Callbacks().Trader()) {
            spi->OnFrontConnected();
        }
        CTraderLog::OnFrontConnected_Log();
        return;
    }
    if (m_NsTable.Size() == 0 && m_FrontTable.Size() == 0) {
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
