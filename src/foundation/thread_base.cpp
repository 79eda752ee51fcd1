/*
 * Runs a subclass's InitInstance, Run and ExitInstance on one std::thread, with atomic flags
 * carrying stop and finish between threads. RequestStop only raises a flag that Run has to poll;
 * Stop also joins. A subclass's thread must have ended before the subclass's own destructor
 * finishes, because by ~CThreadBase its overrides and members are gone.
 */
#include "foundation/thread_base.h"

#include <chrono>
#include <functional>
#include <system_error>

#include "foundation/api_log.h"
#include "foundation/text_util.h"
#include "platform/wait_word.h"

namespace ov {

CThreadBase::CThreadBase(const char* name)
{
    safe_strncpy(m_name, name, sizeof(m_name) - 1);
}

CThreadBase::~CThreadBase()
{
    Stop();
    // Stop skips the join once m_finished is set, but destroying a joinable std::thread calls
    // std::terminate, so the handle is still joined here, or detached when the thread destroys its
    // own object.
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();
        } else {
            m_thread.join();
        }
    }
}

bool CThreadBase::Start()
{
    if (m_started.load()) {
        return false;
    }
    try {
        m_thread = std::thread(&CThreadBase::ThreadProc, this);
    } catch (const std::system_error&) {
        return false;
    }
    m_started.store(true);
    return true;
}

void CThreadBase::RequestStop()
{
    m_stop.store(true, std::memory_order_release);
}

void CThreadBase::Stop()
{
    RequestStop();
    if (m_thread.joinable() && !m_finished.load()) {
        Join();
    }
}

bool CThreadBase::Join()
{
    if (!m_thread.joinable()) {
        return false;
    }
    if (m_thread.get_id() == std::this_thread::get_id()) {
        return true;
    }
    try {
        m_thread.join();
    } catch (const std::system_error&) {
        return true;
    }
    return false;
}

void CThreadBase::Sleep(unsigned ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void CThreadBase::ThreadProc(CThreadBase* self)
{
    self->m_threadId.store(static_cast<uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id())));
    // Its parks until an answer is due end when it is due (kIdlePolicy).
    ovplat::UsePreciseTimers();
    try {
        if (self->InitInstance()) {
            self->Run();
        }
        // Runs even when InitInstance returned false, but not after an exception from InitInstance
        // or Run.
        self->ExitInstance();
    } catch (...) {
        // An exception leaving a thread's function would end the whole
        // trading application: only this thread ends.
        try {
            self->LogUncaught();
        } catch (...) {  // NOLINT(bugprone-empty-catch): nothing is left to tell it to
        }
    }
    // Set on every path, exceptions included, as the last use of the object by this thread.
    self->m_finished.store(true);
}

void CThreadBase::LogUncaught() const
{
    g_ApiLog.Log(CAPILog::kLevelCall, "Uncaptured Exception in thread %s.", m_name);
}

}  // namespace ov
