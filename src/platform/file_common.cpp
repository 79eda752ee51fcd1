// The parts of the file layer that are the same on every system: the fault
// hook, and ownership of the handle, which each back end opens and closes
// its own way.
#include <atomic>
#include <cstring>
#include <utility>

#include "platform/fault_hooks.h"
#include "platform/file.h"

namespace ovplat {

std::atomic<IoFaultHook> g_ioFaultHook{nullptr};

void SetIoFaultHook(IoFaultHook hook)
{
    g_ioFaultHook.store(hook, std::memory_order_release);
}

CFile::~CFile()
{
    Close();
}

CFile::CFile(CFile&& other) noexcept
    : m_handle(other.m_handle),
      m_path(std::move(other.m_path)),
      m_head(other.m_head),
      m_headSize(other.m_headSize),
      m_headMapping(other.m_headMapping)
{
    other.m_handle = -1;
    other.m_head = nullptr;
    other.m_headSize = 0;
    other.m_headMapping = 0;
}

CFile& CFile::operator=(CFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_handle = other.m_handle;
        m_path = std::move(other.m_path);
        m_head = other.m_head;
        m_headSize = other.m_headSize;
        m_headMapping = other.m_headMapping;
        other.m_handle = -1;
        other.m_head = nullptr;
        other.m_headSize = 0;
        other.m_headMapping = 0;
    }
    return *this;
}

bool CFile::MapHead(size_t size)
{
    UnmapHead();
    if (m_handle == -1 || size == 0) {
        return false;
    }
    // Only bytes the file holds: past its end a store would fault (POSIX)
    // or the mapping would grow the file (Windows).
    const auto held = Size();
    if (!held || *held < static_cast<int64_t>(size)) {
        return false;
    }
    return MapSystem(size);
}

bool CFile::StoreInHead(int64_t offset, const void* data, size_t size)
{
    if (m_head == nullptr || offset < 0 || static_cast<uint64_t>(offset) > m_headSize ||
        size > m_headSize - static_cast<size_t>(offset)) {
        return false;
    }
    std::memcpy(static_cast<char*>(m_head) + offset, data, size);
    return true;
}

bool CFile::IsOpen() const
{
    return m_handle != -1;
}

}  // namespace ovplat
