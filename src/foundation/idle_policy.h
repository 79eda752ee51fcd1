// When a thread of the library spins instead of parking, for how long, and
// what that costs the application's machine: every such place consults the
// one policy below, kIdlePolicy, and nothing else in the library spins.
//
// Parking a thread and waking it again costs the woken thread tens of
// microseconds before it runs when its core has gone idle. On the road of an
// order that wake-up would come several times over, so while work is known
// to be on its way a thread watches memory instead:
//
//   watch    who spins, on what                   when                               at most
//   -------  -----------------------------------  ---------------------------------  ------------
//   request  the trade thread, on the trade       an order-type call (an order,      100 µs
//            request queue                        exercise or quote, or their
//                                                 actions) has begun: the call
//                                                 tells the thread before it writes
//                                                 its log line and command line
//   answer   a thread that has sent a request     from when its answer is due        250 µs a wait
//            and waits for its answer (the trade  (below)
//            and query threads, the login's
//            fetches), on the connection's
//            answer queue
//   finish   the trade-answer thread and the      from when the answer of a request  400 µs each
//            return thread, each on its own       that the trade thread is about to
//            queue                                send is due (below)
//   lock     any thread, on a CSectionLock or     always, before it blocks on one    200 tries
//            CMUTEX (a queue slot, a log line,    that another thread holds
//            the data manager's sections)
//
// When an answer is due. Each connection keeps how long its last 16 answers
// took, from the send of the request to the answer in the connection's
// queue (CAnswerClock). The time within which a quarter of them came says
// how soon this gateway answers: a gateway on the same host within a few dozen microseconds, a
// broker's gateway across a network a millisecond or more later. An answer
// is due that long after its request was sent; the threads that wait on it
// park until wakeLead before then (a parked thread takes a few dozen
// microseconds to run again once woken) and watch from there. An answer due
// within twice wakeLead, and every answer before a connection's first, is
// watched for from the send, as on loopback. So however far
// away the gateway is, the threads are awake when its answer comes, and
// while nothing can arrive they park.
//
// Each watch ends as soon as what it watches for is there (a queued message,
// a count taken, the lock), so it usually lasts a few dozen microseconds;
// only a watch whose message does not come runs its full window, and the
// thread then parks as it would have. A thread that is told of work while
// it is parked is woken to watch (or, for work due later, to park until
// then), so that its wake-up overlaps the work instead of following it. A
// watch changes only how a wait passes its time, never what the wait
// returns.
//
// The cost is CPU while orders flow: each watch keeps one core busy for its
// length, about a quarter of a core in all at 1,000 orders a second, the
// same for a distant gateway as for a near one. While no request is out
// nothing watches, so an idle library costs nothing here (its threads park,
// waking ten times a second to look for a stop). On a machine with a single
// core nothing is watched, since watching would only keep the awaited
// thread from running; the lock's tries still run there. The library's
// threads ask the system for timers that end when they are due
// (ovplat::UsePreciseTimers), so that a park until an answer is due is not
// itself late.
//
// Everything else parks: the pops of the message queues (100 ms at a time),
// the transport's queue waits and the receive thread's ticks.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace ov {

// One step of a spin: tells the core that this thread only watches memory,
// so that it yields to its sibling and leaves the loop cheaply when the
// memory changes.
inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Whether a thread may watch for another's work instead of parking: not on
// a single core, where watching only keeps the other thread from running.
inline bool WatchingHelps()
{
    static const bool kHelps = std::thread::hardware_concurrency() > 1;
    return kHelps;
}

class CIdlePolicy {
public:
    struct SSettings {
        // The trade thread's watch for a request that a call is building:
        // the call's log line and command line take a few dozen microseconds.
        std::chrono::microseconds requestWindow;
        // The requesting thread's watch for its answer, and the bound of a
        // quick answer: a connection whose last answer took longer is waited
        // on parked from the start, and its answers are not finished watching.
        std::chrono::microseconds answerWindow;
        // The watch of the threads that finish an answer: a quick connection
        // answers within answerWindow of the send, and the trade thread's
        // steps before and after it take a few dozen microseconds.
        std::chrono::microseconds finishWindow;
        // How long before an answer is due a thread that waits on it stops
        // parking and begins to watch: a parked thread takes a few dozen
        // microseconds to run again.
        std::chrono::microseconds wakeLead;
        // Tries at a lock held elsewhere before the thread blocks on it: a
        // lock is held only for a moment (a log line, a queue slot).
        int lockTries;
        // Looks between two readings of the clock in a watch.
        int looksPerClockRead;
    };

