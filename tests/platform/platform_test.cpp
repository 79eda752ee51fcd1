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

// Runs files, directory listing, named locks, clocks and random bytes against the real system,
// with the file and lock tests working inside m_dir. Fault tests install a function through
// SetIoFaultHook; it is told the kind of operation and returns true to make that call fail. The
// count that FailThirdWrite needs lives in the global g_writes, which its test resets first.
// Contents opens a second handle, so it checks what reached the file and not what the writer
// believes.
TEST_F(PlatformTest, FileModesReadWriteSeekTruncate)
{
    CFile f;
    EXPECT_FALSE(f.Open(Path("missing"), EOpen::ReadWrite)) << "r+b needs an existing file";
    ASSERT_TRUE(f.Open(Path("a"), EOpen::CreateTruncate));
    EXPECT_EQ(f.Write("hello world", 11), 11u);
    EXPECT_EQ(f.Size().value_or(-1), 11);
    ASSERT_TRUE(f.Seek(6, EWhence::Begin));
    char buf[16] = {};
    // The read asks for 16 bytes, but only 5 of the 11 lie behind offset 6. The zeroed buffer ends
    // the text for the comparison below.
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
        // The order of the listing does not matter: each entry must be a directory exactly when it
        // is the one named sub.
        EXPECT_EQ(e.isDirectory, e.name == "sub");
        EXPECT_NEAR(static_cast<double>(e.lastWriteSeconds), static_cast<double>(UnixSeconds()), 60.0);
    }
    EXPECT_TRUE(RemoveFile(Path("x.vxl")));
    EXPECT_FALSE(FileExists(Path("x.vxl")));
}

std::atomic<int> g_writes{0};
bool FailThirdWrite(EIoOp op, std::string_view)
{
    // The kind is tested first, so opens and other operations do not advance the count. Only the
    // write that brings it to 3 fails; the fourth goes through.
    return op == EIoOp::Write && ++g_writes == 3;
}

TEST_F(PlatformTest, FaultHookFailsTheChosenOperation)
{
    // The counter outlives the test, so a repeated run in the same process would otherwise start
    // above 3 and fail no write.
    g_writes = 0;
    SetIoFaultHook(&FailThirdWrite);
    CFile f;
    ASSERT_TRUE(f.Open(Path("f"), EOpen::CreateTruncate));
    EXPECT_EQ(f.Write("a", 1), 1u);
    EXPECT_EQ(f.Write("b", 1), 1u);
    EXPECT_EQ(f.Write("c", 1), 0u);
    EXPECT_EQ(f.Write("d", 1), 1u);
    // Of the four single bytes a, b and d arrived, which makes 3.
    EXPECT_EQ(f.Size().value_or(-1), 3) << "the failed write wrote nothing";
}

// What the file holds, read through a handle of its own.
std::string Contents(const std::string& path)
{
    CFile reader;
    if (!reader.Open(path, EOpen::ReadOnly)) {
        return "<unreadable>";
    }
    // An unknown size counts as 0 and gives an empty text. The resize after the read drops the
    // zero bytes that a short read leaves at the end.
    std::string bytes(static_cast<size_t>(reader.Size().value_or(0)), '\0');
    bytes.resize(reader.Read(bytes.data(), bytes.size()));
    return bytes;
}

bool RefuseMaps(EIoOp op, std::string_view)
{
    return op == EIoOp::Map;
}

