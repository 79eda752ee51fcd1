// Reading settings from an ini file ("[SECTION]" headers and "KEY=value"
// lines), the way the system's profile functions read them: section and key
// names compare without regard to case, blanks around names and values are
// dropped, a value in double quotes loses its quotes, and lines that begin
// with ';' are comments. The file is read at each call; nothing is cached.
#pragma once

#include <optional>
#include <string>

namespace ovplat {

// The value, or nullopt when the file, the section or the key is missing.
std::optional<std::string> ReadIniString(const std::string& path, const std::string& section, const std::string& key);

// The value as a decimal integer (leading digits, optional sign), or the
// default when it is missing.
int ReadIniInt(const std::string& path, const std::string& section, const std::string& key, int defaultValue);

}  // namespace ovplat
