#include "workers/push_line.h"

#include <algorithm>
#include <cstring>

namespace ov {

CPushLine::CPushLine(std::span<const SCell> cells, const CRow& source, std::string_view user, std::string_view key)
{
    m_fields.reserve(64);
    for (const SCell& cell : cells) {
        switch (cell.kind) {
        case SCell::Fixed:
            m_fields.emplace_back(cell.text);
            break;
        case SCell::User:
            m_fields.emplace_back(user);
            break;
        case SCell::Key:
            m_fields.emplace_back(key);
            break;
        case SCell::Source:
            for (int k = cell.first; k <= cell.last; ++k) {
                m_fields.emplace_back(source[k]);
            }
            break;
        }
    }
}

CPushLine& CPushLine::Set(size_t index, std::string_view text)
{
    if (index >= m_fields.size()) {
        m_fields.resize(index + 1);
    }
    m_fields[index].assign(text);
    return *this;
}

std::string CPushLine::Join() const
{
    std::string line;
    line.reserve(512);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (i > 0) {
            line += '|';
        }
        line += m_fields[i];
    }
    return line;
}

void CPushLine::WriteTo(char* text, size_t size) const
{
    if (text == nullptr || size == 0) {
        return;
    }
    std::memset(text, 0, size);
    const std::string line = Join();
    const size_t n = std::min({line.size(), size - 1, kMaxLine});
    std::memcpy(text, line.data(), n);
    text[n] = '\0';  // already zero; said for the reader
}

}  // namespace ov