// Writes within a mapped head are stores, others system calls; either way
// another reader of the file sees them at once. Where the head cannot be
// mapped the same writes go through the system.
TEST_F(PlatformTest, WritesIntoTheMappedHeadReachTheFile)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "mapping refused" : "mapped");
        // In the second round the hook refuses only the mapping; the writes themselves still go
        // on, and the same bytes are expected as in the first.
        SetIoFaultHook(refused ? &RefuseMaps : nullptr);
        const std::string path = Path(refused ? "plain" : "mapped");
        CFile f;
        ASSERT_TRUE(f.Open(path, EOpen::CreateTruncate));
        EXPECT_FALSE(f.MapHead(8)) << "the file holds no bytes yet";
        ASSERT_EQ(f.Write("0123456789", 10), 10u);
        EXPECT_FALSE(f.MapHead(11)) << "more than the file holds";
        EXPECT_EQ(f.MapHead(8), !refused);
        EXPECT_EQ(f.WriteAt(2, "ab", 2), 2u);    // within the head
        // The head covers offsets 0 to 7, so offsets 6 and 7 lie in it and 8 and 9 behind it.
        EXPECT_EQ(f.WriteAt(6, "cdef", 4), 4u);  // across its end
        EXPECT_EQ(f.WriteAt(10, "XYZ", 3), 3u);  // past the file's end: it grows
        // Step by step: 0123456789 becomes 01ab456789, then 01ab45cdef, and the last write appends
        // XYZ for 13 bytes.
        EXPECT_EQ(Contents(path), "01ab45cdefXYZ");
        EXPECT_EQ(f.Size().value_or(-1), 13) << "the mapping adds nothing to the file";
        ASSERT_TRUE(f.Sync());

        // A cut ends the mapping: writing where the head was grows the file
        // again instead of faulting.
        ASSERT_TRUE(f.Truncate(0));
        EXPECT_EQ(f.WriteAt(0, "new", 3), 3u);
        EXPECT_EQ(Contents(path), "new");
        // MapHead is called in both rounds, but its failure is accepted only in the round where
        // the hook refuses maps.
        ASSERT_TRUE(f.MapHead(3) || refused);
        EXPECT_EQ(f.WriteAt(0, "N", 1), 1u);
        f.Close();
        EXPECT_EQ(Contents(path), "New") << "what was stored stays after Close";
    }
}

bool FailWrites(EIoOp op, std::string_view)
{
    return op == EIoOp::Write;
}

TEST_F(PlatformTest, TheFaultHookFailsWritesIntoTheMappedHeadToo)
{
    CFile f;
    ASSERT_TRUE(f.Open(Path("h"), EOpen::CreateTruncate));
    ASSERT_EQ(f.Write("abcd", 4), 4u);
    ASSERT_TRUE(f.MapHead(4));
    // Set only now, because the hook would also fail the write that fills the file.
    SetIoFaultHook(&FailWrites);
    EXPECT_EQ(f.WriteAt(0, "x", 1), 0u);
    SetIoFaultHook(nullptr);
    f.Close();
    EXPECT_EQ(Contents(Path("h")), "abcd") << "the failed write stored nothing";
}

TEST_F(PlatformTest, NamedLockExcludesTwoHoldersOfOneProcess)
{
    CNamedLock first;
    CNamedLock second;
    ASSERT_TRUE(first.TryAcquire(m_dir.string(), "slot_00_"));
    EXPECT_FALSE(second.TryAcquire(m_dir.string(), "slot_00_")) << "two holders in one process";
    EXPECT_TRUE(second.TryAcquire(m_dir.string(), "slot_01_"));
    // The same object that was refused above must get the name once the holder lets go, so a
    // failed attempt may not spoil it for later ones.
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
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFFFF to 1 gives 2.
    // One millisecond is enough after a sleep of two, which leaves room for a coarse tick.
    EXPECT_GE(static_cast<uint32_t>(TickCountMs() - t), 1u);
    EXPECT_GT(PerfFrequency(), 0u);
    const SLocalTime now = LocalNow();
    EXPECT_GE(now.year, 2024);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    unsigned char x[32] = {};
    unsigned char y[32] = {};
    ASSERT_TRUE(RandomBytes(x, sizeof(x)));
    ASSERT_TRUE(RandomBytes(y, sizeof(y)));
    // Two equal draws of 32 random bytes are too unlikely to matter, so equality means that the
    // generator repeats itself.
    EXPECT_NE(std::memcmp(x, y, sizeof(x)), 0);
}

}  // namespace
}  // namespace ovplat
