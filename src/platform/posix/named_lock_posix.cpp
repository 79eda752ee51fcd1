// POSIX back end of the named lock: flock on a file in the given directory.
// flock belongs to the open file description, so two opens in one process
// exclude each other, and the kernel drops the lock when its holder dies.
#include "platform/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

namespace ovplat {

bool CNamedLock::TryAcquire(const std::string& directory, const std::string& name)
{
    Release();
    if (name.empty()) {
        return false;
    }
    std::string path = directory.empty() ? std::string("./") : directory;
    if (path.back() != '/') {
        path += '/';
    }
    path += name;
    path += ".lock";
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    int r = 0;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        ::close(fd);
        return false;
    }
    m_handle = fd;
    return true;
}

void CNamedLock::Release()
{
    if (m_handle != -1) {
        ::close(static_cast<int>(m_handle));  // closing drops the lock
        m_handle = -1;
    }
}

}  // namespace ovplat
