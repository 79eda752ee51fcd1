// POSIX back end of ini reading: the file parsed as the system's profile
// functions read it on Windows.
#include "platform/ini_file.h"

#include <cctype>
#include <string_view>

#include "platform/file.h"

namespace ovplat {
namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> ReadWhole(const std::string& path)
{
    CFile file;
    if (!file.Open(path, EOpen::ReadOnly)) {
        return std::nullopt;
    }
    const auto size = file.Size();
    if (!size || *size > (1 << 20)) {  // a settings file is small; refuse anything else
        return std::nullopt;
    }
    std::string text(static_cast<size_t>(*size), '\0');
    text.resize(file.Read(text.data(), text.size()));
    return text;
}

}  // namespace

std::optional<std::string> ReadIniString(const std::string& path, const std::string& section, const std::string& key)
{
    const auto text = ReadWhole(path);
    if (!text) {
        return std::nullopt;
    }
    std::string_view rest(*text);
    bool inSection = false;
    while (!rest.empty()) {
        const size_t eol = rest.find('\n');
        std::string_view line = Trim(rest.substr(0, eol));
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            const size_t close = line.find(']');
            inSection = close != std::string_view::npos && SameName(Trim(line.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection) {
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || !SameName(Trim(line.substr(0, eq)), key)) {
            continue;
        }
        std::string_view value = Trim(line.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        return std::string(value);
    }
    return std::nullopt;
}

}  // namespace ovplat
