// CSpxSocket: one gateway connection of the transport, numbered 0..511.
//
// It owns the TCP socket (directly or through a proxy), the connection's
// state (1 idle .. 6 reconnecting, ConnState), its servers and login
// command, the frame codec with its keys, the answer queue and the receive
// thread. Open connects to one of up to three servers, shakes hands and logs
// in; SendToServer sends a request and waits for the answer that matches it;
// the receive thread (receive_thread.h) reads everything once the connection
// is logged in, and reconnects after a drop. Every state change is reported
// to the state callback of the initialisation record.
//
// Threads: one requesting thread per connection at a time (the library sends
// on a connection from one worker thread). Close and StopConnect may come
// from any thread and end every wait of the connection, including a connect
// or a proxy exchange under way. The state callback runs under the state
// lock and must not call back into the connection.
//
// Owned by the transport's connection table, from initialisation to
// clean-up.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/idle_policy.h"
#include "foundation/manual_event.h"
#include "transport/cmd_queue.h"
#include "transport/frame_codec.h"
#include "transport/tcp_socket.h"
#include "transport/transport_context.h"
#include "transport/transport_types.h"

namespace ov::transport {

class CReceiveThread;

class CSpxSocket {
public:
    CSpxSocket(int index, STransportContext& context);
    ~CSpxSocket();
    CSpxSocket(const CSpxSocket&) = delete;
    CSpxSocket& operator=(const CSpxSocket&) = delete;

    int StartConnect();
    int StopConnect();
    // Connects, shakes hands and logs in with loginCmd; the login answer goes
    // into answer (answerSize bytes, cut to fit).
    // initKey: the initial key of this Open's handshakes (24 bytes); NULL
    // takes the one set with SetInitKey as the Open begins.
    int Open(const SOVIServerParam* servers, uint32_t protocolWord, const uint8_t* caKey, int caKeySize,
             const char* loginCmd, char* answer, size_t answerSize, const CManualEvent* exit1,
             const CManualEvent* exit2, int timeoutMs, const uint8_t* initKey = nullptr);
    // Ends the session: from here on nothing that the Open before it began
    // (frame, connect, reconnection) goes to the network.
    int Close();
    int TestServer(const SOVIServerParam* servers, int timeoutMs, const CManualEvent* exit1 = nullptr);
    // The synchronous exchange: function -1 loops the request back as a push
    // item; 0 fetches the next record of the answer under way.
    int SendToServer(int function, const char* request, char* answer, size_t answerSize, const CManualEvent* exitEvent,
                     int timeoutMs);
    // Sends one request without waiting: bytes sent, 0 for an empty text, or
    // below 0.
    int SendData(const char* text);

    [[nodiscard]] int State() const { return m_nState.load(); }
    [[nodiscard]] int Index() const { return m_nIndex; }
    void SetFieldPrefix(const char* prefix);
    void SetInitKey(const uint8_t key[24]);
    void SetReloginToken(const char* token);
    [[nodiscard]] uint8_t ServerFlag() const { return State() == ConnState::LoggedIn ? m_cServerFlag : 0; }
    // How soon after its request an answer of this connection is due
    // (CAnswerClock::Due; zero before the first).
    [[nodiscard]] std::chrono::steady_clock::duration AnswerDueIn() const { return m_answerClock.Due(); }

private:
    bool EnsureReceiveThread();
    // Notify of the receive thread; false when there is none.
    bool NotifyReceiveThread(int command, bool cancelSocket);
    friend class CReceiveThread;

    void SetState(int newState, bool force = false);
    bool PrepareOpen(const SOVIServerParam* servers, uint32_t protocolWord, const uint8_t* caKey, int caKeySize,
                     const char* loginCmd);
    bool CheckServerParam(const SOVIServerParam* servers);
    int ConnectServer(uint32_t server, uint32_t timeoutMs);
    int ConnectAny(uint32_t session, const CManualEvent* exit1, const CManualEvent* exit2, uint32_t timeoutMs,
                   std::array<bool, 3>& tried);
    // Whether no Close has come since the session numbered `session` began.
    [[nodiscard]] bool SessionLive(uint32_t session) const { return m_closes.load() == session; }
    // Asked with the send lock held, right before a frame of the session
    // leaves: a Close or a set exit event since stops it.
    [[nodiscard]] bool MaySend(uint32_t session, const CManualEvent* exit1, const CManualEvent* exit2) const;
    bool Handshake(int timeoutMs, uint32_t session, const CManualEvent* exit1, const CManualEvent* exit2);
    bool Login(const char* loginCmd, char* answer, size_t answerSize, int timeoutMs, uint32_t session,
               const CManualEvent* exit1, const CManualEvent* exit2);
    bool ReceiveFrame(int timeoutMs, SOVIFrameHead& head, std::vector<uint8_t>& body);
    bool SendFrame(const SPackedFrame& frame);
    // Rewrites field 5 by the field prefix and records fields 1 and 2.
    std::string MarkRequest(const char* request);
    bool IsMatchAnswer(const char* answer) const;
    bool Reconnect();
    void CloseSocket();
    int ExchangeLoopback(const char* request, char* answer, size_t answerSize, const CManualEvent* exitEvent,
                         int timeoutMs);

    const int m_nIndex;
    STransportContext& m_context;
    std::atomic<int> m_nState{ConnState::Idle};
    CManualEvent m_hNotLoggedIn{true};
    // Heartbeat counters, kept by the receive thread.
    int m_nHeartMissed = 0;
    int m_nHeartIdle = 0;
    int m_nHeartPending = 0;
    std::unique_ptr<CCmdQueue> m_pAnswerQueue;
    bool m_bNotify = true;
    std::recursive_mutex m_stateLock;
    std::mutex m_sendLock;
    std::mutex m_openLock;  // one Open, TestServer or Reconnect at a time
    // Close calls so far. A session (what one Open began: its connects,
    // frames and later reconnections) is numbered by the count when it
    // began and lasts until the next Close; its key is the initial key
    // that its Open was given. Close moves the count and clears the key
    // under m_settingsLock, and every frame of the session is sent only
    // after the count was found unmoved under the send lock: a frame never
    // goes out after a Close, nor a handshake under another key than its
    // Open's, whatever the threads' order.
    std::atomic<uint32_t> m_closes{0};
    std::atomic<uint32_t> m_session{0};
    // Set while StopConnect ends an Open on another thread: the Open gives
    // up at its next step.
    std::atomic<bool> m_stopping{false};

    SOVIServerParam m_ServerParam{};
    std::string m_loginCmd;
    std::string m_user;
    std::string m_password;
    int m_nProtocol = 0;
    std::vector<uint8_t> m_CAKey;
    uint32_t m_nOptions = 0;

    CFrameCodec m_codec;
    char m_cServerKind = 0;
    char m_szServerCode[9] = {};
    uint8_t m_cServerFlag = 0;

    // Made by StartConnect and dropped by StopConnect; every use from
    // another thread holds m_threadLock.
    std::unique_ptr<CReceiveThread> m_pReceiveThread;
    std::mutex m_threadLock;
    std::string m_LastReq[2];
    std::string m_ZeroReq[2];
    // How soon this connection's gateway answers (kIdlePolicy): a thread that
    // waits on an answer parks until it is due and watches from there.
    CAnswerClock m_answerClock;
    std::string m_fieldPrefix;
    std::array<uint8_t, 24> m_InitKey{};
    std::array<uint8_t, 24> m_sessionKey{};
    std::string m_reloginToken;
    std::mutex m_settingsLock;  // guards prefix, keys and token against their setters, and the session's start

    CSSocket m_socket;
};

}  // namespace ov::transport
