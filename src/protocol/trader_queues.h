// The seven message queues of the library, shared by every instance and
// owned by the registry for the life of the library. Any thread may push;
// each queue has one popping worker thread.
#pragma once

#include <array>
#include <memory>

#include "protocol/msg_field.h"
#include "protocol/ring_queue.h"

namespace ov {

using CMsgQueue = CEventRingQueue<SOVFMsgField>;

// Push waits of the library: requests and most producers wait 3 s for room,
// local error answers and the login handler's answers 100 ms; every pop
// waits 100 ms so that a worker sees a stop request promptly.
inline constexpr int kPushWaitMs = 3000;
inline constexpr int kShortPushWaitMs = 100;
inline constexpr int kPopWaitMs = 100;

class CTraderQueues {
public:
    CTraderQueues()
    {
        for (auto& q : m_queues) {
            q = std::make_unique<CMsgQueue>(0);
        }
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

private:
    std::array<std::unique_ptr<CMsgQueue>, TQ_COUNT> m_queues;
};

}  // namespace ov
