// CSimGateway: a simulated trading gateway on 127.0.0.1 for the tests, the
// example and the benchmark. It speaks the gateway's side of the connection:
// it answers handshakes, takes request lines (the first one is the login),
// answers them as each test scripts, serves the rows of multi-record answers
// one record fetch at a time, pushes notices, answers heartbeats, and can
// misbehave on purpose (see SFault). It records everything it receives, so a
// test can wait for a request and look at its fields.
//
// A scenario reads as send, expect, disconnect:
//
//     ovsim::CSimGateway sim;
//     sim.Answer(6017, "Y|IF2406|3500.2|");
//     sim.Script(6145, ovsim::SReply::Rows({"order 1 fields", "order 2 fields"}));
//     ASSERT_TRUE(sim.Start());
//     ... the client connects to sim.Port(), logs in, queries ...
//     auto login = sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 6011; });
//     sim.Push("B|1||16005|QhSrvAll|...");   // leaves as 15005
//     sim.Cut(login->connection);
//
// Answers. An answer line is "A|<field 1>|<field 2>|" and the reply's text,
// fields 1 and 2 copied from the request (the client pairs answers with
// requests by them), in a data-answer frame whose sequence number is the
// request's unless the reply's fault says otherwise. A request line takes,
// in this order: the first queued one-time reply of its function, the
// function's standing reply or handler, or the default reply ("Y|0|"). A
// reply with rows keeps them pending on the connection; each record fetch
// (a request with function 0) then takes the next one and is answered with
// "A|<field 1>|<field 2>|" and the row; a fetch whose field 2 is empty gets
// fields 1 and 2 of the request that opened the rows. Any other request replaces what is
// pending. A fetch with nothing pending is answered "N|-1|no record pending".
//
// Login. The first request line of a connection with function 6011 or 5501
// is its login; field 6 is its user. The connection counts as logged in once
// an answer to that line that does not begin with "N" has been sent.
//
// Pushes. Push takes a line with the library's push code (16002..16016) in
// field 3 and sends it with the code 1,000 lower, as the gateway does, in a
// data-answer frame with sequence number 0. SendRaw sends a line unchanged
// (the kick-out notice "B|||15007|...", a line with an unknown code).
//
// Protocol 0: no frames; every piece read is one message and every answer
// goes out as plain text. Handshake, heartbeat and damage do not apply.
//
// Threads. Start, Stop and the destructor belong to the owner (the test's
// thread). Every other call may come from any thread at any time, including
// from a handler while connections run; the gateway serves all connections
// on one thread of its own, which also runs the handlers. A handler runs
// without the gateway's lock, so it may call the gateway (but not Start,
// Stop or a wait, which would stall every connection). The predicates of the
// waits run under the lock and must not call the gateway.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sim/sim_faults.h"
#include "sim/sim_socket.h"

namespace ovsim {

struct SInbound;

struct SSimSettings {
    // 0, 1000..1002 or 1256..1258; for connections accepted afterwards.
    int protocol = 1257;
    // The key of every handshake; all zero, as a client without a configured
    // key has it.
    std::array<uint8_t, 24> initKey{};
    // What the handshake answer carries, read at each handshake.
    uint8_t serverFlag = 0;
    char serverKind = 'A';
    // Up to 8 characters; an empty code leaves byte 7 zero, which a client
    // reads as "99999999".
    std::string serverCode = "00000001";
    // The session key of cipher kind 2 (protocols 1002 and 1258).
    // Every answer to a request line leaves this long after the request was
    // read (beyond any fault's delay), as from a gateway further away than
    // loopback; handshakes, heartbeats and pushes are not held.
    std::chrono::microseconds answerHold{0};
    std::array<uint8_t, 32> sessionKey{'s', 'i', 'm', '-', 's', 'e', 's', 's', 'i', 'o', 'n', '-', 'k', 'e', 'y', '-',
                                       '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
};

// The fields of a handshake request as the client sent them.
struct SHandshakeRequest {
    uint8_t cipherKind = 0;
    uint8_t compressed = 0;
    std::string identity1;
    std::string identity2;
    std::string module;
    uint32_t clientId1 = 0;
    uint32_t clientId2 = 0;
    std::string mac;
    std::string localIp;
    std::string user;
    std::string password;
};

enum class EEvent : uint8_t {
    Accepted,         // a connection came in
    Handshake,        // a handshake request (see `handshake`)
    Line,             // a request line
    Heartbeat,        // the client's heartbeat
    HeartbeatAnswer,  // the client's answer to a server heartbeat
    Closed,           // the connection ended; `text` says why
};

// One entry of what the gateway saw, in the order it happened.
struct SEvent {
    size_t index = 0;  // position in the log
    EEvent event = EEvent::Line;
    int connection = -1;              // numbered from 0 in the order of acceptance
    uint32_t sequence = 0;            // the frame's sequence number (0 under protocol 0)
    std::string text;                 // Line: the request line; Closed: the reason
    std::vector<std::string> fields;  // Line: `text` split at '|'
    int function = -1;                // Line: field 3 as a number (its leading digits, 0 without)
    SHandshakeRequest handshake;

