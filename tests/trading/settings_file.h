// The settings file that the library reads beside the program that loads
// it, written for the simulated exchange's broker. Every test program of
// this folder writes the same file, and ctest runs them side by side: the
// file is replaced whole, so that no reader ever sees it empty or half
// written.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/module.h"

namespace ovtest {

inline void WriteSettingsFile()
{
    const std::string target = ovplat::ExecutableDirectory() + "OVInterM.ini";
    const std::string scratch = target + "." + std::to_string(::getpid());
    std::ofstream(scratch)
        << "[GATEWAY]\nFieldPrefix=other#demo\n[KEYS]\n9999=000000000000000000000000000000000000000000000000\n";
    std::filesystem::rename(scratch, target);
}

}  // namespace ovtest
