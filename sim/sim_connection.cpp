#include "sim/sim_connection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include "transport/des.h"

namespace ovsim {
namespace {

namespace ot = ov::transport;

// The largest frame a sound header announces, with its padding.
constexpr size_t kInCapacity = ot::kHeadSize + ot::kMaxStoredLen + 24;
// Under protocol 0 each read is one message, as the client's reads are.
constexpr size_t kTextRead = 8192;
// Frames due at once go out together, up to this many bytes a send.
constexpr size_t kJoinedBytes = 64 * 1024;

bool Accepted(uint8_t frameType)
{
    return frameType == ot::FrameType::Handshake || frameType == ot::FrameType::Heartbeat ||
           frameType == ot::FrameType::Data || frameType == ot::FrameType::HeartbeatAnswer;
}

std::span<uint8_t, ot::kHeadSize> HeadOf(std::vector<uint8_t>& bytes)
{
    return std::span<uint8_t, ot::kHeadSize>(bytes.data(), ot::kHeadSize);
}

}  // namespace

CSimConnection::CSimConnection(int index, CSimSocket socket, int protocol, const std::array<uint8_t, 24>& initKey)
    : m_index(index), m_socket(std::move(socket)), m_in(kInCapacity)
{
    m_codec.SetProtocol(protocol);
    m_codec.SetInitKey(initKey);
    m_codec.ResetKeys();
}

CSimConnection::EStatus CSimConnection::Read(std::vector<SInbound>& out, std::string& why)
{
    for (;;) {
        long n = 0;
        if (!Framed()) {
            std::string text(kTextRead, '\0');
            n = m_socket.Recv(text.data(), text.size());
            if (n > 0) {
                text.resize(static_cast<size_t>(n));
                out.push_back({ot::FrameType::Data, {}, std::move(text)});
                if (static_cast<size_t>(n) < kTextRead) {
                    return EStatus::Open;  // drained for now: the next poll says when more comes
                }
                continue;
            }
        } else {
            // Never full: whatever stays pending is less than one frame.
            const size_t room = m_in.size() - m_inUsed;
            n = m_socket.Recv(m_in.data() + m_inUsed, room);
            if (n > 0) {
                m_inUsed += static_cast<size_t>(n);
                if (!TakeFrames(out, why)) {
                    return EStatus::Failed;
                }
                if (static_cast<size_t>(n) < room) {
                    return EStatus::Open;
                }
                continue;
            }
        }
        if (n == 0) {
            return EStatus::Closed;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return EStatus::Open;
        }
        why = "receive failed: " + SystemErrorText(errno);
        return EStatus::Failed;
    }
}

bool CSimConnection::TakeFrames(std::vector<SInbound>& out, std::string& why)
{
    size_t begin = 0;
    while (m_inUsed - begin >= ot::kHeadSize) {
        uint8_t* frame = m_in.data() + begin;
        SInbound unit;
        const ot::EFrameError headError =
            ot::CheckReceivedHead(std::span<const uint8_t, ot::kHeadSize>(frame, ot::kHeadSize), unit.head);
        if (headError != ot::EFrameError::None) {
            why = std::string("bad frame header: ") + ot::FrameErrorText(headError);
            return false;
        }
        if (!Accepted(unit.head.FrameType)) {
            why = "unexpected frame type " + std::to_string(unit.head.FrameType);
            return false;
        }
        if (unit.head.CipherKind != m_codec.CipherKind()) {
            why = "cipher kind " + std::to_string(unit.head.CipherKind) + " where the protocol has " +
                  std::to_string(m_codec.CipherKind());
            return false;
        }
        const size_t padded =
            unit.head.StoredLen == 0 ? 0 : ot::PaddedLength(unit.head.StoredLen, unit.head.CipherKind);
        if (m_inUsed - begin < ot::kHeadSize + padded) {
            break;
        }
        unit.frameType = unit.head.FrameType;
        // Each handshake starts both key chains again from the initial key.
        if (unit.frameType == ot::FrameType::Handshake) {
            m_codec.ResetKeys();
        }
        if (padded > 0) {
            const ot::SUnpacked body =
                m_codec.UnpackFrame(unit.head, std::span<uint8_t>(frame + ot::kHeadSize, padded));
            if (!body.ok()) {
                why = std::string("bad frame body: ") + ot::FrameErrorText(body.error);
                return false;
            }
            unit.text.assign(body.text);
        }
        out.push_back(std::move(unit));
        begin += ot::kHeadSize + padded;
    }
    std::memmove(m_in.data(), m_in.data() + begin, m_inUsed - begin);
    m_inUsed -= begin;
    return true;
}

void CSimConnection::Queue(SOutbound item)
{
    const Clock::time_point due = item.due;
    m_queued.emplace(due, std::move(item));
}

void CSimConnection::QueueServerHeartbeat(Clock::time_point due)
{
    ot::SOVIFrameHead head{ot::FrameType::Heartbeat, ot::kSendFlags,       ot::kSendMark2,
                           ot::kMark3Heartbeat,      m_codec.CipherKind(), m_codec.Compressed()};
    head.Sequence = m_heartbeatSequence++;
    ot::HeadBytes bytes;
    ot::EncodeHead(head, bytes);
    SOutbound item;
    item.kind = SOutbound::EKind::Bytes;
    item.text.assign(bytes.begin(), bytes.end());
    item.due = due;
    Queue(std::move(item));
}

void CSimConnection::Close()
{
    m_socket.Close();
    m_queued.clear();
    m_active.reset();
    m_writeBlocked = false;
}

std::optional<Clock::time_point> CSimConnection::NextDue() const
{
    if (m_active) {
        if (m_writeBlocked) {
            return std::nullopt;
        }
        return m_active->nextPiece;
    }
    if (m_queued.empty()) {
        return std::nullopt;
    }
    return m_queued.begin()->first;
}

CSimConnection::EStatus CSimConnection::Flush(Clock::time_point now, std::string& why)
{
    m_writeBlocked = false;
    for (;;) {
        if (!m_active) {
            bool close = false;
            if (!StartNext(now, why, close)) {
                return close ? EStatus::Closed : why.empty() ? EStatus::Open : EStatus::Failed;
            }
        }
        SActive& active = *m_active;
        if (active.nextPiece > now) {
            return EStatus::Open;
        }
        const size_t left = active.bytes.size() - active.offset;
        const long n = m_socket.Send(active.bytes.data() + active.offset, std::min(left, active.pieceLeft));
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                m_writeBlocked = true;
                return EStatus::Open;
            }
            why = "send failed: " + SystemErrorText(errno);
            return EStatus::Failed;
        }
        active.offset += static_cast<size_t>(n);
        active.pieceLeft -= static_cast<size_t>(n);
        if (active.offset == active.bytes.size()) {
            m_loggedIn = m_loggedIn || active.completesLogin;
            if (m_answerSent) {
                for (const auto& [function, readAt] : active.answers) {
                    m_answerSent(function, readAt);
                }
            }
            const bool close = active.closeAfter;
            std::string failure = std::move(active.failAfter);
            m_active.reset();
            if (close) {
                return EStatus::Closed;
            }
            if (!failure.empty()) {
                why = std::move(failure);
                return EStatus::Failed;
            }
        } else if (active.pieceLeft == 0) {
            active.pieceLeft = active.pieceBytes;
            active.nextPiece = now + active.pieceGap;
        }
    }
}

