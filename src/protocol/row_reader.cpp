#include "protocol/row_reader.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <string>

namespace ov {

CRow::CRow(const char* line, char separator)
{
    m_fields.Parse(line != nullptr ? line : "", separator);
}

std::string_view CRow::operator[](int index) const
{
    return m_fields.GetAt(index);
}

std::optional<SRefusal> RefusalOf(const CRow& answer)
{
    if (answer[3] != "N") {
        return std::nullopt;
    }
    const int code = answer.Int(4);
    return SRefusal{code != 0 ? code : kRefusalWithoutCode, answer[5]};
}

std::string_view FieldOf(std::string_view line, int index, char separator)
{
    line = line.substr(0, line.find('\0'));
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const size_t next = line.find(separator, start);
        if (next == std::string_view::npos) {
            return " ";
        }
        start = next + 1;
    }
    const size_t end = line.find(separator, start);
    const bool last = end == std::string_view::npos;
    const std::string_view field = line.substr(start, last ? std::string_view::npos : end - start);
    if (field.empty()) {
        return " ";
    }
    return field.substr(0, static_cast<size_t>(last ? CSList::kMaxLastField : CSList::kMaxField));
}

int CRow::Int(int index) const
{
    return ToInt((*this)[index]);
}
long long CRow::Int64(int index) const
{
    return ToInt64((*this)[index]);
}
double CRow::Double(int index) const
{
    return ToDouble((*this)[index]);
}

char CRow::Char(int index) const
{
    const std::string_view f = (*this)[index];
    return f.empty() ? '\0' : f.front();
}

char CRow::Code(int index, int dictionary) const
{
    return ConvertCode(Char(index), dictionary);
}

bool CRow::IsBlank(int index) const
{
    const std::string_view f = (*this)[index];
    return f.empty() || f == " ";
}

namespace {

std::string_view SkipBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    return text;
}

}  // namespace

long long ToInt64(std::string_view text)
{
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        const int digit = c - '0';
        if (value > (LLONG_MAX - digit) / 10) {
            return negative ? LLONG_MIN : LLONG_MAX;  // saturate rather than overflow
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

int ToInt(std::string_view text)
{
    const long long v = ToInt64(text);
    if (v > INT_MAX) {
        return INT_MAX;
    }
    if (v < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

double ToDouble(std::string_view text)
{
    text = SkipBlanks(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        return 0.0;
    }
    return r.ec == std::errc() ? value : 0.0;
}

}  // namespace ov
