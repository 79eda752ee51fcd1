// The ring queues, the message record they carry, and how the library's
// own threads wait for room or set messages aside.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "protocol/msg_field.h"
#include "protocol/ring_queue.h"
#include "protocol/trader_queues.h"

namespace ov {
namespace {

TEST(RingQueue, CapacityRule)
{
    struct SCase {
        int32_t requested;
        uint32_t capacity;
    } cases[] = {{0, 1024}, {819, 1024}, {820, 2048}, {1639, 2048}, {1640, 4096}, {-5, 1024}};
    for (const auto& c : cases) {
        EXPECT_EQ(CCircularBuffer<int>::CalcCapacity(c.requested), c.capacity) << c.requested;
    }
}

TEST(RingQueue, HoldsCapacityLessOneAndKeepsOrderAcrossWraps)
{
    CEventRingQueue<int> queue(0);
    for (int i = 0; i < 1023; ++i) {
        ASSERT_TRUE(queue.Push(&i, 0)) << i;
    }
    int extra = -1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(queue.Push(&extra, 50)) << "the 1,024th element does not fit";
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
    int out = -7;
    ASSERT_TRUE(queue.Pop(&out, 0));
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(queue.Push(&extra, 0)) << "one pop makes room at once";
    for (int i = 1; i < 1023; ++i) {
        ASSERT_TRUE(queue.Pop(&out, 0));
        ASSERT_EQ(out, i);
    }
    ASSERT_TRUE(queue.Pop(&out, 0));
    EXPECT_EQ(out, -1);
    // Several wraps of the indices, one producer: order is kept.
    for (int i = 0; i < 5000; ++i) {
        ASSERT_TRUE(queue.Push(&i, 0));
        ASSERT_TRUE(queue.Pop(&out, 0));
        ASSERT_EQ(out, i);
    }
    out = 99;
    EXPECT_FALSE(queue.Pop(&out, 0));
    EXPECT_EQ(out, 99) << "a failed pop leaves the output alone";
}

// Remembers every place it was copied into: a ring's slots, and the record
// that a pop copies out into.
struct SPlaceSpy {
    int value = 0;
    static inline std::set<const SPlaceSpy*> places;
    SPlaceSpy() = default;
    SPlaceSpy(const SPlaceSpy&) = default;
    SPlaceSpy& operator=(const SPlaceSpy& other)
    {
        value = other.value;
        places.insert(this);
        return *this;
    }
};

TEST(RingQueue, ADrainedRingStartsAgainAtItsFirstSlots)
{
    CEventRingQueue<SPlaceSpy> queue(0);
    SPlaceSpy in;
    SPlaceSpy out;
    SPlaceSpy::places.clear();
    // Runs of one to three messages, each run taken out before the next:
    // thousands of messages, yet only three slots ever written.
    int next = 0;
    for (int run = 0; run < 3000; ++run) {
        const int size = 1 + run % 3;
        for (int i = 0; i < size; ++i) {
            in.value = next + i;
            ASSERT_TRUE(queue.Push(&in, 0));
        }
        for (int i = 0; i < size; ++i) {
            ASSERT_TRUE(queue.Pop(&out, 0));
            ASSERT_EQ(out.value, next + i);
        }
        next += size;
    }
    SPlaceSpy::places.erase(&out);
    EXPECT_EQ(SPlaceSpy::places.size(), 3u);
    // A ring that never drains keeps walking round and keeps its order.
    for (int i = 0; i < 2; ++i) {
        in.value = i;
        ASSERT_TRUE(queue.Push(&in, 0));
    }
    for (int i = 2; i < 5000; ++i) {
        in.value = i;
        ASSERT_TRUE(queue.Push(&in, 0));
        ASSERT_TRUE(queue.Pop(&out, 0));
        ASSERT_EQ(out.value, i - 2);
    }
    SPlaceSpy::places.erase(&out);
    EXPECT_EQ(SPlaceSpy::places.size(), static_cast<size_t>(queue.Capacity()));
}

TEST(RingQueue, PopWakesOnAPushFromAnotherThread)
{
    CEventRingQueue<int> queue(0);
    std::thread producer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        int v = 42;
        queue.Push(&v, 3000);
    });
    int out = 0;
    EXPECT_TRUE(queue.Pop(&out, 10000));
    EXPECT_EQ(out, 42);
    producer.join();
}

// A producer parked on a full ring is woken by the pop that frees the first
// slot, or, on a ring that wakes its producers at half room, by the pop
// that frees half of it. Its Push would wait 60 s otherwise; it is waited
// for 20 s.
TEST(RingQueue, AParkedProducerIsWokenAtTheRoomItsQueueWakesAt)
{
    for (const bool halfRoom : {false, true}) {
        SCOPED_TRACE(halfRoom ? "half room" : "one slot");
        CEventRingQueue<int> queue(0);
        if (halfRoom) {
            queue.WakeProducersAtHalfRoom();
        }
        const int capacity = static_cast<int>(queue.Capacity()) - 1;
        for (int i = 0; i < capacity; ++i) {
            ASSERT_TRUE(queue.Push(&i, 0));
        }
        std::atomic<bool> pushed{false};
        std::thread producer([&] {
            const int v = -1;
            pushed.store(queue.Push(&v, 60000));
        });
        const int pops = halfRoom ? capacity / 2 : 1;
        int out = 0;
        for (int i = 0; i < pops; ++i) {
            ASSERT_TRUE(queue.Pop(&out, 0));
        }
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!pushed.load() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(pushed.load());
        producer.join();
    }
}

