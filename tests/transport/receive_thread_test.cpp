// The receive thread's commands at its end: a command given once the thread
// has left its loop, but before it counts as finished, is refused at once
// rather than waited for. (An Open on a query connection gave its command in
// that moment while the instance was being released, and the release waited
// for the Open for ever.)
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "transport/receive_thread.h"
#include "transport/spx_socket.h"
#include "transport/transport_context.h"

namespace ov::transport {
namespace {

using namespace std::chrono_literals;

// A receive thread that stops between the end of its loop and its finished
// flag until the test lets it go.
class CHeldReceiveThread final : public CReceiveThread {
public:
    using CReceiveThread::CReceiveThread;
    ~CHeldReceiveThread() override { Release(); }

    std::promise<void> m_loopEnded;
    void Release()
    {
        if (!m_released.exchange(true)) {
            m_release.set_value();
        }
    }

protected:
    void ExitInstance() override
    {
        m_loopEnded.set_value();
        m_release.get_future().wait();
    }

private:
    std::promise<void> m_release;
    std::atomic<bool> m_released{false};
};

TEST(ReceiveThread, ACommandAfterTheLoopHasEndedIsRefusedAtOnce)
{
    STransportContext context;
    CSpxSocket socket(0, context);
    // Left behind, never deleted, should the command hang: its waiter still
    // reads it.
    auto* thread = new CHeldReceiveThread(&socket);
    std::future<void> loopEnded = thread->m_loopEnded.get_future();
    ASSERT_TRUE(thread->Start());
    EXPECT_TRUE(thread->Notify(CReceiveThread::Exit));
    ASSERT_EQ(loopEnded.wait_for(10s), std::future_status::ready);

    auto late = std::make_shared<std::atomic<int>>(-1);
    std::thread([thread, late] { late->store(thread->Notify(CReceiveThread::Receive) ? 1 : 0); }).detach();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (late->load() < 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    thread->Release();
    ASSERT_EQ(late->load(), 0) << "the command is refused, not waited for";
    delete thread;
}

}  // namespace
}  // namespace ov::transport
