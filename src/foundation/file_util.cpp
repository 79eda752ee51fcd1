#include "foundation/file_util.h"

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file.h"

namespace ov {

int delete_old_files(const char* directory, const char* extension, int seconds)
{
    if (seconds < 1 || extension == nullptr || extension[0] == '\0' ||
        std::string_view(extension).substr(0, 2) == ".*") {
        return 0;
    }
    const std::string dir = directory != nullptr ? directory : "";
    const std::string_view ext(extension);
    const int64_t limit = ovplat::UnixSeconds() - seconds;
    int count = 0;
    for (const auto& entry : ovplat::ListDirectory(dir)) {
        if (entry.isDirectory) {
            continue;
        }
        const std::string_view name(entry.name);
        // The pattern "*" + extension: the name ends with the extension.
        if (name.size() < ext.size() || name.substr(name.size() - ext.size()) != ext) {
            continue;
        }
        if (entry.lastWriteSeconds < limit) {
            ovplat::RemoveFile(dir + entry.name);
            ++count;
        }
    }
    return count;
}

void delete_old_files_days(const char* directory, const char* extension, unsigned days)
{
    const unsigned long long seconds = static_cast<unsigned long long>(days) * 86400ull;
    delete_old_files(directory, extension, seconds > 0x7fffffffull ? 0x7fffffff : static_cast<int>(seconds));
}

}  // namespace ov