// Makes the earliest due item the active one. false when none is due
// (`close` set when that item is a Close, `why` when encoding failed).
bool CSimConnection::StartNext(Clock::time_point now, std::string& why, bool& close)
{
    if (m_queued.empty() || m_queued.begin()->first > now) {
        return false;
    }
    SOutbound item = std::move(m_queued.begin()->second);
    m_queued.erase(m_queued.begin());
    if (item.kind == SOutbound::EKind::Close) {
        close = true;
        return false;
    }
    if (item.kind == SOutbound::EKind::Frame && m_sendCut && m_sendCut(item)) {
        close = true;
        return false;
    }
    SActive active;
    if (!Encode(item, active.bytes, why)) {
        return false;
    }
    if (active.bytes.empty()) {
        // Nothing to send (an empty text under protocol 0): the next item.
        m_loggedIn = m_loggedIn || item.completesLogin;
        return StartNext(now, why, close);
    }
    active.pieceBytes = item.pieceBytes > 0 ? item.pieceBytes : active.bytes.size();
    active.pieceLeft = active.pieceBytes;
    active.pieceGap = item.pieceGap;
    active.nextPiece = now;
    active.completesLogin = item.completesLogin;
    if (item.requestReadAt) {
        active.answers.emplace_back(item.requestFunction, *item.requestReadAt);
    }
    if (item.pieceBytes == 0 && Framed()) {
        JoinDueFrames(now, active);
    }
    m_active = std::move(active);
    return true;
}

