// The settings file that the library reads beside the program that loads
// it, written for the simulated exchange's broker 9999 (an all-zero key) and
// for broker 8888, whose key is its own, for the tests that look for the key
// where it must not be. Every test program of
// this folder writes the same file, and ctest runs them side by side: the
// file is replaced whole, so that no reader ever sees it empty or half
// written.
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include "platform/module.h"

namespace ovtest {

inline constexpr char kKeyedBroker[] = "8888";
inline constexpr char kKeyedBrokerKeyHex[] = "5e1f0c3a9b2d4e6f708192a3b4c5d6e7f8091a2b3c4d5e6f";

inline void WriteSettingsFile()
{
    const std::string target = ovplat::ExecutableDirectory() + "OVInterM.ini";
    const std::string scratch = target + "." + std::to_string(::getpid());
    std::ofstream(scratch) << "[GATEWAY]\nFieldPrefix=other#demo\n[KEYS]\n"
                           << "9999=000000000000000000000000000000000000000000000000\n"
                           << kKeyedBroker << "=" << kKeyedBrokerKeyHex << "\n";
    // Windows refuses to replace a file that a reader has open at the moment.
    std::error_code error;
    for (int attempt = 0; attempt < 500; ++attempt) {
        std::filesystem::rename(scratch, target, error);
        if (!error) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace ovtest
