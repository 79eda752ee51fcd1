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
//   answer   a thread that has sent a request     the connection's last answer came  250 µs a wait
//            and waits for its answer (the trade  within 250 µs of its request (so
//            and query threads, the login's       also on the first)
//            fetches), on the connection's
//            answer queue
//   finish   the trade-answer thread and the      the trade thread is about to send  400 µs each
//            return thread, each on its own       a request on a connection that
//            queue                                answers quickly (as above)
//   lock     any thread, on a CSectionLock or     always, before it blocks on one    200 tries
//            CMUTEX (a queue slot, a log line,    that another thread holds
//            the data manager's sections)
//
// Each watch ends as soon as what it watches for is there (a queued message,
// a count taken, the lock), so it usually lasts a few dozen microseconds;
// only a watch whose message does not come runs its full window, and the
// thread then parks as it would have. A thread that is told of work while
// it is parked is woken to watch, so that its wake-up overlaps the work
// instead of following it. A watch changes only how a wait passes its time,
// never what the wait returns.
//
// The cost is CPU while orders flow: each watch keeps one core busy for its
// length, about a quarter of a core in all at 1,000 orders a second. While no
// request is out nothing watches, so an idle library costs nothing here (its
// threads park, waking ten times a second to look for a stop). On a machine
// with a single core nothing is watched, since watching would only keep the
// awaited thread from running; the lock's tries still run there.
//
// Everything else parks: the pops of the message queues (100 ms at a time),
// the transport's queue waits and the receive thread's ticks.
#pragma once

#include <chrono>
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

    // Whether an answer that took `took` from its request counts as quick,
    // so that the next one on its connection is watched for.
    [[nodiscard]] constexpr bool IsQuickAnswer(std::chrono::steady_clock::duration took) const
    {
        return took <= m_settings.answerWindow;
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
    .lockTries = 200,
    .looksPerClockRead = 32,
}};

}  // namespace ov
