// Windows back end of ini reading: the system's profile functions.
#include <windows.h>

#include "platform/ini_file.h"

namespace ovplat {
namespace {

// A value that no settings file holds, to tell a missing key from an empty one.
constexpr char kMissing[] = "\x01\x02missing\x02\x01";

// The profile functions look for a name without a directory in the Windows
// folder, so a relative path is made full first.
std::string FullPath(const std::string& path)
{
    char full[MAX_PATH + 1] = {};
    const DWORD n = ::GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return n == 0 || n > MAX_PATH ? path : std::string(full, n);
}

}  // namespace

std::optional<std::string> ReadIniString(const std::string& path, const std::string& section, const std::string& key)
{
    if (path.empty() || ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return std::nullopt;
    }
    const std::string file = FullPath(path);
    char value[4096] = {};
    const DWORD n =
        ::GetPrivateProfileStringA(section.c_str(), key.c_str(), kMissing, value, sizeof(value), file.c_str());
    std::string text(value, n);
    if (text == kMissing) {
        return std::nullopt;
    }
    return text;
}

}  // namespace ovplat
