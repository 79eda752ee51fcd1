#include "transport/crc16.h"

#include <array>

namespace ov::transport {
namespace {

// Entry b is the CRC register after shifting the byte b through it from a
// zero register; one look-up then replaces eight single-bit steps.
constexpr std::array<uint16_t, 256> MakeTable()
{
    std::array<uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        unsigned reg = byte << 8;
        for (int bit = 0; bit < 8; ++bit) {
            reg = (reg & 0x8000) != 0 ? (reg << 1) ^ 0x1021 : reg << 1;
        }
        table[byte] = static_cast<uint16_t>(reg);
    }
    return table;
}

constexpr std::array<uint16_t, 256> kTable = MakeTable();

}  // namespace

uint16_t Crc16(std::span<const uint8_t> data, uint16_t crc)
{
    for (uint8_t byte : data) {
        crc = static_cast<uint16_t>((crc << 8) ^ kTable[((crc >> 8) ^ byte) & 0xFF]);
    }
    return crc;
}

}  // namespace ov::transport
