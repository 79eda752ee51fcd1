// CFrameAssembler: the reassembly buffer of one framed connection. The
// reading thread reads socket bytes straight into the buffer's free room and
// takes out each complete frame, decoded through the connection's codec.
//
// The reader never reads more than there is room for, so a sound stream never
// overfills the buffer: when a frame is taken out, the bytes after it move to
// the front, and the room after them is offered to the next read. Only a frame
// whose header announces more than the whole buffer holds is an error.
//
// Use, on the one thread that reads the connection:
//
//     for (;;) {
//         SAssembled got = assembler.Next(codec);
//         if (got.status == SAssembled::EStatus::Frame)    { handle got; continue; }
//         if (got.status == SAssembled::EStatus::Error)    { drop the connection; }
//         break;  // NeedMore: FreeSpace() is now above 0
//     }
//     n = recv(socket, assembler.WritePtr(), min(8192, assembler.FreeSpace()));
//     assembler.Commit(n);
//
// Under protocol 0 there are no frames and no assembler: each piece read is
// one message.
//
// Threads: one reading thread at a time. The object holds 16 KiB inline and
// no pointer to the codec, which the caller passes to Next.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "transport/frame_codec.h"

namespace ov::transport {

struct SAssembled {
    enum class EStatus : uint8_t {
        // A complete frame of type 2 (server heartbeat, to be answered with
        // AnswerServerHeartbeat), 0x82 (answer to ours) or 0x83 (answer or
        // push text).
        Frame,
        // No complete frame is pending; read more.
        NeedMore,
        // The stream is broken; the connection must be dropped.
        Error,
    };

    EStatus status = EStatus::NeedMore;
    EFrameError error = EFrameError::None;
    SOVIFrameHead head;
    // The decoded text (empty for a header-only frame); it lives in the codec
    // until its next UnpackFrame, that is until the next call of Next.
    std::string_view text;
};

class CFrameAssembler {
public:
    static constexpr size_t kCapacity = 16384;

    // Room for the next read, and where it goes.
    [[nodiscard]] size_t FreeSpace() const { return kCapacity - m_end; }
    [[nodiscard]] uint8_t* WritePtr() { return m_buffer.data() + m_end; }
    // Counts n bytes written at WritePtr(); n is at most FreeSpace() (more
    // is cut to it).
    void Commit(size_t n);

    // The next complete frame, NeedMore, or an error. After an error every
    // call gives the same error again until Clear.
    SAssembled Next(CFrameCodec& codec);

    // Forgets pending bytes and any error, for a new connection.
    void Clear();

    [[nodiscard]] size_t Pending() const { return m_end - m_begin; }

private:
    SAssembled Fail(EFrameError error);
    void MoveToFront();

    std::array<uint8_t, kCapacity> m_buffer;
    size_t m_begin = 0;  // first pending byte
    size_t m_end = 0;    // one past the last pending byte
    EFrameError m_error = EFrameError::None;
};

}  // namespace ov::transport
