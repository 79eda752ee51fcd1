#include "protocol/line_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ov {

CLineWriter::CLineWriter(int requestId, int function)
{
    m_fields.reserve(32);
    m_fields.emplace_back(1, 'R');
    m_fields.emplace_back();
    Put(2, requestId);
    Put(3, function);
}

CLineWriter::CLineWriter(std::string_view field2, int function)
{
    m_fields.reserve(32);
    m_fields.emplace_back(1, 'R');
    m_fields.emplace_back();
    m_fields.emplace_back(field2.data(), field2.size());
    Put(3, function);
}

std::string& CLineWriter::Slot(size_t index)
{
    if (index >= kMaxFields) {
        static thread_local std::string discard;
        discard.clear();
        return discard;
    }
    m_notFinite.reset(index);
    if (m_fields.size() <= index) {
        m_fields.resize(index + 1);
    }
    return m_fields[index];
}

CLineWriter& CLineWriter::Late(size_t index)
{
    if (index < LateField::kLimit) {
        m_late |= uint32_t{1} << index;
    }
    return *this;
}

CLineWriter& CLineWriter::Fields(size_t count)
{
    if (count <= kMaxFields && m_fields.size() < count) {
        m_fields.resize(count);
    }
    return *this;
}

void CLineWriter::Put(size_t index, char code)
{
    std::string& slot = Slot(index);
    slot.clear();
    if (code != '\0') {
        slot.push_back(code);
    }
}

namespace {
template <typename T>
std::string Decimal(T value)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof(buf), value);
    return std::string(buf, r.ptr);
}
}  // namespace

void CLineWriter::Put(size_t index, int value)
{
    Slot(index) = Decimal(value);
}
void CLineWriter::Put(size_t index, long value)
{
    Slot(index) = Decimal(value);
}
void CLineWriter::Put(size_t index, long long value)
{
    Slot(index) = Decimal(value);
}
void CLineWriter::Put(size_t index, unsigned value)
{
    Slot(index) = Decimal(value);
}
void CLineWriter::Put(size_t index, double value)
{
    Slot(index) = FormatPrice(value);
    if (index < kMaxFields && !std::isfinite(value)) {
        m_notFinite.set(index);
    }
}

std::string FormatPrice(double value)
{
    if (std::isnan(value)) {
        return value < 0 ? "-nan" : "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) {
        return "0.000000";
    }
    return std::string(buf, r.ptr);
}

std::string CLineWriter::Build() const
{
    std::string line;
    for (const auto& field : m_fields) {
        line += field;
        line += '|';
    }
    return line;
}

std::optional<SLineFault> CLineWriter::Fault() const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].find('|') != std::string::npos) {
            return SLineFault{SLineFault::EKind::Separator, i};
        }
        if (m_notFinite.test(i)) {
            return SLineFault{SLineFault::EKind::NotFinite, i};
        }
    }
    return LengthFault(Build());
}

std::optional<SLineFault> CLineWriter::LengthFault(std::string_view line)
{
    if (line.size() <= kMaxLine) {
        return std::nullopt;
    }
    const std::string_view kept = line.substr(0, kMaxLine);
    return SLineFault{SLineFault::EKind::TooLong, static_cast<size_t>(std::count(kept.begin(), kept.end(), '|'))};
}

const char* Describe(SLineFault::EKind kind)
{
    switch (kind) {
    case SLineFault::EKind::Separator:
        return "holds the field separator '|'";
    case SLineFault::EKind::NotFinite:
        return "is not a finite number";
    case SLineFault::EKind::TooLong:
        return "runs past the line's 2048 characters";
    }
    return "cannot be sent";
}

void CLineWriter::WriteTo(char* text, size_t size) const
{
    if (text == nullptr || size == 0) {
        return;
    }
    const std::string line = Build();
    const size_t limit = std::min(size - 1, kMaxLine);
    const size_t n = std::min(line.size(), limit);
    std::memcpy(text, line.data(), n);
    text[n] = '\0';
}

}  // namespace ov
