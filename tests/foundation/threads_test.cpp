// Worker threads, locks and semaphores.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

#include "foundation/api_log.h"
#include "foundation/locks.h"
#include "foundation/log_test_support.h"
#include "foundation/sync_semaphore.h"
#include "foundation/thread_base.h"

namespace ov {
namespace {

using namespace std::chrono_literals;

// Waits for a condition with a generous limit, so slow machines pass.
template <typename F>
bool Eventually(F condition, std::chrono::milliseconds limit = 10s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class CPollingWorker : public CThreadBase {
public:
    CPollingWorker() : CThreadBase("a worker with a name of forty characters!") {}
    std::atomic<int> passes{0};

protected:
    void Run() override
    {
        while (!StopRequested()) {
            ++passes;
            Sleep(100);
        }
    }
};

// A thread whose InitInstance, Run or ExitInstance throws.
enum class EThrowIn { Init, Run, Exit };

class CThrowingWorker : public CThreadBase {
public:
    explicit CThrowingWorker(EThrowIn where) : CThreadBase("CThrowingWorker"), m_where(where) {}
    std::atomic<bool> exited{false};

protected:
    bool InitInstance() override
    {
        if (m_where == EThrowIn::Init) {
            throw std::runtime_error("init");
        }
        return true;
    }
    void Run() override
    {
        if (m_where == EThrowIn::Run) {
            throw std::bad_alloc();
        }
    }
    void ExitInstance() override
    {
        exited = true;
        if (m_where == EThrowIn::Exit) {
            throw 7;  // not even a std::exception
        }
    }

private:
    EThrowIn m_where;
};

// The exception ends the thread only: it is finished (so Stop and Join
// return), it is logged with the thread's name, and the process goes on.
TEST(ThreadBase, AnExceptionLeavingTheThreadEndsOnlyThatThreadAndIsLogged)
{
    const std::string dir = (std::filesystem::path(::testing::TempDir()) / "ov_thread_throw").string() + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(g_ApiLog.Open(dir.c_str(), "ThrowTest", 0, 3));
    for (EThrowIn where : {EThrowIn::Init, EThrowIn::Run, EThrowIn::Exit}) {
        CThrowingWorker worker(where);
        ASSERT_TRUE(worker.Start());
        ASSERT_TRUE(Eventually([&] { return worker.IsFinished(); })) << static_cast<int>(where);
        EXPECT_FALSE(worker.Join());
        // What throws in InitInstance or Run skips what follows it.
        EXPECT_EQ(worker.exited.load(), where == EThrowIn::Exit);
    }
    g_ApiLog.Close();
    int lines = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".vxl") {
            continue;
        }
        const auto file = logtest::ParseFile(entry.path().string());
        ASSERT_TRUE(file.has_value());
        for (const std::string& text : file->Texts()) {
            lines += text.find("Uncaptured Exception in thread CThrowingWorker.") != std::string::npos ? 1 : 0;
        }
    }
    EXPECT_EQ(lines, 3);
    std::filesystem::remove_all(dir);
}

TEST(ThreadBase, StartsOnceRunsAndStops)
{
    CPollingWorker worker;
    EXPECT_EQ(std::strlen(worker.Name()), 31u);
    EXPECT_EQ(std::string(worker.Name()), std::string("a worker with a name of forty characters!").substr(0, 31));
    ASSERT_TRUE(worker.Start());
    EXPECT_FALSE(worker.Start()) << "a second Start must not create a second thread";
    ASSERT_TRUE(Eventually([&] { return worker.passes.load() > 0; }));
    worker.Stop();
    EXPECT_TRUE(worker.IsFinished());
    const int passes = worker.passes.load();
    CThreadBase::Sleep(150);
    EXPECT_EQ(worker.passes.load(), passes) << "the loop ran on after Stop";
    EXPECT_FALSE(worker.Join()) << "joining an ended thread reports that it ended";
}

TEST(ThreadBase, StopWithoutStartReturnsAtOnce)
{
    CPollingWorker worker;
    worker.Stop();
    EXPECT_FALSE(worker.IsStarted());
    EXPECT_FALSE(worker.IsFinished());
}

TEST(SyncSemaphore, ResultCodes)
{
    CSyncSemaphore zero(nullptr, 0, 0);
    EXPECT_EQ(zero.MaximumCount(), 32767);
    CSyncSemaphore big(nullptr, 0, 40000);
    EXPECT_EQ(big.MaximumCount(), 32767);

    CSyncSemaphore sem(nullptr, 0, 2);
    EXPECT_EQ(sem.TimedWait(-1), 3);
    EXPECT_EQ(sem.TimedWait(0), 1);
    EXPECT_EQ(sem.Post(), 0);
    EXPECT_EQ(sem.Post(), 0);
    EXPECT_EQ(sem.Post(), 1) << "a post at the maximum is refused";
    EXPECT_EQ(sem.TimedWait(0), 0) << "and the semaphore stays usable";
    EXPECT_EQ(sem.Wait(), 0);
    EXPECT_EQ(sem.TimedWait(0), 1);
    sem.Close();
    EXPECT_FALSE(sem.IsValid());
    EXPECT_EQ(sem.Wait(), 3);
    EXPECT_EQ(sem.TimedWait(10), 3);
    EXPECT_EQ(sem.Post(), 2);
}

TEST(SyncSemaphore, CloseWakesAWaiter)
{
    CSyncSemaphore sem(nullptr, 0, 1);
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = sem.Wait(); });
    CThreadBase::Sleep(20);
    sem.Close();
    waiter.join();
    EXPECT_EQ(result.load(), 3);
}

