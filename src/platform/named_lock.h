// A lock that names one resource across every process of the machine, such as
// a log slot. It is held from a successful TryAcquire until Release or the
// destructor, and the system frees it when its holder dies.
//
// POSIX: an exclusive lock on the file <directory>/<name>.lock, taken per
// open, so two holders inside one process exclude each other too.
// Windows: a named mutex of that name (the directory plays no part).
//
// One object per holder; not for concurrent use by several threads.
#pragma once

#include <cstdint>
#include <string>

namespace ovplat {

class CNamedLock {
public:
    CNamedLock() = default;
    ~CNamedLock();
    CNamedLock(const CNamedLock&) = delete;
    CNamedLock& operator=(const CNamedLock&) = delete;

    // true when this object now holds the lock; false when another holder
    // has it or the lock could not be made.
    bool TryAcquire(const std::string& directory, const std::string& name);
    void Release();
    [[nodiscard]] bool IsHeld() const { return m_handle != -1; }

private:
    intptr_t m_handle = -1;
};

}  // namespace ovplat
