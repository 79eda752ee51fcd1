// The fixture of the platform tests: a fresh directory per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/file.h"

namespace ovplat {

// Gives each test a directory named after the process id and the test name, so that test processes
// running side by side do not share files. TearDown clears the fault hook first, so it cannot
// reach the next test.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::path(::testing::TempDir()) /
                ("ov_platform_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An ended process with the same id may have left files here.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        SetIoFaultHook(nullptr);
        std::filesystem::remove_all(m_dir);
    }
    std::string Path(const char* name) const { return (m_dir / name).string(); }
    std::filesystem::path m_dir;
};

}  // namespace ovplat