// A post with wakeAt above 1 may leave a parked waiter asleep, but does not
// lose it: the post that brings the count to wakeAt wakes it, and so does
// WakeWaiter. The waits have no limit, so a wake-up that never comes hangs.
TEST(SyncSemaphore, ABatchedPostWakesItsWaiterAtTheBatchOrOnRequest)
{
    CSyncSemaphore sem(nullptr, 0, 100);
    for (const bool request : {false, true}) {
        std::atomic<int> result{-1};
        std::thread waiter([&] { result = sem.Wait(); });
        CThreadBase::Sleep(20);  // parked by now, most likely
        EXPECT_EQ(sem.Post(3), 0);
        if (request) {
            sem.WakeWaiter();
        } else {
            EXPECT_EQ(sem.Post(3), 0);
            EXPECT_EQ(sem.Post(3), 0);
        }
        waiter.join();
        EXPECT_EQ(result.load(), 0);
        while (sem.TimedWait(0) == 0) {
        }
    }
}

// A count that is expected is watched for, but the watch changes nothing
// that a wait returns: a waiter told of a count that does not come still
// waits for it (and times out at its own limit), one whose semaphore closes
// still returns 3, and the window closes with the count taken, or once a
// wait has seen it pass, so that later waits park again.
TEST(SyncSemaphore, AnExpectedCountIsWatchedForWithoutChangingWhatAWaitReturns)
{
    if (!WatchingHelps()) {
        GTEST_SKIP() << "a single core watches nothing";
    }
    CSyncSemaphore sem(nullptr, 0, 4);
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = sem.TimedWait(30000); });
    CThreadBase::Sleep(20);  // parked by now, most likely
    sem.ExpectSoon(30s);
    EXPECT_TRUE(sem.Expecting());
    CThreadBase::Sleep(20);
    EXPECT_EQ(result.load(), -1) << "woken to watch, the waiter must not return without a count";
    EXPECT_EQ(sem.Post(), 0);
    waiter.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(sem.Expecting()) << "the count taken closes the window";

    sem.ExpectSoon(30s);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sem.TimedWait(20), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "a wait keeps its own limit inside a window";
    EXPECT_EQ(sem.Post(), 0);
    EXPECT_EQ(sem.TimedWait(0), 0);
    EXPECT_FALSE(sem.Expecting()) << "a count taken at once closes the window too";

    sem.ExpectSoon(1ms);
    CThreadBase::Sleep(5);
    EXPECT_EQ(sem.TimedWait(1), 1);
    EXPECT_FALSE(sem.Expecting()) << "a window that has passed is closed by the next wait";

    std::thread closed([&] { result = sem.Wait(); });
    sem.ExpectSoon(30s);
    CThreadBase::Sleep(20);
    sem.Close();
    closed.join();
    EXPECT_EQ(result.load(), 3);
}

// A count due later (a distant gateway's answer): the waiter parks until it
// is due, but a count that comes sooner is taken at once, and a wait keeps
// its own limit when that ends before the count is due.
TEST(SyncSemaphore, ACountDueLaterIsTakenWhenItComesSooner)
{
    if (!WatchingHelps()) {
        GTEST_SKIP() << "a single core watches nothing";
    }
    CSyncSemaphore sem(nullptr, 0, 4);
    std::atomic<int> result{-1};
    sem.Expect(std::chrono::steady_clock::now() + 60s, 100us);
    const auto start = std::chrono::steady_clock::now();
    std::thread waiter([&] { result = sem.TimedWait(120000); });
    CThreadBase::Sleep(20);
    EXPECT_EQ(result.load(), -1) << "parked until the count is due, the waiter must not return without one";
    EXPECT_EQ(sem.Post(), 0);
    waiter.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "the count that came was taken before it was due";
    EXPECT_FALSE(sem.Expecting()) << "the count taken closes the window";

    sem.Expect(std::chrono::steady_clock::now() + 60s, 100us);
    const auto again = std::chrono::steady_clock::now();
    EXPECT_EQ(sem.TimedWait(20), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - again, 30s) << "a wait keeps its own limit before the count is due";
}

