// CFrontConnect: where an instance finds its gateway. It holds the
// registered front and name-server addresses, the portal user record, the
// front in use, and this instance's use of the portal library (whether its
// initialisation ran, and the event signalled once the library answered).
// It finds a gateway (the portal's switch list first, then the registered
// fronts); what the instance then does, its state and its callback, is the
// data manager's.
//
// Threads: the application's threads register addresses and the portal
// user (before Init), initialise the portal (Init) and end its use
// (Release); the connect thread finds the front; the trade request thread
// and the interface's dispatch read the front in use.
//
// Lock order: its section (portal user and front in use) is a leaf, and the
// address tables lock themselves; nothing else is locked while one of them
// is held. The portal event's own lock is taken alone, by ExitPortal.
#pragma once

#include <atomic>

#include "OVTradeAPI.h"
#include "datamgr/internal_records.h"
#include "datamgr/tables.h"
#include "foundation/locks.h"
#include "protocol/instance_info.h"

namespace ov {

class CFrontConnect {
public:
    // The instance block (its state and connection index) and the callbacks
    // (the network's shut switch; may be NULL) outlive this object.
    CFrontConnect(SApiInstanceInfo& info, SInstanceCallbacks* callbacks) : m_info(info), m_pCallbacks(callbacks) {}
    CFrontConnect(const CFrontConnect&) = delete;
    CFrontConnect& operator=(const CFrontConnect&) = delete;

    // Parse the text and add it to its table (the same text again overwrites
    // in place). Malformed texts are stored as parsed; nothing is reported.
    void RegisterFront(const char* address);
    void RegisterNameServer(const char* address);
    // Copies BrokerID, UserID and LoginMode; NULL changes nothing.
    void RegisterPortalUserInfo(const OrvantisAPI::COVPortalUserInfoField* info);
    [[nodiscard]] OrvantisAPI::COVPortalUserInfoField PortalUserInfo() const;

    [[nodiscard]] SOVFFrontAddressField CurrentFront() const;
    void SetCurrentFront(const SOVFFrontAddressField& front);

    // The tables live as long as this object; they lock themselves.
    CFrontAddressTable& FrontTable() { return m_FrontTable; }
    CNsAddressTable& NsTable() { return m_NsTable; }
    // Any front or name server registered.
    [[nodiscard]] bool HasAddresses() const { return m_NsTable.Size() > 0 || m_FrontTable.Size() > 0; }

    // Hands the proxy of the first name server and the hosts of the first 16
    // to the portal library with the login-mode character. Only while the
    // state is 0 and name servers are registered (else 0 and nothing done).
    // The library's result: 0 when it took them.
    int InitPortal();
    // Ends this instance's use of the portal library once InitPortal has run
    // for it.
    void ExitPortal();

    // The first entry of the portal library's switch list when name servers
    // are registered, else (or when the portal gives none) the first
    // registered front that answers a test on the query connection, in
    // registration order. Found: it becomes the current front and true is
    // returned. Connect thread only.
    bool FindFront();

private:
    [[nodiscard]] int InstanceState() const;

    SApiInstanceInfo& m_info;
    SInstanceCallbacks* m_pCallbacks;

    mutable CSectionLock m_cs;
    OrvantisAPI::COVPortalUserInfoField m_PortalUserInfo{};  // m_cs
    SOVFFrontAddressField m_CurrentFront{};                  // m_cs
    CFrontAddressTable m_FrontTable{5};
    CNsAddressTable m_NsTable{5};
    CMutexEvent m_PortalEvent;                      // signalled when the portal library has answered
    std::atomic<bool> m_bPortalInitialised{false};  // InitPortal ran for this instance
};

}  // namespace ov
