// Removing a test's flow directory once the library has closed its files.
// A released instance ends when its last worker lets it go, a moment after
// Release returns; until then Windows keeps its open flow files, and so the
// directory, from being removed.
#pragma once

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace ovtest {

// Tries for at most 10 s; true once the directory is gone.
inline bool RemoveFlowDirectory(const std::filesystem::path& dir)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::error_code error;
        std::filesystem::remove_all(dir, error);
        if (!error) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace ovtest