    // Field i without surrounding blanks (the client sends an empty field
    // as one blank); empty beyond the end.
    [[nodiscard]] std::string_view Field(size_t i) const;
};

struct SReply {
    // What follows "A|<field 1>|<field 2>|", e.g. "Y|0|..." or "N|31|text".
    std::string text;
    // Records that the following fetches take, in order.
    std::vector<std::string> rows;
    SFault fault;

    // The header "Y|<N>|" and the N rows.
    static SReply Rows(std::vector<std::string> rows);
};

// Line in, reply out; nullopt sends nothing.
using Handler = std::function<std::optional<SReply>(const SEvent& line)>;

struct SConnectionInfo {
    int index = -1;
    bool open = false;
    bool loggedIn = false;
    std::string user;  // of the login line, once one arrived
};

class CSimGateway {
public:
    static constexpr int kAll = -1;
    static constexpr std::chrono::milliseconds kGenerousWait{10'000};

    explicit CSimGateway(SSimSettings settings = {});
    ~CSimGateway();
    CSimGateway(const CSimGateway&) = delete;
    CSimGateway& operator=(const CSimGateway&) = delete;

    // Listens on 127.0.0.1:port (0: any free port) and starts serving.
    // false when it cannot listen or already runs (LastError says why).
    bool Start(uint16_t port = 0);
    [[nodiscard]] uint16_t Port() const { return m_port; }
    // Closes every connection and ends the gateway's thread; idempotent.
    // The log, the scripts and the connection numbers carry on into a later
    // Start.
    void Stop();
    [[nodiscard]] std::string LastError() const;

    // false, keeping the settings, for an unknown protocol.
    bool SetSettings(const SSimSettings& settings);
    [[nodiscard]] SSimSettings Settings() const;

    // ---- scripting, by function number ---------------------------------
    // The standing answer of a function: the text after "A|f1|f2|".
    void Answer(int function, std::string text);
    void Script(int function, SReply reply);
    void Handle(int function, Handler handler);
    // Used once, before the standing script; several queue up in order.
    void ScriptOnce(int function, SReply reply);
    // The answer of functions without a script ("Y|0|" at first).
    void SetDefaultReply(SReply reply);
    // Forgets every script and one-time reply.
    void ClearScripts();

    // ---- handshakes and heartbeats --------------------------------------
    // What goes wrong with every handshake answer (nothing at first): for
    // example {.cut = true} refuses handshakes by closing the connection.
    void SetHandshakeFault(SFault fault);
    // For the next handshake only; several queue up in order.
    void HandshakeFaultOnce(SFault fault);
    // Whether client heartbeats are answered (they are at first).
    void SetAnswerHeartbeats(bool answer);
    // Sends a server heartbeat; false when the connection is not open or
    // not framed.
    bool SendHeartbeat(int connection);

    // ---- pushes -------------------------------------------------------------
    // To every logged-in connection (kAll) or to one open connection. The
    // number of connections it was queued for; 0 also when field 3 is not a
    // push code 16002..16016.
    int Push(std::string_view line, int connection = kAll, const SFault& fault = {});
    int SendRaw(std::string_view line, int connection = kAll, const SFault& fault = {});
    // The earliest open, logged-in connection of a user.
    [[nodiscard]] std::optional<int> FindConnection(std::string_view user) const;

    // ---- connection faults -------------------------------------------------
    // Closes a connection now; pending output is dropped.
    bool Cut(int connection);
    // The n-th handshake or data frame (under protocol 0: message) received
    // from now on, on any connection, is recorded and then its connection is
    // closed instead of answered; once. 0 disarms. Heartbeats do not count.
    void CutAtFrame(size_t n);
    // The n-th handshake answer, answer or push (under protocol 0: message)
    // sent from now on, on any connection, is not sent: its connection is
    // closed as it is about to leave, after the gateway acted on the request
    // it answers; once. 0 disarms. Heartbeats do not count. The Closed event
    // says "cut before sending: " and the start of the frame's text.
    void CutAtSentFrame(size_t n);
    // Frames counted by CutAtSentFrame since the gateway was made, so that a
    // test can measure a whole run before it cuts one.
    [[nodiscard]] size_t SentFrames() const;

    // ---- how long the gateway took ----------------------------------------
    // For each answer to a request line of `function`, in the order the
    // answers left: from the read that brought the request to the end of the
    // send that carried its answer (the hold included).
    [[nodiscard]] std::vector<std::chrono::nanoseconds> AnswerTimes(int function) const;

    // ---- what was received -------------------------------------------------
    [[nodiscard]] std::vector<SEvent> Events() const;
    [[nodiscard]] size_t EventCount() const;
    // The request lines only.
    [[nodiscard]] std::vector<SEvent> Lines() const;
    [[nodiscard]] std::vector<SConnectionInfo> Connections() const;
    // The first event at or after position `from` that matches, as soon as
    // it is there; nullopt when none came within the time.
    std::optional<SEvent> WaitFor(const std::function<bool(const SEvent&)>& match,
                                  std::chrono::milliseconds timeout = kGenerousWait, size_t from = 0) const;
    // As WaitFor, among request lines.
    std::optional<SEvent> WaitForLine(const std::function<bool(const SEvent&)>& match,
                                      std::chrono::milliseconds timeout = kGenerousWait, size_t from = 0) const;

private:
    struct SScript {
        std::deque<SReply> once;
        std::optional<SReply> standing;
        Handler handler;
    };
    using Lock = std::unique_lock<std::mutex>;

    // One open connection and what the gateway keeps for it.
    struct SSession;

    void Run();
    void AcceptAll();
    void ReadSession(SSession& session, Lock& lock);
    void FlushSession(SSession& session, std::chrono::steady_clock::time_point now);
    void CloseSession(SSession& session, const std::string& why);
    void HandleUnit(SSession& session, const SInbound& unit, Lock& lock);
    void HandleHandshake(SSession& session, const SInbound& unit);
    void HandleLine(SSession& session, const SEvent& line, Lock& lock);
    std::optional<SReply> ReplyTo(const SEvent& line, Lock& lock);
    bool CountFrameForCut();
    SEvent& Record(EEvent event, int connection);
    int SendLine(std::string_view text, int connection, const SFault& fault);
    SSession* Find(int connection) const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    SSimSettings m_settings;
    std::map<int, SScript> m_scripts;
    SReply m_defaultReply;
    SFault m_handshakeFault;
    std::deque<SFault> m_handshakeOnce;
    bool m_answerHeartbeats = true;
    size_t m_cutAtFrame = 0;      // frames still to come before the cut; 0 off
    size_t m_cutAtSentFrame = 0;  // sent frames still to come before the cut; 0 off
    size_t m_sentFrames = 0;
    std::vector<std::pair<int, std::chrono::nanoseconds>> m_answerTimes;  // function, time taken
    std::chrono::steady_clock::time_point m_readAt{};                     // when the units in hand were read
    std::string m_sentCutWhy;  // set when a sent frame was cut, until its close is recorded

    std::deque<SEvent> m_events;                        // never moved: a reference to one stays good
    std::vector<SConnectionInfo> m_infos;               // by connection index
    std::vector<std::unique_ptr<SSession>> m_sessions;  // the open ones
    std::vector<int> m_cutRequests;

    std::string m_lastError;
    uint16_t m_port = 0;
    bool m_stop = false;
    CSimSocket m_listener;
    CSimWaker m_waker;
    std::thread m_thread;
};

}  // namespace ovsim
