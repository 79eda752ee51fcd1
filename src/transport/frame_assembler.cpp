#include "transport/frame_assembler.h"

#include <cstring>

namespace ov::transport {

void CFrameAssembler::Commit(size_t n)
{
    m_end += n < FreeSpace() ? n : FreeSpace();
}

void CFrameAssembler::Clear()
{
    m_begin = 0;
    m_end = 0;
    m_error = EFrameError::None;
}

SAssembled CFrameAssembler::Fail(EFrameError error)
{
    m_error = error;
    SAssembled out;
    out.status = SAssembled::EStatus::Error;
    out.error = error;
    return out;
}

// Done only when the pending bytes are an incomplete frame, so that a burst of
// small frames costs one move, not one per frame.
void CFrameAssembler::MoveToFront()
{
    if (m_begin != 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, Pending());
        m_end -= m_begin;
        m_begin = 0;
    }
}

SAssembled CFrameAssembler::Next(CFrameCodec& codec)
{
    if (m_error != EFrameError::None) {
        return Fail(m_error);
    }
    SAssembled out;
    if (Pending() < kHeadSize) {
        MoveToFront();
        return out;
    }
    uint8_t* frame = m_buffer.data() + m_begin;
    EFrameError error = CheckReceivedHead(std::span<const uint8_t, kHeadSize>(frame, kHeadSize), out.head);
    if (error != EFrameError::None) {
        return Fail(error);
    }
    const uint8_t type = out.head.FrameType;
    if (type != FrameType::Heartbeat && type != FrameType::HeartbeatAnswer && type != FrameType::DataAnswer) {
        return Fail(EFrameError::UnexpectedType);
    }
    const size_t bodyLen = PaddedLength(out.head.StoredLen, out.head.CipherKind);
    if (kHeadSize + bodyLen > kCapacity) {
        return Fail(EFrameError::TooLarge);
    }
    if (Pending() < kHeadSize + bodyLen) {
        MoveToFront();
        return out;
    }
    m_begin += kHeadSize + bodyLen;
    if (m_begin == m_end) {
        m_begin = 0;
        m_end = 0;
    }
    // The frame's bytes count as taken, but nothing can write over them
    // before the body is decoded here, in place; the text goes to the codec.
    if (out.head.StoredLen != 0) {
        SUnpacked body = codec.UnpackFrame(out.head, std::span<uint8_t>(frame + kHeadSize, bodyLen));
        if (!body.ok()) {
            return Fail(body.error);
        }
        out.text = body.text;
    }
    out.status = SAssembled::EStatus::Frame;
    return out;
}

}  // namespace ov::transport
