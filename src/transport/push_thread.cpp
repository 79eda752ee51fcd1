/*
 * Feeds the push callback from the shared push queue on a thread of its own. Run blocks in Pop
 * until an item or the stop event arrives; StopThread sets both the flag, which ends the loop, and
 * the event, which cuts short whichever wait the loop is in.
 */
#include "transport/push_thread.h"

#include <chrono>
#include <string>

#include "foundation/gbk.h"
#include "transport/transport_log.h"

namespace ov::transport {

CPushThread::~CPushThread()
{
    StopThread();
}

void CPushThread::StopThread()
{
    RequestStop();
    m_stop.Set();
    if (!IsStarted()) {
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    while (!IsFinished() && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1000)) {
        Sleep(5);
    }
    if (!IsFinished()) {
        LogPrintf(0, "stop %s timeout", Name());
    }
    Join();
}

void CPushThread::LogUncaught() const
{
    LogPrintf(0, "Uncaptured Exception in thread %s.", Name());
}

void CPushThread::Run()
{
    LogPrintf(0, "%s", OV_GBK("PushThread开始"));
    std::string item(CCmdQueue::kMaxItem + 1, '\0');
    while (!StopRequested()) {
        // Without a queue there is no Pop to block in, so the stop event paces the loop.
        if (!m_context.pushQueue) {
            m_stop.Wait(1000);
            continue;
        }
        int length = 0;
        const int r = m_context.pushQueue->Pop(nullptr, item.data(), item.size(), &length, &m_stop, nullptr,
                                               CCmdQueue::kWaitForever);
        if (r != 0) {
            m_stop.Wait(10);
            continue;
        }
        if (length >= 8193) {
            LogPrintf(0, OV_GBK("Pop出一个大包Len=%d"), length);
            length = 8192;
        }
        // The shortest item passed on is one character, its zero and four index bytes.
        if (length < 6) {
            continue;
        }
        // The connection index closes the item, lowest byte first: 02 01 00 00 gives 2 + 256 =
        // 258. With the zero before it that makes the five bytes the callback's length leaves out.
        const auto* tail = reinterpret_cast<const unsigned char*>(item.data() + length - 4);
        const int connection = static_cast<int>(tail[0] | (tail[1] << 8) | (tail[2] << 16) | (tail[3] << 24));
        PushDataCallback callback = m_context.param.pOnReadPushData;
        if (m_context.param.nPushOn == 1 && callback != nullptr) {
            try {
                callback(connection, item.data(), length - 5);
            } catch (...) {
                LogPrintf(0, "pOnReadPushData except");
            }
        }
    }
    LogPrintf(0, "%s", OV_GBK("PushThread正常退出"));
}

}  // namespace ov::transport
