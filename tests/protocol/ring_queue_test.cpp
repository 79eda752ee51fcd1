// The ring queues and the message record they carry.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "protocol/msg_field.h"
#include "protocol/ring_queue.h"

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

}  // namespace
}  // namespace ov
