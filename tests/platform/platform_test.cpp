// The platform layer: files, the fault hook, named locks, clocks, randomness.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/file.h"
#include "platform/named_lock.h"
#include "platform/platform_fixture.h"
#include "platform/random.h"

namespace ovplat {
namespace {

namespace fs = std::filesystem;

TEST_F(PlatformTest, FileModesReadWriteSeekTruncate)
{
    CFile f;
    EXPECT_FALSE(f.Open(Path("missing"), EOpen::ReadWrite)) << "r+b needs an existing file";
    ASSERT_TRUE(f.Open(Path("a"), EOpen::CreateTruncate));
    EXPECT_EQ(f.Write("hello world", 11), 11u);
    EXPECT_EQ(f.Size().value_or(-1), 11);
    ASSERT_TRUE(f.Seek(6, EWhence::Begin));
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, sizeof(buf)), 5u);
    EXPECT_STREQ(buf, "world");
    ASSERT_TRUE(f.Truncate(5));
    EXPECT_EQ(f.Size().value_or(-1), 5);
    f.Close();
    EXPECT_TRUE(FileExists(Path("a")));
    EXPECT_EQ(FileSize(Path("a")).value_or(-1), 5);
    ASSERT_TRUE(f.Open(Path("a"), EOpen::ReadWriteCreate));
    EXPECT_EQ(f.Size().value_or(-1), 5) << "ReadWriteCreate keeps an existing file";
    ASSERT_TRUE(f.Open(Path("a"), EOpen::CreateTruncate));
    EXPECT_EQ(f.Size().value_or(-1), 0);
    EXPECT_FALSE(f.Open(m_dir.string(), EOpen::ReadOnly)) << "a directory is not a file";
}

TEST_F(PlatformTest, DirectoriesAndListing)
{
    const std::string sub = Path("sub");
    EXPECT_TRUE(MakeDirectory(sub));
    EXPECT_TRUE(MakeDirectory(sub)) << "an existing directory is fine";
    EXPECT_TRUE(DirectoryExists(sub));
    EXPECT_FALSE(MakeDirectory(Path("no/such/parent")));
    CFile f;
    ASSERT_TRUE(f.Open(Path("x.vxl"), EOpen::CreateTruncate));
    f.Close();
    auto entries = ListDirectory(m_dir.string());
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& e : entries) {
        EXPECT_EQ(e.isDirectory, e.name == "sub");
        EXPECT_NEAR(static_cast<double>(e.lastWriteSeconds), static_cast<double>(UnixSeconds()), 60.0);
    }
    EXPECT_TRUE(RemoveFile(Path("x.vxl")));
    EXPECT_FALSE(FileExists(Path("x.vxl")));
}

std::atomic<int> g_writes{0};
bool FailThirdWrite(EIoOp op, std::string_view)
{
    return op == EIoOp::Write && ++g_writes == 3;
}

TEST_F(PlatformTest, FaultHookFailsTheChosenOperation)
{
    g_writes = 0;
    SetIoFaultHook(&FailThirdWrite);
    CFile f;
    ASSERT_TRUE(f.Open(Path("f"), EOpen::CreateTruncate));
    EXPECT_EQ(f.Write("a", 1), 1u);
    EXPECT_EQ(f.Write("b", 1), 1u);
    EXPECT_EQ(f.Write("c", 1), 0u);
    EXPECT_EQ(f.Write("d", 1), 1u);
    EXPECT_EQ(f.Size().value_or(-1), 3) << "the failed write wrote nothing";
}

TEST_F(PlatformTest, NamedLockExcludesTwoHoldersOfOneProcess)
{
    CNamedLock first;
    CNamedLock second;
    ASSERT_TRUE(first.TryAcquire(m_dir.string(), "slot_00_"));
    EXPECT_FALSE(second.TryAcquire(m_dir.string(), "slot_00_")) << "two holders in one process";
    EXPECT_TRUE(second.TryAcquire(m_dir.string(), "slot_01_"));
    first.Release();
    EXPECT_TRUE(second.TryAcquire(m_dir.string(), "slot_00_"));
    second.Release();
}

TEST(Platform, ClocksAndRandomness)
{
    const uint64_t a = PerfCounter();
    const uint32_t t = TickCountMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(PerfCounter(), a);
    EXPECT_GE(static_cast<uint32_t>(TickCountMs() - t), 1u);
    EXPECT_GT(PerfFrequency(), 0u);
    const SLocalTime now = LocalNow();
    EXPECT_GE(now.year, 2024);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    unsigned char x[32] = {};
    unsigned char y[32] = {};
    ASSERT_TRUE(RandomBytes(x, sizeof(x)));
    ASSERT_TRUE(RandomBytes(y, sizeof(y)));
    EXPECT_NE(std::memcmp(x, y, sizeof(x)), 0);
}

}  // namespace
}  // namespace ovplat
