// Known answers for CRC-16/XMODEM and DES.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "transport/crc16.h"
#include "transport/des.h"

namespace ov::transport {
namespace {

std::vector<uint8_t> FromHex(std::string_view hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

std::span<const uint8_t> Bytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Crc16, KnownValues)
{
    std::array<uint8_t, 256> all{};
    for (size_t i = 0; i < all.size(); ++i) {
        all[i] = static_cast<uint8_t>(i);
    }
    // Expected values from Python: binascii.crc_hqx(data, 0).
    struct {
        std::span<const uint8_t> data;
        uint16_t crc;
    } cases[] = {
        {Bytes("123456789"), 0x31C3},  // the published check value of CRC-16/XMODEM
        {Bytes(""), 0x0000},
        {Bytes("A"), 0x58E5},
        {all, 0x7E55},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Crc16(c.data), c.crc) << "length " << c.data.size();
    }
}

TEST(Crc16, ContinuesOverPiecesAndGoesOutHighByteFirst)
{
    auto text = Bytes("123456789");
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        EXPECT_EQ(Crc16(text.subspan(cut), Crc16(text.first(cut))), 0x31C3) << "cut at " << cut;
    }
    uint8_t wire[2];
    PutCrc16(0x31C3, wire);
    EXPECT_EQ(wire[0], 0x31);
    EXPECT_EQ(wire[1], 0xC3);
    EXPECT_EQ(GetCrc16(wire), 0x31C3);
}

// Single-block vectors published with the standard and its validation tests,
// each also confirmed with: openssl enc -des-ecb -nopad -K KEY
// -provider legacy -provider default. The last pair shows that the parity
// bits of the key are ignored (0101... and 0000... are the same key).
TEST(Des, KnownAnswerVectors)
{
    struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"},
        {"3000000000000000", "1000000000000001", "958E6E627A05557B"},
        {"1111111111111111", "1111111111111111", "F40379AB9E0EC533"},
        {"0123456789ABCDEF", "1111111111111111", "17668DFC7292532D"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "ED39D950FA74BCC4"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
        {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
        {"0101010101010101", "0000000000000000", "8CA64DE9C1B123A7"},
    };
    for (const auto& c : cases) {
        auto key = FromHex(c.key);
        auto plain = FromHex(c.plain);
        auto cipher = FromHex(c.cipher);
        CDes des(std::span<const uint8_t, 8>(key.data(), 8));
        std::array<uint8_t, 8> out{};
        des.EncryptBlock(std::span<const uint8_t, 8>(plain.data(), 8), out);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), cipher) << "encrypt, key " << c.key;
        des.DecryptBlock(std::span<const uint8_t, 8>(cipher.data(), 8), out);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), plain) << "decrypt, key " << c.key;
    }
}

// The ECB example of the DES modes standard: key 0123456789ABCDEF on
// "Now is the time for all ".
TEST(Des, EcbOverSeveralBlocksInPlace)
{
    auto key = FromHex("0123456789ABCDEF");
    CDes des(std::span<const uint8_t, 8>(key.data(), 8));
    std::string_view text = "Now is the time for all ";
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back('!');  // a trailing partial block is left alone
    des.Encrypt(data);
    auto expected = FromHex("3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53");
    expected.push_back('!');
    EXPECT_EQ(data, expected);
    des.Decrypt(data);
    EXPECT_EQ(std::string(data.begin(), data.end() - 1), text);

    // A new key replaces every round key of the old one.
    auto other = FromHex("133457799BBCDFF1");
    des.SetKey(std::span<const uint8_t, 8>(other.data(), 8));
    auto block = FromHex("0123456789ABCDEF");
    des.Encrypt(block);
    EXPECT_EQ(block, FromHex("85E813540F0AB405"));
}

}  // namespace
}  // namespace ov::transport
