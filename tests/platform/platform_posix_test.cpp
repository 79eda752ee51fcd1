// Platform tests that need POSIX facilities (child processes, /proc); the
// Windows build leaves this file out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/file.h"
#include "platform/named_lock.h"
#include "platform/platform_fixture.h"
#include "platform/random.h"

namespace ovplat {
namespace {

namespace fs = std::filesystem;

TEST_F(PlatformTest, NamedLockExcludesAcrossProcessesAndDiesWithItsHolder)
{
    // A child takes the lock and dies without releasing it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CNamedLock mine;
        char ok = mine.TryAcquire(m_dir.string(), "slot_00_") ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    CNamedLock parent;
    EXPECT_FALSE(parent.TryAcquire(m_dir.string(), "slot_00_")) << "held by the child process";
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(parent.TryAcquire(m_dir.string(), "slot_00_")) << "the system frees the lock of a dead holder";
    ::close(ready[0]);
    ::close(ready[1]);
}

// A store into the mapped head belongs to the system's copy of the file at
// once: a process killed right after it leaves it in the file.
TEST_F(PlatformTest, AStoreIntoTheMappedHeadSurvivesAKilledProcess)
{
    const std::string path = Path("killed");
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CFile f;
        const bool ok = f.Open(path, EOpen::CreateTruncate) && f.Write("........", 8) == 8 && f.MapHead(8) &&
                        f.WriteAt(0, "stored", 6) == 6;
        const char said = ok ? 'y' : 'n';
        (void)!::write(done[1], &said, 1);
        ::pause();  // killed here, the file still open and mapped
        ::_exit(0);
    }
    char said = 0;
    ASSERT_EQ(::read(done[0], &said, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(done[0]);
    ::close(done[1]);
    ASSERT_EQ(said, 'y');
    CFile reader;
    ASSERT_TRUE(reader.Open(path, EOpen::ReadOnly));
    char bytes[9] = {};
    ASSERT_EQ(reader.Read(bytes, 8), 8u);
    EXPECT_STREQ(bytes, "stored..");
}

TEST(Platform, DescriptorsAreNotInherited)
{
    CFile f;
    const std::string path = (fs::path(::testing::TempDir()) / "ov_cloexec").string();
    ASSERT_TRUE(f.Open(path, EOpen::CreateTruncate));
    // Find the descriptor through /proc and read its close-on-exec flag.
    int flags = -1;
    for (int fd = 3; fd < 64; ++fd) {
        char fdpath[64];
        std::snprintf(fdpath, sizeof(fdpath), "/proc/self/fd/%d", fd);
        char target[512] = {};
        ssize_t n = ::readlink(fdpath, target, sizeof(target) - 1);
        if (n > 0 && std::string(target) == path) {
            flags = ::fcntl(fd, F_GETFD);
            break;
        }
    }
    f.Close();
    fs::remove(path);
    ASSERT_NE(flags, -1) << "the open file was not found";
    EXPECT_TRUE(flags & FD_CLOEXEC);
}

TEST(Platform, AForkedChildDrawsOtherRandomBytesThanItsParent)
{
    // The parent has drawn before the fork, so bytes of its thread's block
    // are left over; the child must not hand out the same ones.
    unsigned char first[4];
    ASSERT_TRUE(RandomBytes(first, sizeof first));
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        unsigned char drawn[32] = {};
        const bool ok = RandomBytes(drawn, sizeof drawn);
        _exit(ok && ::write(pipeFds[1], drawn, sizeof drawn) == static_cast<ssize_t>(sizeof drawn) ? 0 : 1);
    }
    unsigned char mine[32] = {};
    ASSERT_TRUE(RandomBytes(mine, sizeof mine));
    unsigned char theirs[32] = {};
    ASSERT_EQ(::read(pipeFds[0], theirs, sizeof theirs), static_cast<ssize_t>(sizeof theirs));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    EXPECT_NE(std::memcmp(mine, theirs, sizeof mine), 0);
}

}  // namespace
}  // namespace ovplat
