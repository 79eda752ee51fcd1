// The parts of CFile that are the same on every system: ownership of the
// handle, which each back end opens and closes its own way.
#include <utility>

#include "platform/file.h"

namespace ovplat {

CFile::~CFile()
{
    Close();
}

CFile::CFile(CFile&& other) noexcept : m_handle(other.m_handle), m_path(std::move(other.m_path))
{
    other.m_handle = -1;
}

CFile& CFile::operator=(CFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_handle = other.m_handle;
        m_path = std::move(other.m_path);
        other.m_handle = -1;
    }
    return *this;
}

bool CFile::IsOpen() const
{
    return m_handle != -1;
}

}  // namespace ovplat
