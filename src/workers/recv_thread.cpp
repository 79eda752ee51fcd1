#include "workers/recv_thread.h"

#include "transport/transport_errors.h"

#include <atomic>
#include <cstring>
#include <string>
#include <string_view>

#include "protocol/row_reader.h"
#include "transport/bridge.h"

namespace ov {

CTraderRecvThread::CTraderRecvThread(IInstanceRegistry& registry)
    : CThreadBase("CTraderRecvThread"), m_registry(registry)
{}

void CTraderRecvThread::Run()
{
    while (!StopRequested()) {
        if (m_registry.Queues().Get(TQ_RTN) == nullptr) {
            return;
        }
        transport::SPushItem items[kBatch];
        for (size_t i = 0; i < kBatch; ++i) {
            items[i].data = m_buffers[i];
        }
        size_t count = 0;
        // Nothing within the poll time (or an error, which the bridge logs):
        // poll again.
        const int r = transport::TransportReceivePushItems(items, kBatch, kBufferSize, &count, nullptr, kPollMs);
        if (r != 0) {
            // Without a transport (no instance exists) the call fails at once:
            // wait out the poll time rather than spin.
            if (r != transport::Err::TimedOut) {
                Sleep(kPollMs);
            }
            continue;
        }
        for (size_t i = 0; i < count; ++i) {
            Deliver(items[i].connection, items[i].data, items[i].length > 0 ? static_cast<size_t>(items[i].length) : 0);
        }
    }
}

int CTraderRecvThread::Deliver(int connection, const char* data, size_t length)
{
    // A query connection (256..511) finds no instance: its pushes are dropped.
    const InstanceRef instance = m_registry.FindByConnIndex(connection);
    if (!instance || data == nullptr) {
        return 0;
    }
    SApiInstanceInfo& info = instance->Info();
    const bool numbered = std::atomic_ref<int32_t>(info.Pa5457).load() == 1;

    SOVFMsgField msg{};
    msg.InstanceNo = info.InstanceNo;
    int queued = 0;
    size_t pos = 0;
    while (pos < length) {
        const std::string_view line(data + pos, strnlen(data + pos, length - pos));
        if (line.empty()) {
            break;
        }
        pos += line.size() + 1;

        const int code = ToInt(FieldOf(line, 3));
        if (numbered && ToInt(FieldOf(line, 1)) == 0 && code != Push::CondOrderNotice && code != Push::Disconnected) {
            continue;  // outside every numbered flow
        }
        msg.FuncNo = code;
        std::memset(msg.Text, 0, sizeof msg.Text);
        SetText(msg.Text, line);
        msg.IsLast = 1;
        msg.RequestID = Source::Gateway;
        // A full queue holds this thread up (and the transport behind it)
        // until the return thread makes room: no line is lost.
        if (!m_registry.Queues().Deliver(TQ_RTN, msg, instance->Callbacks().released)) {
            break;  // released, or the library stops
        }
        ++queued;
    }
    return queued;
}

}  // namespace ov