    explicit constexpr CIdlePolicy(const SSettings& settings) : m_settings(settings) {}

    [[nodiscard]] constexpr std::chrono::microseconds RequestWindow() const { return m_settings.requestWindow; }
    [[nodiscard]] constexpr std::chrono::microseconds AnswerWindow() const { return m_settings.answerWindow; }
    [[nodiscard]] constexpr std::chrono::microseconds FinishWindow() const { return m_settings.finishWindow; }
    [[nodiscard]] constexpr std::chrono::microseconds WakeLead() const { return m_settings.wakeLead; }

    // When the threads that wait on the answer of a request sent at `sentAt`
    // begin to watch for it, given when its connection's answers are due
    // (CAnswerClock::Due): wakeLead before it is due; at the
    // send itself when that would leave less than wakeLead to park, since
    // so short a park costs about what it saves.
    [[nodiscard]] std::chrono::steady_clock::time_point WatchFrom(std::chrono::steady_clock::time_point sentAt,
                                                                  std::chrono::steady_clock::duration due) const
    {
        const std::chrono::steady_clock::duration park = due - m_settings.wakeLead;
        return park < m_settings.wakeLead ? sentAt : sentAt + park;
    }

    // Whether anything is watched on this machine (WatchingHelps).
    [[nodiscard]] bool Watches() const { return WatchingHelps(); }

    // Looks at ready() again and again, a pause between looks, until it
    // gives true (true) or the clock passes `until` (false). The clock is
    // read once every looksPerClockRead looks.
    template <typename Ready>
    bool WatchUntil(std::chrono::steady_clock::time_point until, Ready&& ready) const
    {
        for (;;) {
            for (int i = 0; i < m_settings.looksPerClockRead; ++i) {
                if (ready()) {
                    return true;
                }
                CpuRelax();
            }
            if (std::chrono::steady_clock::now() >= until) {
                return false;
            }
        }
    }

    // Takes a mutex without parking this thread while its holder is about
    // to let go: lockTries tries, then the ordinary blocking lock. An idle
    // lock is taken at the first try.
    template <typename Mutex>
    void Lock(Mutex& mutex) const
    {
        for (int i = 0; i < m_settings.lockTries; ++i) {
            if (mutex.try_lock()) {
                return;
            }
            CpuRelax();
        }
        mutex.lock();
    }

private:
    SSettings m_settings;
};

// The library's policy, chosen here and nowhere else.
inline constexpr CIdlePolicy kIdlePolicy{{
    .requestWindow = std::chrono::microseconds(100),
    .answerWindow = std::chrono::microseconds(250),
    .finishWindow = std::chrono::microseconds(400),
    .wakeLead = std::chrono::microseconds(40),
    .lockTries = 200,
    .looksPerClockRead = 32,
}};

// How soon a connection's gateway answers: the times of its last kKept
// answers, from the send of a request to its answer in the connection's
// queue. The thread that sends on the connection notes them; any thread may
// ask (a relaxed read: a value a moment old serves as well).
class CAnswerClock {
public:
    static constexpr size_t kKept = 16;

    void Note(std::chrono::steady_clock::duration took)
    {
        const uint32_t slot = m_next.fetch_add(1, std::memory_order_relaxed) % kKept;
        m_took[slot].store(std::max<int64_t>(took.count(), 0), std::memory_order_relaxed);
    }
    // How soon an answer is due: the time within which about a quarter of
    // the kept answers came (of 16, the fourth fastest; of up to 4, the
    // fastest), so that most answers find their threads watching while one
    // early answer does not keep them watching longer; zero before the first.
    [[nodiscard]] std::chrono::steady_clock::duration Due() const
    {
        std::array<int64_t, kKept> kept{};
        size_t n = 0;
        for (const auto& took : m_took) {
            const int64_t t = took.load(std::memory_order_relaxed);
            if (t >= 0) {
                kept[n++] = t;
            }
        }
        if (n == 0) {
            return std::chrono::steady_clock::duration::zero();
        }
        const auto quarter = kept.begin() + static_cast<std::ptrdiff_t>((n - 1) / 4);
        std::nth_element(kept.begin(), quarter, kept.begin() + static_cast<std::ptrdiff_t>(n));
        return std::chrono::steady_clock::duration(*quarter);
    }
    CAnswerClock()
    {
        for (auto& took : m_took) {
            took.store(-1, std::memory_order_relaxed);
        }
    }

private:
    std::array<std::atomic<int64_t>, kKept> m_took;  // -1: not yet an answer
    std::atomic<uint32_t> m_next{0};
};

}  // namespace ov
