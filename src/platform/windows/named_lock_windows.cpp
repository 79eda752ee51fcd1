// Windows back end of the named lock: a named mutex that exists while its
// holder keeps it open. Whoever creates the mutex holds the lock; finding it
// already there means another holder has it, in this process or another.
// Ownership of a mutex belongs to a thread, and a log slot is taken on one
// application thread and often given back on another, so the lock rests on
// the mutex's existence, which the system ends when the last handle closes,
// also when the holder dies.
#include <windows.h>

#include "platform/named_lock.h"

namespace ovplat {

bool CNamedLock::TryAcquire(const std::string& /*directory*/, const std::string& name)
{
    Release();
    if (name.empty()) {
        return false;
    }
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) {
        return false;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return false;
    }
    m_handle = reinterpret_cast<intptr_t>(mutex);
    return true;
}

void CNamedLock::Release()
{
    if (m_handle != -1) {
        ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
        m_handle = -1;
    }
}

}  // namespace ovplat
