// CKnownRefs: the largest order reference (as an integer) known for each
// front and session on the current trading day, and of those the one of
// this login's front and session as it stood when the login's flow resume
// began, raised since by references of earlier logins.
//
// A gateway may give a login the session number of the login before it, so
// a reference of the session may be an earlier login's; a reference above
// EarlierOfThisLogin was placed by this login.
//
// Threads: the application's threads note what their requests send; the
// return thread notes what replayed or held-back returns carry; the trade
// request thread begins each login; any thread reads EarlierOfThisLogin.
//
// Lock order: its section is a leaf, taken after the push lock when both are
// held. Nothing else is locked while it is held.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/locks.h"
#include "protocol/instance_info.h"

namespace ov {

class CKnownRefs {
public:
    // The login's front and session are read from the instance block, which
    // outlives this object.
    explicit CKnownRefs(SApiInstanceInfo& info) : m_info(info) {}
    CKnownRefs(const CKnownRefs&) = delete;
    CKnownRefs& operator=(const CKnownRefs&) = delete;

    // A request of (front, session) sends `ref`.
    void NoteSent(int front, int session, std::string_view ref);
    // A record keyed (front, session, ref) existed before this login.
    void NoteEarlier(int front, int session, std::string_view ref);
    // Start of a login on `day`: a new day forgets the references of the day
    // before; what is known of the login's own front and session becomes
    // EarlierOfThisLogin.
    void BeginLogin(const std::string& day);
    [[nodiscard]] int EarlierOfThisLogin() const { return m_nEarlierRef.load(); }

private:
    SApiInstanceInfo& m_info;
    CSectionLock m_cs;
    std::map<std::pair<int32_t, int32_t>, int> m_known;  // m_cs
    std::string m_day;                                   // m_cs: the trading day of m_known
    // Written only under m_cs; read without it.
    std::atomic<int32_t> m_nEarlierRef{0};
};

}  // namespace ov
