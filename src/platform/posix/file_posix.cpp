// POSIX back end of the file layer.
#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/fault_hooks.h"

namespace ovplat {
namespace {

int Fd(intptr_t handle)
{
    return static_cast<int>(handle);
}

}  // namespace

void SetInjectedIoError(EIoOp op)
{
    errno = op == EIoOp::Write ? ENOSPC : EIO;
}

char PathSeparator()
{
    return '/';
}

bool CFile::Open(const std::string& path, EOpen mode)
{
    Close();
    if (path.empty() || IoFaultInjected(EIoOp::Open, path)) {
        return false;
    }
    int flags = O_CLOEXEC;
    switch (mode) {
    case EOpen::ReadOnly:
        flags |= O_RDONLY;
        break;
    case EOpen::ReadWrite:
        flags |= O_RDWR;
        break;
    case EOpen::CreateTruncate:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case EOpen::ReadWriteCreate:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_handle = fd;
    m_path = path;
    return true;
}

void CFile::Close()
{
    UnmapHead();
    if (m_handle != -1) {
        ::close(Fd(m_handle));  // no retry on EINTR: the descriptor is gone either way
        m_handle = -1;
    }
    m_path.clear();
}

size_t CFile::Read(void* buffer, size_t size)
{
    if (m_handle == -1 || IoFaultInjected(EIoOp::Read, m_path)) {
        return 0;
    }
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(Fd(m_handle), out + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t CFile::Write(const void* data, size_t size)
{
    if (m_handle == -1 || IoFaultInjected(EIoOp::Write, m_path)) {
        return 0;
    }
    const auto* in = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(Fd(m_handle), in + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t CFile::WriteAt(int64_t offset, const void* data, size_t size)
{
    if (m_handle == -1 || IoFaultInjected(EIoOp::Write, m_path)) {
        return 0;
    }
    if (StoreInHead(offset, data, size)) {
        return size;
    }
    const auto* in = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n =
            ::pwrite(Fd(m_handle), in + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

bool CFile::Seek(int64_t offset, EWhence whence)
{
    if (m_handle == -1 || IoFaultInjected(EIoOp::Seek, m_path)) {
        return false;
    }
    int w = whence == EWhence::Begin ? SEEK_SET : whence == EWhence::Current ? SEEK_CUR : SEEK_END;
    return ::lseek(Fd(m_handle), static_cast<off_t>(offset), w) >= 0;
}

std::optional<int64_t> CFile::Tell() const
{
    if (m_handle == -1) {
        return std::nullopt;
    }
    off_t pos = ::lseek(Fd(m_handle), 0, SEEK_CUR);
    if (pos < 0) {
        return std::nullopt;
    }
    return static_cast<int64_t>(pos);
}

std::optional<int64_t> CFile::Size() const
{
    struct stat st {};
    if (m_handle == -1 || ::fstat(Fd(m_handle), &st) != 0) {
        return std::nullopt;
    }
    return static_cast<int64_t>(st.st_size);
}

bool CFile::MapSystem(size_t size)
{
    if (IoFaultInjected(EIoOp::Map, m_path)) {
        return false;
    }
    void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, Fd(m_handle), 0);
    if (view == MAP_FAILED) {
        return false;
    }
    m_head = view;
    m_headSize = size;
    return true;
}

void CFile::UnmapHead()
{
    if (m_head != nullptr) {
        ::munmap(m_head, m_headSize);  // what was stored stays in the file
        m_head = nullptr;
        m_headSize = 0;
    }
}

bool CFile::Truncate(int64_t size)
{
    if (m_handle == -1 || size < 0 || IoFaultInjected(EIoOp::Truncate, m_path)) {
        return false;
    }
    UnmapHead();
    int r = 0;
    do {
        r = ::ftruncate(Fd(m_handle), static_cast<off_t>(size));
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

bool CFile::Sync()
{
    if (m_handle == -1 || IoFaultInjected(EIoOp::Sync, m_path)) {
        return false;
    }
    if (m_head != nullptr && ::msync(m_head, m_headSize, MS_SYNC) != 0) {
        return false;
    }
    return ::fdatasync(Fd(m_handle)) == 0;
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<int64_t> FileSize(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        return std::nullopt;
    }
    return static_cast<int64_t>(st.st_size);
}

bool MakeDirectory(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    if (::mkdir(path.c_str(), 0755) == 0) {
        return true;
    }
    return errno == EEXIST && DirectoryExists(path);
}

bool RemoveFile(const std::string& path)
{
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

std::vector<SDirEntry> ListDirectory(const std::string& directory)
{
    std::vector<SDirEntry> entries;
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) {
        return entries;
    }
    std::string base = directory.empty() ? std::string(".") : directory;
    if (base.back() != '/') {
        base += '/';
    }
    while (dirent* ent = ::readdir(dir)) {
        std::string name = ent->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat st {};
        if (::stat((base + name).c_str(), &st) != 0) {
            continue;
        }
        SDirEntry e;
        e.name = std::move(name);
        e.lastWriteSeconds = static_cast<int64_t>(st.st_mtime);
        e.isDirectory = S_ISDIR(st.st_mode);
        entries.push_back(std::move(e));
    }
    ::closedir(dir);
    return entries;
}

}  // namespace ovplat
