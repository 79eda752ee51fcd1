// The integer reading shared by both back ends; each reads texts its own way
// (POSIX: its own reader of the file; Windows: the system's profile functions).
#include <charconv>
#include <string_view>

#include "platform/ini_file.h"

namespace ovplat {

int ReadIniInt(const std::string& path, const std::string& section, const std::string& key, int defaultValue)
{
    const auto value = ReadIniString(path, section, key);
    if (!value) {
        return defaultValue;
    }
    std::string_view v(*value);
    if (!v.empty() && v.front() == '+') {
        v.remove_prefix(1);
    }
    int result = 0;
    const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), result);
    (void)ptr;
    return ec == std::errc() ? result : 0;
}

}  // namespace ovplat
