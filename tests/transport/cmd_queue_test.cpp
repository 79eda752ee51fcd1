// The transport's byte-item queues.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "foundation/manual_event.h"
#include "transport/cmd_queue.h"
#include "transport/transport_log.h"

namespace ov::transport {
namespace {

std::string g_lastLog;
void CaptureLog(const char* text)
{
    g_lastLog = text;
}

TEST(CmdQueue, PopOneTakesOneMessageAtATime)
{
    CCmdQueue queue("answers", 64);
    const char two[] = "A|1|2|Y|first\0A|1|2|Y|second";
    ASSERT_EQ(queue.Push(0, two, sizeof(two) - 1, nullptr, nullptr, 0), 0);
    char buf[64];
    int len = -1;
    uint32_t tag = 9;
    ASSERT_EQ(queue.PopOne(&tag, buf, sizeof(buf), &len, nullptr, nullptr, 0), 0);
    EXPECT_STREQ(buf, "A|1|2|Y|first");
    EXPECT_EQ(len, 13);
    EXPECT_EQ(queue.GetCount(), 1) << "the rest stays queued";
    ASSERT_EQ(queue.PopOne(&tag, buf, sizeof(buf), &len, nullptr, nullptr, 0), 0);
    EXPECT_STREQ(buf, "A|1|2|Y|second");
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(queue.PopOne(&tag, buf, sizeof(buf), &len, nullptr, nullptr, 10), -2);
}

TEST(CmdQueue, PopTakesTheWholeItemAndCutsToTheBuffer)
{
    CCmdQueue queue("q", 4);
    const char item[] = "ab\0cd";
    ASSERT_EQ(queue.Push(7, item, 5, nullptr, nullptr, 0), 0);
    char buf[4];
    int len = 0;
    uint32_t tag = 0;
    ASSERT_EQ(queue.Pop(&tag, buf, sizeof(buf), &len, nullptr, nullptr, 0), 0);
    EXPECT_EQ(tag, 7u);
    EXPECT_EQ(len, 3) << "cut to the buffer, with room for the NUL";
    EXPECT_EQ(std::string(buf, 3), std::string("ab\0", 3));
}

TEST(CmdQueue, DropOldestModeLogsAndKeepsTheNewest)
{
    SetLogSink(&CaptureLog, 0);
    CCmdQueue queue("push", -2);
    for (const char* s : {"1", "2", "3"}) {
        ASSERT_EQ(queue.Push(0, s, 1, nullptr, nullptr, 0), 0);
    }
    EXPECT_EQ(g_lastLog, "[OVI]Queue[push] deleted a element.");
    EXPECT_EQ(queue.GetCount(), 2);
    char buf[8];
    int len = 0;
    ASSERT_EQ(queue.Pop(nullptr, buf, sizeof(buf), &len, nullptr, nullptr, 0), 0);
    EXPECT_STREQ(buf, "2");
    SetLogSink(nullptr, 0);
}

TEST(CmdQueue, OversizedItemIsCutAndLogged)
{
    SetLogSink(&CaptureLog, 0);
    CCmdQueue queue("big", 4);
    std::string data(9000, 'x');
    ASSERT_EQ(queue.Push(0, data.data(), static_cast<int>(data.size()), nullptr, nullptr, 0), 0);
    EXPECT_EQ(g_lastLog, "[OVI]Queue[big] push a package size = 9000 > 8192, truncated length to 8192. ");
    std::string buf(8193, '\0');
    int len = 0;
    ASSERT_EQ(queue.Pop(nullptr, buf.data(), buf.size(), &len, nullptr, nullptr, 0), 0);
    EXPECT_EQ(len, 8192);
    SetLogSink(nullptr, 0);
}

TEST(CmdQueue, FullQueueWaitsAndExitEventsEndTheWait)
{
    CCmdQueue queue("full", 1);
    ASSERT_EQ(queue.Push(0, "a", 1, nullptr, nullptr, 0), 0);
    EXPECT_EQ(queue.Push(0, "b", 1, nullptr, nullptr, 30), -2);
    CManualEvent exit1;
    CManualEvent exit2;
    std::atomic<int> result{1};
    std::thread producer([&] { result = queue.Push(0, "b", 1, &exit1, &exit2, CCmdQueue::kWaitForever); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(result.load(), 1) << "still waiting for room";
    exit2.Set();
    producer.join();
    EXPECT_EQ(result.load(), -1001);
    exit1.Set();
    char buf[4];
    EXPECT_EQ(queue.Push(0, "c", 1, &exit1, nullptr, CCmdQueue::kWaitForever), -1000);
    CCmdQueue empty("e", 1);
    EXPECT_EQ(empty.Pop(nullptr, buf, sizeof(buf), nullptr, &exit1, nullptr, CCmdQueue::kWaitForever), -1000);
}

TEST(CmdQueue, AWaitingProducerGetsRoomWhenTheConsumerTakes)
{
    CCmdQueue queue("room", 1);
    ASSERT_EQ(queue.Push(0, "a", 1, nullptr, nullptr, 0), 0);
    std::atomic<int> result{1};
    std::thread producer([&] { result = queue.Push(0, "b", 1, nullptr, nullptr, 10000); });
    char buf[4];
    ASSERT_EQ(queue.Pop(nullptr, buf, sizeof(buf), nullptr, nullptr, nullptr, 0), 0);
    producer.join();
    EXPECT_EQ(result.load(), 0);
    ASSERT_EQ(queue.Pop(nullptr, buf, sizeof(buf), nullptr, nullptr, nullptr, 0), 0);
    EXPECT_STREQ(buf, "b");
}

// A watch sees what the queue holds as its items come and go: a queued item at
// once, one pushed by another thread during the watch, and an empty queue
// (after the last message of an item, a Clear, or never filled) as false
// once the time is up.
TEST(CmdQueue, WatchSeesItemsAsTheyComeAndGo)
{
    if (std::thread::hardware_concurrency() <= 1) {
        GTEST_SKIP() << "a single core watches nothing";
    }
    using std::chrono::microseconds;
    using Clock = std::chrono::steady_clock;
    CCmdQueue queue("watch", 4);
    EXPECT_FALSE(queue.WatchUntil(Clock::now() + microseconds(500)));

    const char two[] = "A|first\0A|second";
    ASSERT_EQ(queue.Push(0, two, sizeof(two) - 1, nullptr, nullptr, 0), 0);
    EXPECT_TRUE(queue.WatchUntil(Clock::now() + microseconds(0)));
    char buf[32];
    ASSERT_EQ(queue.PopOne(nullptr, buf, sizeof(buf), nullptr, nullptr, nullptr, 0), 0);
    EXPECT_TRUE(queue.WatchUntil(Clock::now() + microseconds(0))) << "the second message is still queued";
    ASSERT_EQ(queue.PopOne(nullptr, buf, sizeof(buf), nullptr, nullptr, nullptr, 0), 0);
    EXPECT_FALSE(queue.WatchUntil(Clock::now() + microseconds(500)));

    // Limited only by a generous time: true proves the push was seen.
    std::thread producer([&] { EXPECT_EQ(queue.Push(0, "b", 1, nullptr, nullptr, 0), 0); });
    EXPECT_TRUE(queue.WatchUntil(Clock::now() + std::chrono::seconds(30)));
    producer.join();

    queue.Clear();
    EXPECT_FALSE(queue.WatchUntil(Clock::now() + microseconds(500)));
}

// A park until an answer is due ends early when an item comes (and takes
// nothing), at its time when none does, and at an exit event.
TEST(CmdQueue, AParkUntilLaterEndsWhenAnItemComes)
{
    using Clock = std::chrono::steady_clock;
    CCmdQueue queue("park", 4);
    const auto start = Clock::now();
    std::thread producer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(queue.Push(0, "a", 1, nullptr, nullptr, 0), 0);
    });
    EXPECT_TRUE(queue.ParkUntil(start + std::chrono::seconds(60), nullptr, nullptr));
    producer.join();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << "the item ended the park";
    EXPECT_EQ(queue.GetCount(), 1) << "a park takes nothing";
    EXPECT_TRUE(queue.ParkUntil(start, nullptr, nullptr)) << "an item already queued";

    queue.Clear();
    EXPECT_FALSE(queue.ParkUntil(Clock::now() + std::chrono::milliseconds(5), nullptr, nullptr));
    CManualEvent exit;
    exit.Set();
    const auto again = Clock::now();
    EXPECT_FALSE(queue.ParkUntil(again + std::chrono::seconds(60), &exit, nullptr));
    EXPECT_LT(Clock::now() - again, std::chrono::seconds(30)) << "the exit event ended the park";
}

}  // namespace
}  // namespace ov::transport
