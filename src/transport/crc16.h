// CRC-16/XMODEM: polynomial 0x1021, initial value 0, most significant bit
// first, no reflection, no final XOR. Frame headers and frame bodies carry it,
// written high byte first.
//
// Pure functions over a constant table: any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ov::transport {

// The CRC of `data`. Passing the CRC of a first part as `crc` continues it
// over a second part, so a text may be checked in pieces.
uint16_t Crc16(std::span<const uint8_t> data, uint16_t crc = 0);

// Writes `crc` high byte first, as it goes on the wire.
inline void PutCrc16(uint16_t crc, uint8_t* out)
{
    out[0] = static_cast<uint8_t>(crc >> 8);
    out[1] = static_cast<uint8_t>(crc);
}

inline uint16_t GetCrc16(const uint8_t* in)
{
    return static_cast<uint16_t>((in[0] << 8) | in[1]);
}

}  // namespace ov::transport
