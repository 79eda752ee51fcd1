// The references known before a login.
#include "datamgr/known_refs.h"

#include <algorithm>

#include "protocol/row_reader.h"

namespace ov {

void CKnownRefs::NoteSent(int front, int session, std::string_view ref)
{
    const int value = ToInt(ref);
    CSectionLockGuard guard(&m_cs);
    int& known = m_known[{front, session}];
    known = std::max(known, value);
}

void CKnownRefs::NoteEarlier(int front, int session, std::string_view ref)
{
    const int value = ToInt(ref);
    CSectionLockGuard guard(&m_cs);
    int& known = m_known[{front, session}];
    known = std::max(known, value);
    if (front == std::atomic_ref<int32_t>(m_info.FrontNo).load() &&
        session == std::atomic_ref<int32_t>(m_info.SessionNo).load() && value > m_nEarlierRef.load()) {
        m_nEarlierRef.store(value);
    }
}

void CKnownRefs::BeginLogin(const std::string& day)
{
    const int front = std::atomic_ref<int32_t>(m_info.FrontNo).load();
    const int session = std::atomic_ref<int32_t>(m_info.SessionNo).load();
    CSectionLockGuard guard(&m_cs);
    if (day != m_day) {
        m_known.clear();
        m_day = day;
    }
    const auto known = m_known.find({front, session});
    m_nEarlierRef.store(known != m_known.end() ? known->second : 0);
}

}  // namespace ov
