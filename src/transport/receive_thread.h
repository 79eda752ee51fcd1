// CReceiveThread: the reader of one started connection.
//
// It waits idle until the connection is logged in and commanded to receive;
// then it owns the reading side of the socket: it cuts the byte stream into
// frames, answers the gateway's heartbeats, puts answer lines into the
// connection's answer queue and push lines into the shared push queue, sends
// its own heartbeats when the line is silent, notices a dropped connection
// and reconnects once a second until it succeeds or is told otherwise.
//
// Commands (and loop states): 0 idle, 1 receive, 2 exit, 3 reconnect.
// Notify(command) hands one over and waits until the thread has taken it, so
// the new state is in force when Notify returns. A command also ends a wait
// of the thread for room in a full queue.
//
// An exception that leaves the loop ends the thread: it is logged as
// "Uncaptured Exception in thread ReceiveThread.", the socket is closed, a
// logged-in connection is reported lost (5 -> 6) and then left started (2)
// without a reader, and every Notify waiting returns. The connection's next
// Open or TestServer replaces the thread.
//
// Made and owned by its connection (StartConnect), deleted by StopConnect.
#pragma once

#include <condition_variable>
#include <mutex>

#include "foundation/manual_event.h"
#include "foundation/thread_base.h"
#include "platform/socket.h"
#include "transport/frame_assembler.h"

namespace ov::transport {

class CSpxSocket;

class CReceiveThread : public CThreadBase {
public:
    enum ECommand : int { Idle = 0, Receive = 1, Exit = 2, Reconnect = 3 };

    explicit CReceiveThread(CSpxSocket* connection);
    ~CReceiveThread() override;

    // false when the thread has ended and cannot take a command. With
    // cancelSocket, every wait on the connection's socket ends as well (a
    // connect or a read under way); the thread then takes the command rather
    // than treating the cancel as a drop.
    bool Notify(int command, bool cancelSocket = false);
    // Whether Run has ended (commanded to exit, or on an exception).
    [[nodiscard]] bool Ended();

protected:
    void Run() override;
    void LogUncaught() const override;

private:
    int DoIdle();
    int DoReceive();
    int DoReconnect();
    // Takes a pending command, if any: true with *command set.
    bool TakeCommand(int* command);
    void Acknowledge();
    bool ArmSocket();
    int Drop();
    int ReadSocket();
    int Dispatch(const char* message, size_t length);
    int HeartbeatTick();
    void ResetHeartbeat();

    CSpxSocket* m_conn;
    ovplat::CPollEvent m_commandEvent;
    CManualEvent m_commandArrived;
    std::mutex m_notifyLock;  // one Notify at a time
    std::mutex m_mutex;       // guards the command and the acknowledgement
    std::condition_variable m_acked;
    int m_command = Idle;
    bool m_pending = false;
    bool m_ackGiven = false;
    // Set when Run has ended, before the thread's own finished flag: a
    // command given after it is not waited for, since no one will take it.
    bool m_ended = false;
    CFrameAssembler m_assembler;
    char m_message[8193] = {};
};

}  // namespace ov::transport
