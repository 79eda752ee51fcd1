// What every fuzz target shares: a reader of the fuzzer's bytes and a
// scratch directory for the files a target writes.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace ov::fuzz {

// Takes the fuzzer's bytes from the front: numbers one byte at a time,
// texts up to a NUL or the end.
class CBytes {
public:
    CBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    [[nodiscard]] bool Empty() const { return m_pos >= m_size; }
    [[nodiscard]] size_t Left() const { return m_size - m_pos; }

    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint16_t Word()
    {
        const uint16_t low = Byte();
        return static_cast<uint16_t>(low | (Byte() << 8));
    }
    // Up to n bytes.
    std::string_view Take(size_t n)
    {
        n = n < Left() ? n : Left();
        const std::string_view out(reinterpret_cast<const char*>(m_data + m_pos), n);
        m_pos += n;
        return out;
    }
    // Up to the next NUL (which is consumed) or the end.
    std::string_view Text()
    {
        const size_t start = m_pos;
        while (m_pos < m_size && m_data[m_pos] != 0) {
            ++m_pos;
        }
        const std::string_view out(reinterpret_cast<const char*>(m_data + start), m_pos - start);
        if (m_pos < m_size) {
            ++m_pos;
        }
        return out;
    }
    std::string_view Rest() { return Take(Left()); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// A scratch directory of this process for the files a target writes; the
// directories go when the process ends.
inline std::filesystem::path ScratchDir(const char* name)
{
    struct SScratch {
        std::vector<std::filesystem::path> dirs;
        ~SScratch()
        {
            std::error_code ignored;
            for (const auto& dir : dirs) {
                std::filesystem::remove_all(dir, ignored);
            }
        }
    };
    static SScratch scratch;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ov_fuzz_" + std::string(name) + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    scratch.dirs.push_back(dir);
    return dir;
}

}  // namespace ov::fuzz