TEST(RingQueue, MessageRecordTravelsByteForByte)
{
    CEventRingQueue<SOVFMsgField> queue(0);
    SOVFMsgField in{};
    auto* bytes = reinterpret_cast<unsigned char*>(&in);
    for (size_t i = 0; i < sizeof(in); ++i) {
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    }
    std::memset(in.Text, 'x', 2048);
    in.Text[2048] = '\0';
    ASSERT_TRUE(queue.Push(&in, 0));
    std::memset(bytes, 0, sizeof(in));  // the producer may reuse its record at once
    SOVFMsgField out{};
    ASSERT_TRUE(queue.Pop(&out, 0));
    const auto* got = reinterpret_cast<const unsigned char*>(&out);
    for (size_t i = 0; i < sizeof(out); ++i) {
        if (i >= offsetof(SOVFMsgField, Text) && i < offsetof(SOVFMsgField, Text) + 2048) {
            ASSERT_EQ(got[i], 'x') << i;
        } else if (i == offsetof(SOVFMsgField, Text) + 2048) {
            ASSERT_EQ(got[i], 0);
        } else {
            ASSERT_EQ(got[i], static_cast<unsigned char>(i * 7 + 3)) << i;
        }
    }
}

TEST(RingQueue, ManyProducersLoseNothing)
{
    CEventRingQueue<int> queue(0);
    constexpr int kPerProducer = 20000;
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                int v = p * kPerProducer + i;
                while (!queue.Push(&v, 3000)) {
                }
            }
        });
    }
    std::vector<int> last(4, -1);
    int received = 0;
    while (received < 4 * kPerProducer) {
        int v = 0;
        ASSERT_TRUE(queue.Pop(&v, 10000));
        const int p = v / kPerProducer;
        ASSERT_GT(v, last[static_cast<size_t>(p)]) << "one producer's elements came out of order";
        last[static_cast<size_t>(p)] = v;
        ++received;
    }
    for (auto& t : producers) {
        t.join();
    }
}

// The library's own queues: fills one to the brim.
void Fill(CTraderQueues& queues, int queue, int count)
{
    SOVFMsgField msg{};
    for (int i = 0; i < count; ++i) {
        msg.RequestID = i;
        ASSERT_TRUE(queues.Push(queue, msg, 0)) << i;
    }
}

TEST(TraderQueues, DeliverWaitsPastTheRequestTimeOutUntilThereIsRoom)
{
    CTraderQueues queues;
    Fill(queues, TQ_RTN, 1023);
    std::atomic<bool> released{false};
    std::atomic<bool> delivered{false};
    SOVFMsgField msg{};
    msg.RequestID = 5000;
    std::thread producer([&] { delivered.store(queues.Deliver(TQ_RTN, msg, released)); });
    // Longer than a request waits before it gives up.
    std::this_thread::sleep_for(std::chrono::milliseconds(kPushWaitMs + 500));
    EXPECT_FALSE(delivered.load());
    SOVFMsgField out{};
    ASSERT_TRUE(queues.Get(TQ_RTN)->Pop(&out, 0));
    producer.join();
    EXPECT_TRUE(delivered.load());
    for (int i = 1; i < 1023; ++i) {
        ASSERT_TRUE(queues.Get(TQ_RTN)->Pop(&out, 0));
    }
    ASSERT_TRUE(queues.Get(TQ_RTN)->Pop(&out, 0));
    EXPECT_EQ(out.RequestID, 5000);
}

TEST(TraderQueues, DeliverGivesUpWhenItsInstanceIsReleasedOrTheLibraryStops)
{
    for (const bool release : {true, false}) {
        CTraderQueues queues;
        Fill(queues, TQ_FLOW, 1023);
        std::atomic<bool> released{false};
        std::atomic<int> result{-1};
        std::thread producer([&] { result.store(queues.Deliver(TQ_FLOW, SOVFMsgField{}, released) ? 1 : 0); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(result.load(), -1);
        if (release) {
            released.store(true);
        } else {
            queues.Stop();
        }
        producer.join();
        EXPECT_EQ(result.load(), 0) << (release ? "released" : "stopped");
    }
}

TEST(TraderQueues, SetAsideMessagesComeBackInTheirOrderBehindTheQueue)
{
    CTraderQueues queues;
    Fill(queues, TQ_QRY_REQ, 1020);
    // Three fit; the next five wait aside, and a message pushed while some
    // wait there goes behind them even when the queue has room by then.
    for (int i = 0; i < 8; ++i) {
        SOVFMsgField msg{};
        msg.RequestID = 1020 + i;
        queues.PushOrSetAside(TQ_QRY_REQ, msg);
    }
    EXPECT_EQ(queues.SetAsideCount(TQ_QRY_REQ), 5u);
    SOVFMsgField out{};
    ASSERT_TRUE(queues.Get(TQ_QRY_REQ)->Pop(&out, 0));
    SOVFMsgField late{};
    late.RequestID = 1028;
    queues.PushOrSetAside(TQ_QRY_REQ, late);
    EXPECT_EQ(queues.SetAsideCount(TQ_QRY_REQ), 6u);

    std::vector<int> seen{out.RequestID};
    for (;;) {
        queues.TakeBackSetAside(TQ_QRY_REQ);  // as the consumer does before each pop
        if (!queues.Get(TQ_QRY_REQ)->Pop(&out, 0)) {
            break;
        }
        seen.push_back(out.RequestID);
    }
    ASSERT_EQ(seen.size(), 1029u);
    for (int i = 0; i < 1029; ++i) {
        ASSERT_EQ(seen[static_cast<size_t>(i)], i);
    }
    EXPECT_EQ(queues.SetAsideCount(TQ_QRY_REQ), 0u);
}

}  // namespace
}  // namespace ov
