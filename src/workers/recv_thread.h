// CTraderRecvThread: the receive thread. It polls the transport for push
// data (100 ms per poll), finds the instance whose trade connection the
// data came on, and queues each line of the data as one record on the
// return queue: push code from field 3, source "received from the gateway"
// (2002), last flag 1, the line cut to what a record holds. Push items that
// are already waiting behind the first (up to kBatch) are taken with it, so
// that their log lines go to the file in one write; each is logged before
// any of them is queued.
//
// With numbered flows (the instance's Pa5457 is 1) a line whose field 1
// reads as 0 is not part of any flow and is dropped, except the
// conditional-order notices (16003) and the connection loss (16007), which
// are never numbered.
//
// This thread is the only reader of push data. Owned by the registry, which
// starts it once and stops it at unload; Deliver runs on this thread (or on
// a test's).
#pragma once

#include <cstddef>

#include "foundation/thread_base.h"
#include "workers/instance_host.h"

namespace ov {

class CTraderRecvThread final : public CThreadBase {
public:
    static constexpr size_t kBufferSize = 8192;
    static constexpr size_t kBatch = 16;
    static constexpr int kPollMs = 100;

    explicit CTraderRecvThread(IInstanceRegistry& registry);

    // Queues the NUL-separated lines within the first `length` bytes of
    // `data`, received on `connection` (an empty line ends them). Nothing
    // for a connection that is no instance's trade connection. Returns the
    // number of records queued.
    int Deliver(int connection, const char* data, size_t length);

protected:
    void Run() override;

private:
    IInstanceRegistry& m_registry;
    char m_buffers[kBatch][kBufferSize] = {};
};

}  // namespace ov
