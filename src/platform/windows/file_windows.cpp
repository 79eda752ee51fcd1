// Windows back end of the file layer. Paths are texts of the system's ANSI
// code page; handles are opened for shared reading and writing, so another
// process can read a log that this one writes, but an open file cannot be
// deleted; they are never inherited.
#include <windows.h>

#include <algorithm>

#include "platform/fault_hooks.h"
#include "platform/file.h"

namespace ovplat {
namespace {

HANDLE Handle(intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// Seconds since 1970 of a file time (100 ns units since 1601).
int64_t UnixSecondsOf(const FILETIME& time)
{
    const uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    constexpr uint64_t kTicksPerSecond = 10'000'000;
    constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;
    return static_cast<int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970;
}

DWORD Attributes(const std::string& path)
{
    return path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesA(path.c_str());
}

}  // namespace

void SetInjectedIoError(EIoOp op)
{
    ::SetLastError(op == EIoOp::Write ? ERROR_DISK_FULL : ERROR_IO_DEVICE);
}

char PathSeparator()
{
    return '\\';
}

bool CFile::Open(const std::string& path, EOpen mode)
{
    Close();
    if (path.empty() || IoFaultInjected(EIoOp::Open, path)) {
        return false;
    }
    DWORD access = GENERIC_READ | GENERIC_WRITE;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
    case EOpen::ReadOnly:
        access = GENERIC_READ;
        break;
    case EOpen::ReadWrite:
        break;
    case EOpen::CreateTruncate:
        disposition = CREATE_ALWAYS;
        break;
    case EOpen::ReadWriteCreate:
        disposition = OPEN_ALWAYS;
        break;
    }
    HANDLE file = ::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    m_handle = reinterpret_cast<intptr_t>(file);
    m_path = path;
    return true;
}

void CFile::Close()
{
    UnmapHead();
    if (m_handle != -1) {
        ::CloseHandle(Handle(m_handle));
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
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
        DWORD n = 0;
        if (!::ReadFile(Handle(m_handle), out + done, piece, &n, nullptr) || n == 0) {
            break;
        }
        done += n;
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
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
        DWORD n = 0;
        if (!::WriteFile(Handle(m_handle), in + done, piece, &n, nullptr) || n == 0) {
            break;
        }
        done += n;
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
        // The offset of a positioned write travels in the OVERLAPPED block;
        // the handle stays synchronous.
        const auto at = static_cast<uint64_t>(offset) + done;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
        DWORD n = 0;
        if (!::WriteFile(Handle(m_handle), in + done, piece, &n, &where) || n == 0) {
            break;
        }
        done += n;
    }
    return done;
}

bool CFile::Seek(int64_t offset, EWhence whence)
{
    if (m_handle == -1 || IoFaultInjected(EIoOp::Seek, m_path)) {
        return false;
    }
    const DWORD method = whence == EWhence::Begin ? FILE_BEGIN : whence == EWhence::Current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    return ::SetFilePointerEx(Handle(m_handle), distance, nullptr, method) != FALSE;
}

std::optional<int64_t> CFile::Tell() const
{
    if (m_handle == -1) {
        return std::nullopt;
    }
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (!::SetFilePointerEx(Handle(m_handle), zero, &position, FILE_CURRENT)) {
        return std::nullopt;
    }
    return static_cast<int64_t>(position.QuadPart);
}

std::optional<int64_t> CFile::Size() const
{
    LARGE_INTEGER size{};
    if (m_handle == -1 || !::GetFileSizeEx(Handle(m_handle), &size)) {
        return std::nullopt;
    }
    return static_cast<int64_t>(size.QuadPart);
}

bool CFile::MapSystem(size_t size)
{
    if (IoFaultInjected(EIoOp::Map, m_path)) {
        return false;
    }
    HANDLE mapping =
        ::CreateFileMappingA(Handle(m_handle), nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size), nullptr);
    if (mapping == nullptr) {
        return false;
    }
    void* view = ::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, size);
    if (view == nullptr) {
        ::CloseHandle(mapping);
        return false;
    }
    m_head = view;
    m_headSize = size;
    m_headMapping = reinterpret_cast<intptr_t>(mapping);
    return true;
}

void CFile::UnmapHead()
{
    if (m_head != nullptr) {
        ::UnmapViewOfFile(m_head);  // what was stored stays in the file
        ::CloseHandle(reinterpret_cast<HANDLE>(m_headMapping));
        m_head = nullptr;
        m_headSize = 0;
        m_headMapping = 0;
    }
}

bool CFile::Truncate(int64_t size)
{
    if (m_handle == -1 || size < 0 || IoFaultInjected(EIoOp::Truncate, m_path)) {
        return false;
    }
    // A mapped file cannot be cut.
    UnmapHead();
    // The end of file is set at the file position, which stays where it was,
    // as ftruncate leaves it.
    const auto position = Tell();
    LARGE_INTEGER end{};
    end.QuadPart = size;
    if (!position || !::SetFilePointerEx(Handle(m_handle), end, nullptr, FILE_BEGIN)) {
        return false;
    }
    const bool cut = ::SetEndOfFile(Handle(m_handle)) != FALSE;
    LARGE_INTEGER back{};
    back.QuadPart = *position;
    ::SetFilePointerEx(Handle(m_handle), back, nullptr, FILE_BEGIN);
    return cut;
}

bool CFile::Sync()
{
    if (m_handle == -1 || IoFaultInjected(EIoOp::Sync, m_path)) {
        return false;
    }
    // Stores into the mapped head are not file writes: they are handed to
    // the file first.
    if (m_head != nullptr && !::FlushViewOfFile(m_head, m_headSize)) {
        return false;
    }
    return ::FlushFileBuffers(Handle(m_handle)) != FALSE;
}

bool FileExists(const std::string& path)
{
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path)
{
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<int64_t> FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

bool MakeDirectory(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    if (::CreateDirectoryA(path.c_str(), nullptr)) {
        return true;
    }
    return ::GetLastError() == ERROR_ALREADY_EXISTS && DirectoryExists(path);
}

bool RemoveFile(const std::string& path)
{
    return !path.empty() && ::DeleteFileA(path.c_str()) != FALSE;
}

std::vector<SDirEntry> ListDirectory(const std::string& directory)
{
    std::vector<SDirEntry> entries;
    std::string pattern = directory.empty() ? std::string(".") : directory;
    if (pattern.back() != '\\' && pattern.back() != '/') {
        pattern += '\\';
    }
    pattern += '*';
    WIN32_FIND_DATAA found{};
    HANDLE search = ::FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return entries;
    }
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") {
            continue;
        }
        SDirEntry e;
        e.name = std::move(name);
        e.lastWriteSeconds = UnixSecondsOf(found.ftLastWriteTime);
        e.isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entries.push_back(std::move(e));
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return entries;
}

}  // namespace ovplat
