// What the simulated gateway can do wrong when it answers: the faults that a
// scripted answer, a handshake answer or a push may carry.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace ovsim {

// A frame that fails the client's checks.
enum class EDamage : uint8_t {
    None,
    // A header CRC that does not match its bytes.
    HeadCrc,
    // A body whose CRC does not match (a frame without a body gets a bad
    // header CRC instead).
    BodyCrc,
    // Bit 0x02 set in the header flags, with a correct header CRC.
    Flags,
};

struct SFault {
    // Sent this long after the request arrived (or the push was made);
    // other traffic of the connection is not held back meanwhile.
    std::chrono::milliseconds delay{0};
    // Nothing is sent.
    bool silent = false;
    // The connection is closed in place of the answer (after `delay`).
    bool cut = false;
    // Above 0: the frame leaves in pieces of this many bytes, `pieceGap`
    // apart.
    size_t pieceBytes = 0;
    std::chrono::milliseconds pieceGap{1};
    // Framed protocols only.
    EDamage damage = EDamage::None;
    // Carried in the answer's header in place of the request's sequence
    // number (for example 0 for a login answer, or a wrong number).
    std::optional<uint32_t> sequence;
};

}  // namespace ovsim