// Producers that post into a small semaphore (waiting out a full one) and
// consumers that take, waiting or with short time-outs, so that posts meet
// parking, timing-out and fast-path waiters: every count is taken once and
// nobody is left waiting for a count that was posted. The same with a
// thread that keeps telling the consumers to expect counts, so that they
// also meet watching waiters and windows that open and close under them.
TEST(SyncSemaphore, ManyThreadsPassEveryCountOnce)
{
    constexpr int kThreads = 4;
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    constexpr int kEach = 5000;
#else
    constexpr int kEach = 50000;
#endif
    for (const bool expecting : {false, true}) {
        SCOPED_TRACE(expecting ? "with windows" : "without windows");
        CSyncSemaphore sem(nullptr, 0, 8);
        CSyncSemaphore room(nullptr, 8, 8);  // bounds the posts, as a ring's free slots do
        std::atomic<int> taken{0};
        std::atomic<bool> done{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < kEach; ++i) {
                    ASSERT_EQ(room.Wait(), 0);
                    ASSERT_EQ(sem.Post(), 0) << "room was taken first: the semaphore cannot be full";
                }
            });
            threads.emplace_back([&] {
                for (int i = 0; i < kEach;) {
                    // Half of the takes wait without a limit: a missed
                    // wake-up hangs the test.
                    const int r = i % 2 == 0 ? sem.Wait() : sem.TimedWait(1);
                    if (r == 1) {
                        continue;
                    }
                    ASSERT_EQ(r, 0);
                    ++taken;
                    ++i;
                    ASSERT_EQ(room.Post(), 0);
                }
            });
        }
        std::thread teller([&] {
            for (int i = 0; expecting && !done.load(); ++i) {
                // Counts expected at once and counts due a little later.
                if (i % 2 == 0) {
                    sem.ExpectSoon(std::chrono::microseconds(50));
                } else {
                    sem.Expect(std::chrono::steady_clock::now() + 30us, 50us);
                }
                std::this_thread::sleep_for(100us);
            }
        });
        for (auto& t : threads) {
            t.join();
        }
        done = true;
        teller.join();
        EXPECT_EQ(taken.load(), kThreads * kEach);
        EXPECT_EQ(sem.TimedWait(0), 1) << "no count was made up";
    }
}

TEST(MutexEvent, PendingSignalAndAutoReset)
{
    CMutexEvent event;
    event.Lock();
    event.Signal();
    event.Wait();  // returns at once: the signal was pending
    EXPECT_FALSE(event.TimedWait(20)) << "the event resets itself after one waiter";
    std::thread signaller([&] {
        CThreadBase::Sleep(20);
        event.Signal();
    });
    EXPECT_TRUE(event.TimedWait(10000));
    event.Release();
    signaller.join();
}

TEST(RWLock, WriterWaitsForTheLastReaderWhateverTheOrder)
{
    CRWLock lock;
    std::atomic<int> stage{0};
    std::atomic<bool> written{false};
    lock.ReadLock();  // first reader: this thread
    std::thread second([&] {
        lock.ReadLock();
        stage = 1;
        while (stage.load() < 2) {
            std::this_thread::sleep_for(1ms);
        }
        lock.ReadUnlock();
    });
    ASSERT_TRUE(Eventually([&] { return stage.load() == 1; }));
    std::thread writer([&] {
        lock.WriteLock();
        written = true;
        lock.WriteUnlock();
    });
    lock.ReadUnlock();  // the first reader leaves first
    CThreadBase::Sleep(50);
    EXPECT_FALSE(written.load()) << "the writer must wait for the second reader";
    stage = 2;
    ASSERT_TRUE(Eventually([&] { return written.load(); }));
    second.join();
    writer.join();
}

TEST(RWLock, WriterMayReadInsideItsWriteLock)
{
    CRWLock lock;
    lock.WriteLock();
    lock.ReadLock();
    lock.ReadUnlock();
    lock.WriteLock();  // re-entrant
    lock.WriteUnlock();
    lock.WriteUnlock();
    std::atomic<bool> got{false};
    std::thread other([&] {
        lock.WriteLock();
        lock.WriteUnlock();
        lock.ReadLock();
        lock.ReadUnlock();
        got = true;
    });
    other.join();
    EXPECT_TRUE(got.load());
}

TEST(RWLock, ReadersArePreferredOverAWaitingWriter)
{
    CRWLock lock;
    lock.ReadLock();
    std::atomic<bool> writerDone{false};
    std::thread writer([&] {
        lock.WriteLock();
        writerDone = true;
        lock.WriteUnlock();
    });
    CThreadBase::Sleep(20);
    std::atomic<bool> readerIn{false};
    std::thread reader([&] {
        lock.ReadLock();
        readerIn = true;
        lock.ReadUnlock();
    });
    EXPECT_TRUE(Eventually([&] { return readerIn.load(); })) << "a new reader must pass a waiting writer";
    EXPECT_FALSE(writerDone.load());
    lock.ReadUnlock();
    reader.join();
    writer.join();
    EXPECT_TRUE(writerDone.load());
}

}  // namespace
}  // namespace ov