// A burst of frames goes out in a few large sends, as a gateway's socket
// carries them, so that the simulated side is not what limits the client's
// rate. A frame sent in pieces, and a Close, wait their own turn.
void CSimConnection::JoinDueFrames(Clock::time_point now, SActive& active)
{
    while (active.bytes.size() < kJoinedBytes && !m_queued.empty() && m_queued.begin()->first <= now) {
        const SOutbound& peek = m_queued.begin()->second;
        if (peek.kind == SOutbound::EKind::Close || peek.pieceBytes > 0) {
            return;
        }
        SOutbound item = std::move(m_queued.begin()->second);
        m_queued.erase(m_queued.begin());
        if (item.kind == SOutbound::EKind::Frame && m_sendCut && m_sendCut(item)) {
            active.closeAfter = true;
            return;
        }
        std::vector<uint8_t> bytes;
        std::string why;
        if (!Encode(item, bytes, why)) {
            active.failAfter = why.empty() ? std::string("cannot encode a frame") : std::move(why);
            return;
        }
        active.bytes.insert(active.bytes.end(), bytes.begin(), bytes.end());
        active.pieceBytes = active.bytes.size();
        active.pieceLeft = active.pieceBytes;
        active.completesLogin = active.completesLogin || item.completesLogin;
        if (item.requestReadAt) {
            active.answers.emplace_back(item.requestFunction, *item.requestReadAt);
        }
    }
}

bool CSimConnection::Encode(const SOutbound& item, std::vector<uint8_t>& bytes, std::string& why)
{
    const auto* text = reinterpret_cast<const uint8_t*>(item.text.data());
    if (item.kind == SOutbound::EKind::Bytes || !Framed()) {
        bytes.assign(text, text + item.text.size());
    } else {
        ot::SOVIFrameHead head{item.frameType,   ot::kSendFlags,       ot::kSendMark2,
                               ot::kMark3Framed, m_codec.CipherKind(), m_codec.Compressed()};
        head.Sequence = item.sequence;
        // The key this frame is enciphered with, before packing rolls it on.
        const auto key = m_codec.SendKey();
        std::array<uint8_t, ot::CDes::kKeySize> desKey;
        std::copy_n(key.begin(), desKey.size(), desKey.begin());
        const ot::SPackedFrame packed = m_codec.PackFrame(head, std::span<const uint8_t>(text, item.text.size()));
        if (!packed.ok()) {
            why = std::string("cannot pack a frame: ") + ot::FrameErrorText(packed.error);
            return false;
        }
        bytes.assign(packed.bytes.begin(), packed.bytes.end());
        if (item.frameType == ot::FrameType::HandshakeAnswer) {
            // The answer itself went out under the initial key; what follows
            // in both directions uses the session key it carries.
            if (auto answer = ot::ParseHandshakeAnswer(item.text)) {
                m_codec.ApplySessionKey(*answer);
            }
        }
        if (item.damage == EDamage::BodyCrc && bytes.size() > ot::kHeadSize) {
            // The body CRC's first byte is changed under the cipher, so the
            // check fails for certain whatever the key.
            uint8_t* block = bytes.data() + ot::kHeadSize;
            const bool des = head.CipherKind == ot::Cipher::RollingDes || head.CipherKind == ot::Cipher::SessionDes;
            const ot::CDes cipher(desKey);
            if (des) {
                cipher.Decrypt(std::span<uint8_t>(block, ot::CDes::kBlockSize));
            }
            block[0] ^= 0x5A;
            if (des) {
                cipher.Encrypt(std::span<uint8_t>(block, ot::CDes::kBlockSize));
            }
            return true;
        }
    }
    if (!Framed() || bytes.size() < ot::kHeadSize) {
        return true;
    }
    switch (item.damage) {
    case EDamage::None:
        break;
    case EDamage::HeadCrc:
    case EDamage::BodyCrc:  // a frame without a body
        bytes[14] ^= 0x5A;
        break;
    case EDamage::Flags: {
        ot::SOVIFrameHead head = ot::DecodeHead(HeadOf(bytes));
        head.Flags |= 0x02;
        ot::EncodeHead(head, HeadOf(bytes));
        break;
    }
    }
    return true;
}

}  // namespace ovsim
