// CThreadBase: the base of every worker thread of the library.
//
// A subclass implements Run() as a loop that tests StopRequested() at the top
// of each pass and waits at most a short time per pass, so that Stop() ends it
// promptly. An exception that leaves InitInstance, Run or ExitInstance ends
// the thread, not the process: it is logged as "Uncaptured Exception in
// thread <name>." and the thread is finished as if Run had returned. The owner creates the object, calls Start() once and Stop() (or
// destroys it) from another thread; the flags are atomics, so any thread may
// read them.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace ov {

class CThreadBase {
public:
    explicit CThreadBase(const char* name);
    virtual ~CThreadBase();
    CThreadBase(const CThreadBase&) = delete;
    CThreadBase& operator=(const CThreadBase&) = delete;

    // Starts the thread once; false when it was started before or could not
    // be created.
    bool Start();
    // Asks the loop to end, without waiting.
    void RequestStop();
    // Asks the loop to end and waits for the thread when it is still running.
    void Stop();
    // Waits without limit for the thread; false once it has ended, true when
    // the wait cannot be made (for example from the thread itself).
    bool Join();

    [[nodiscard]] bool IsStarted() const { return m_started.load(); }
    [[nodiscard]] bool IsFinished() const { return m_finished.load(); }
    [[nodiscard]] bool StopRequested() const { return m_stop.load(std::memory_order_acquire); }
    // A number for the thread, set once it runs (0 before): the hash of its
    // std::thread::id cut to 32 bits, not the operating system's thread
    // number, and two threads may in rare cases share it.
    [[nodiscard]] uint32_t GetThreadId() const { return m_threadId.load(); }
    [[nodiscard]] const char* Name() const { return m_name; }

    static void Sleep(unsigned ms);

protected:
    virtual bool InitInstance() { return true; }
    virtual void Run() = 0;
    virtual void ExitInstance() {}
    // Writes the line of an exception that ended the thread; the base
    // writes it to the API log. Whatever this throws is swallowed.
    virtual void LogUncaught() const;

private:
    static void ThreadProc(CThreadBase* self);

    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::atomic<uint32_t> m_threadId{0};
    std::atomic<bool> m_started{false};
    char m_name[32] = {};
    std::atomic<bool> m_finished{false};
};

}  // namespace ov
