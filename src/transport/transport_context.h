// What every connection of the transport shares: the settings taken from the
// initialisation record, the push queue, the host identity and the stop event.
// The transport's initialisation builds it before any connection exists and
// its clean-up deletes it after the last one; in between it is read-only
// except for the queue and the event, which are thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/manual_event.h"
#include "transport/cmd_queue.h"
#include "transport/transport_types.h"

namespace ov::transport {

struct STransportContext {
    SOVIInitParam param{};
    uint32_t clientId1 = 0;
    uint32_t clientId2 = 0;
    std::string macText;  // 12 upper-case hexadecimal digits, or empty
    std::string localIp;  // dotted IPv4, or empty
    std::unique_ptr<CCmdQueue> pushQueue;
    // Set by the clean-up: ends every wait for room in the push queue.
    CManualEvent stopping;

    // The default time-out for -2, and -1 (no limit) for other negatives.
    [[nodiscard]] int TimeOut(int timeoutMs) const
    {
        if (timeoutMs == kDefaultTimeOut) {
            return static_cast<int>(param.nTimeOut);
        }
        return timeoutMs;
    }
};

}  // namespace ov::transport
