// CSimConnection: the gateway side of one accepted connection. It cuts the
// received bytes into frames (or, under protocol 0, takes each piece read as
// one message), decodes them with the connection's own codec, and sends what
// the gateway queues for it: frames packed when their turn comes, each at or
// after its due time, optionally in pieces with gaps, damaged, or followed by
// a close.
//
// Frames are packed at the moment they start to leave, never earlier, so the
// rolling key of cipher kind 1 advances in the order the client receives the
// frames even when a delayed frame is overtaken by a later one. A frame that
// has started to leave finishes before the next one starts, so pieces of two
// frames never interleave.
//
// Threads: used only by the gateway's loop thread, under the gateway's lock.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/sim_faults.h"
#include "sim/sim_socket.h"
#include "transport/frame_codec.h"

namespace ovsim {

using Clock = std::chrono::steady_clock;

// One unit received: a frame, or under protocol 0 one piece of text.
struct SInbound {
    uint8_t frameType = 0;  // under protocol 0 always ov::transport::FrameType::Data
    ov::transport::SOVIFrameHead head;
    std::string text;
};

// Something to send.
struct SOutbound {
    enum class EKind : uint8_t {
        // `text` packed as a frame of `frameType` with `sequence` (under
        // protocol 0: `text` as it is).
        Frame,
        // `text` holds finished bytes (a header-only frame).
        Bytes,
        // The connection is closed when this item's turn comes.
        Close,
    };
    EKind kind = EKind::Frame;
    uint8_t frameType = ov::transport::FrameType::DataAnswer;
    uint32_t sequence = 0;
    std::string text;
    Clock::time_point due{};
    EDamage damage = EDamage::None;
    size_t pieceBytes = 0;
    std::chrono::milliseconds pieceGap{0};
    // Sending it completes the login: pushes to all logged-in connections
    // include this one from then on.
    bool completesLogin = false;
    // An answer to a request line: when that request was read, and its
    // function (the sent observer is told of both).
    std::optional<Clock::time_point> requestReadAt;
    int requestFunction = -1;
};

class CSimConnection {
public:
    enum class EStatus : uint8_t { Open, Closed, Failed };

    CSimConnection(int index, CSimSocket socket, int protocol, const std::array<uint8_t, 24>& initKey);
    CSimConnection(const CSimConnection&) = delete;
    CSimConnection& operator=(const CSimConnection&) = delete;

    [[nodiscard]] int Index() const { return m_index; }
    [[nodiscard]] int Fd() const { return m_socket.Fd(); }
    [[nodiscard]] bool Framed() const { return m_codec.Framed(); }
    [[nodiscard]] bool LoggedIn() const { return m_loggedIn; }

    // Reads what the socket holds (until a read comes back short: the poll
    // reports what arrives later) and appends each complete unit to `out`. Closed: the peer ended the stream; Failed: a read error or a
    // frame that fails the checks, with the reason in `why`. Units decoded
    // before the end are still appended.
    EStatus Read(std::vector<SInbound>& out, std::string& why);

    // Closes the socket and forgets everything still to send.
    void Close();

    void Queue(SOutbound item);
    // A header-only heartbeat frame of the server's own numbering.
    void QueueServerHeartbeat(Clock::time_point due);

    // Asked with each frame (not header-only bytes such as heartbeats) as it
    // is about to leave; true drops that frame and everything after it, and
    // the connection ends (Flush says Closed).
    void SetSendCut(std::function<bool(const SOutbound&)> cut) { m_sendCut = std::move(cut); }
    // Told, once the last byte of an answer to a request line has been
    // handed to the socket, of the request's function and when it was read.
    using AnswerSent = std::function<void(int function, Clock::time_point readAt)>;
    void SetAnswerSent(AnswerSent sent) { m_answerSent = std::move(sent); }

    // Sends what is due at `now`. Closed: a Close item came; Failed: the
    // send failed (`why`).
    EStatus Flush(Clock::time_point now, std::string& why);
    // Waits on the socket for room to write.
    [[nodiscard]] bool WantsWrite() const { return m_writeBlocked; }
    // When Flush has something to do next, when that is not a wait for room.
    [[nodiscard]] std::optional<Clock::time_point> NextDue() const;

private:
    struct SActive {
        std::vector<uint8_t> bytes;
        size_t offset = 0;
        size_t pieceBytes = 0;
        std::chrono::milliseconds pieceGap{0};
        size_t pieceLeft = 0;
        Clock::time_point nextPiece{};
        bool completesLogin = false;
        // The answers among these bytes: their requests' functions and read times.
        std::vector<std::pair<int, Clock::time_point>> answers;
        // What comes once these bytes are out: the connection closes (a
        // send cut fell on a frame joined to them) or fails with this text.
        bool closeAfter = false;
        std::string failAfter;
    };

    bool TakeFrames(std::vector<SInbound>& out, std::string& why);
    bool StartNext(Clock::time_point now, std::string& why, bool& close);
    void JoinDueFrames(Clock::time_point now, SActive& active);
    bool Encode(const SOutbound& item, std::vector<uint8_t>& bytes, std::string& why);

    int m_index;
    CSimSocket m_socket;
    ov::transport::CFrameCodec m_codec;
    std::vector<uint8_t> m_in;
    size_t m_inUsed = 0;
    // By due time; items due at the same time stay in queuing order.
    std::multimap<Clock::time_point, SOutbound> m_queued;
    std::optional<SActive> m_active;
    bool m_writeBlocked = false;
    bool m_loggedIn = false;
    uint32_t m_heartbeatSequence = 1;
    std::function<bool(const SOutbound&)> m_sendCut;
    AnswerSent m_answerSent;
};

}  // namespace ovsim
