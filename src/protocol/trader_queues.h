// The seven message queues of the library, shared by every instance and
// owned by the registry for the life of the library. Any thread may push;
// each queue has one popping worker thread.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>

#include "protocol/msg_field.h"
#include "protocol/ring_queue.h"

namespace ov {

using CMsgQueue = CEventRingQueue<SOVFMsgField>;

// Push waits: a request on an application's thread waits 3 s for room and
// then gives up (the request returns 1), a local error answer 100 ms.
// Between the library's own threads nothing is given up: Deliver waits, a
// slice at a time, for as long as the message's instance lives. Every pop
// waits 100 ms so that a worker sees a stop request promptly.
inline constexpr int kPushWaitMs = 3000;
inline constexpr int kShortPushWaitMs = 100;
inline constexpr int kPopWaitMs = 100;
inline constexpr int kDeliverSliceMs = 100;
inline constexpr int kBatchWake = 32;

class CTraderQueues {
public:
    CTraderQueues()
    {
        for (auto& q : m_queues) {
            q = std::make_unique<CMsgQueue>(0);
        }
        // The returns come as a stream from the library's own threads (a
        // burst of pushes fills the queue when callbacks are slower).
        m_queues[TQ_RTN]->WakeProducersAtHalfRoom();
    }

    // NULL for a value outside TQ_CONN_REQ..TQ_FLOW.
    [[nodiscard]] CMsgQueue* Get(int queue) const
    {
        return queue >= 0 && queue < TQ_COUNT ? m_queues[static_cast<size_t>(queue)].get() : nullptr;
    }

    // true when the message was queued within the wait.
    bool Push(int queue, const SOVFMsgField& msg, int waitMs = kPushWaitMs) const
    {
        CMsgQueue* q = Get(queue);
        return q != nullptr && q->Push(&msg, waitMs);
    }

    // For a producer that is one of the library's own threads: waits for
    // room until the message is queued (true), `giveUp` turns true (its
    // instance was released) or the library stops (false). The queue stays
    // bounded; its consumer never waits for this producer, so the wait ends.
    bool Deliver(int queue, const SOVFMsgField& msg, const std::atomic<bool>& giveUp) const
    {
        return DeliverUntil(queue, msg, [&giveUp] { return giveUp.load(); });
    }

    // Deliver for a producer that hands over a stream: a consumer parked on
    // the empty queue is woken once kBatchWake messages wait, or when the
    // producer, out of work, calls WakeConsumer; it also looks by itself at
    // the end of each 100 ms pop.
    bool DeliverBatched(int queue, const SOVFMsgField& msg, const std::atomic<bool>& giveUp) const
    {
        return DeliverUntil(
            queue, msg, [&giveUp] { return giveUp.load(); }, kBatchWake);
    }

    void WakeConsumer(int queue) const
    {
        if (CMsgQueue* q = Get(queue)) {
            q->WakeConsumer();
        }
    }

    // Tells the consumer of `queue` that a message is on its way, so that it
    // watches for it for at most `window` instead of parking.
    void ExpectSoon(int queue, std::chrono::microseconds window) const
    {
        if (CMsgQueue* q = Get(queue)) {
            q->ExpectSoon(window);
        }
    }
    // Tells the consumer of `queue` that a message is due at `from`, so that
    // it parks until then and watches for it for at most `window` after.
    void Expect(int queue, std::chrono::steady_clock::time_point from, std::chrono::microseconds window) const
    {
        if (CMsgQueue* q = Get(queue)) {
            q->Expect(from, window);
        }
    }

    // As Deliver, giving up once giveUp() is true; it is asked between waits.
    template <typename GiveUp>
    bool DeliverUntil(int queue, const SOVFMsgField& msg, GiveUp&& giveUp, int wakeAt = 1) const
    {
        CMsgQueue* q = Get(queue);
        if (q == nullptr) {
            return false;
        }
        while (!q->Push(&msg, kDeliverSliceMs, wakeAt)) {
            if (giveUp() || m_stopping.load()) {
                return false;
            }
        }
        return true;
    }

    // For the two producers that must not wait for `queue`: its own consumer
    // (which would wait for itself) and a thread that the consumer may be
    // waiting for. The message is queued now or, while the queue is full,
    // set aside; the consumer takes the set-aside messages back, in their
    // order, before its next pop (TakeBackSetAside). A producer whose earlier
    // message waits there is set aside behind it, so its order holds.
    void PushOrSetAside(int queue, const SOVFMsgField& msg)
    {
        CMsgQueue* q = Get(queue);
        if (q == nullptr) {
            return;
        }
        SSetAside& aside = m_setAside[static_cast<size_t>(queue)];
        std::lock_guard<std::mutex> lock(aside.lock);
        if (aside.messages.empty() && q->Push(&msg, 0)) {
            return;
        }
        aside.messages.push_back(msg);
        aside.count.store(aside.messages.size());
    }

    // Run by the consumer of `queue`: moves set-aside messages into the
    // queue while it has room.
    void TakeBackSetAside(int queue)
    {
        CMsgQueue* q = Get(queue);
        if (q == nullptr) {
            return;
        }
        SSetAside& aside = m_setAside[static_cast<size_t>(queue)];
        if (aside.count.load() == 0) {
            return;
        }
        std::lock_guard<std::mutex> lock(aside.lock);
        while (!aside.messages.empty() && q->Push(&aside.messages.front(), 0)) {
            aside.messages.pop_front();
        }
        aside.count.store(aside.messages.size());
    }

    [[nodiscard]] size_t SetAsideCount(int queue) const
    {
        return queue >= 0 && queue < TQ_COUNT ? m_setAside[static_cast<size_t>(queue)].count.load() : 0;
    }

    // The library stops: a producer waiting in Deliver gives up.
    void Stop() { m_stopping.store(true); }

private:
    struct SSetAside {
        std::mutex lock;
        std::deque<SOVFMsgField> messages;
        std::atomic<size_t> count{0};
    };

    std::array<std::unique_ptr<CMsgQueue>, TQ_COUNT> m_queues;
    std::array<SSetAside, TQ_COUNT> m_setAside;
    std::atomic<bool> m_stopping{false};
};

}  // namespace ov
