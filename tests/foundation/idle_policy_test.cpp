// The spinning steps of the idle policy: a brief lock still takes the lock,
// and a watch ends on what it watches for or at its time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "foundation/idle_policy.h"

namespace ov {
namespace {

using namespace std::chrono_literals;

// A lock held elsewhere is taken only once its holder lets go, whether the
// tries run out first (the library's policy, a holder that keeps it for
// 50 ms) or there are none at all.
TEST(IdlePolicy, ALockHeldElsewhereIsTakenOnlyOnceItsHolderLetsGo)
{
    const CIdlePolicy parking(
        {.requestWindow = 0us, .answerWindow = 0us, .finishWindow = 0us, .lockTries = 0, .looksPerClockRead = 1});
    for (const CIdlePolicy* policy : {&kIdlePolicy, &parking}) {
        std::mutex mutex;
        std::atomic<bool> held{false};
        std::atomic<bool> letGo{false};
        std::thread holder([&] {
            mutex.lock();
            held = true;
            std::this_thread::sleep_for(50ms);
            letGo = true;
            mutex.unlock();
        });
        while (!held.load()) {
            std::this_thread::yield();
        }
        policy->Lock(mutex);
        EXPECT_TRUE(letGo.load()) << "taken while its holder still had it";
        holder.join();
        bool takenElsewhere = true;
        std::thread([&] {
            takenElsewhere = mutex.try_lock();
            if (takenElsewhere) {
                mutex.unlock();
            }
        }).join();
        EXPECT_FALSE(takenElsewhere) << "Lock returned without the lock";
        mutex.unlock();
    }
}

// A watch returns true once what it watches turns true on another thread,
// long before its time (30 s) is up, and false once its time has passed.
TEST(IdlePolicy, AWatchEndsOnWhatItWatchesOrAtItsTime)
{
    std::atomic<bool> ready{false};
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        ready = true;
    });
    EXPECT_TRUE(kIdlePolicy.WatchUntil(std::chrono::steady_clock::now() + 30s, [&] { return ready.load(); }));
    setter.join();

    int looks = 0;
    EXPECT_FALSE(kIdlePolicy.WatchUntil(std::chrono::steady_clock::now() + 2ms, [&] {
        ++looks;
        return false;
    }));
    EXPECT_GT(looks, 0);
    EXPECT_TRUE(kIdlePolicy.WatchUntil(std::chrono::steady_clock::now() - 1s, [] { return true; }))
        << "what is already there is taken, however late the watch";
}

// When an answer is due: nothing before the first; of a few answers the
// fastest; of sixteen the fourth fastest, so that one early answer among
// slow ones does not bring the watch forward; the oldest answers give way
// to new ones.
TEST(IdlePolicy, AnAnswerIsDueWhenAQuarterOfTheRecentOnesCame)
{
    CAnswerClock clock;
    EXPECT_EQ(clock.Due(), std::chrono::steady_clock::duration::zero());
    clock.Note(9ms);
    clock.Note(3ms);
    clock.Note(7ms);
    EXPECT_EQ(clock.Due(), 3ms);

    CAnswerClock sixteen;
    for (int i = 16; i >= 1; --i) {
        sixteen.Note(std::chrono::milliseconds(i));
    }
    EXPECT_EQ(sixteen.Due(), 4ms);

    CAnswerClock far;
    far.Note(100us);
    for (int i = 0; i < 15; ++i) {
        far.Note(10ms);
    }
    EXPECT_EQ(far.Due(), 10ms) << "one early answer";
    for (int i = 0; i < 16; ++i) {
        far.Note(1ms);
    }
    EXPECT_EQ(far.Due(), 1ms) << "a gateway that came nearer";
}

// The watch of an answer due later begins wakeLead before it is due, and at
// the send itself when the park would be shorter than wakeLead.
TEST(IdlePolicy, AWatchBeginsShortlyBeforeTheAnswerIsDue)
{
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(kIdlePolicy.WatchFrom(sent, 1000us), sent + 1000us - kIdlePolicy.WakeLead());
    EXPECT_EQ(kIdlePolicy.WatchFrom(sent, 2 * kIdlePolicy.WakeLead() - 1us), sent);
    EXPECT_EQ(kIdlePolicy.WatchFrom(sent, std::chrono::steady_clock::duration::zero()), sent);
}

}  // namespace
}  // namespace ov
