// CPushThread: hands every push item to the push callback of the
// initialisation record, for applications of the transport that want push
// data delivered rather than polled. Made and started by OVI_Start_B2C or
// OVI_Start_PushThread_B2C; the library itself polls instead and never
// starts it. While it runs it is the push queue's only consumer.
#pragma once

#include "foundation/manual_event.h"
#include "foundation/thread_base.h"
#include "transport/transport_context.h"

namespace ov::transport {

class CPushThread : public CThreadBase {
public:
    explicit CPushThread(STransportContext& context) : CThreadBase("PushThread"), m_context(context) {}
    ~CPushThread() override;

    // Sets the stop flag and event, waits up to 1,000 ms (logged when the
    // thread has not ended by then), then for the end.
    void StopThread();

protected:
    void Run() override;
    void LogUncaught() const override;

private:
    STransportContext& m_context;
    CManualEvent m_stop;
};

}  // namespace ov::transport
