// Table-driven DES.
//
// Bit numbering follows the standard: bit 1 of a block is the most significant
// bit of its first byte. A block is handled as a big-endian 64-bit integer, so
// standard bit j sits at integer bit 64 - j; a 32-bit half holds bit j at
// 32 - j.
//
// The key schedule's permutations (PC-1 and PC-2) are done with tables built
// at compile time from the standard's lists: the input is cut into chunks,
// each chunk value indexes a table row holding the output bits that chunk
// feeds, and the rows are ORed together. IP and its inverse, which every
// block passes, are five swaps of bit groups between the two halves instead
// (the known-answer tests hold them to the standard).
//
// The round function folds E, the S-boxes and P into eight tables of 64 words
// (SP). E takes six-bit groups of R that overlap by one bit on each side;
// rotating R makes groups 0, 2, 4, 6 fall on the low six bits of the four
// bytes of one word and groups 1, 3, 5, 7 on those of another, so the round
// key is stored in that same layout (PC-2's output regrouped at compile time)
// and one XOR per word replaces the expansion.
#include "transport/des.h"

namespace ov::transport {
namespace {

// The standard's lists, one row of its tables per line.
// clang-format off
constexpr std::array<uint8_t, 56> kPc1 = {
    57, 49, 41, 33, 25, 17,  9,
     1, 58, 50, 42, 34, 26, 18,
    10,  2, 59, 51, 43, 35, 27,
    19, 11,  3, 60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15,
     7, 62, 54, 46, 38, 30, 22,
    14,  6, 61, 53, 45, 37, 29,
    21, 13,  5, 28, 20, 12,  4,
};

constexpr std::array<uint8_t, 48> kPc2 = {
    14, 17, 11, 24,  1,  5,
     3, 28, 15,  6, 21, 10,
    23, 19, 12,  4, 26,  8,
    16,  7, 27, 20, 13,  2,
    41, 52, 31, 37, 47, 55,
    30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53,
    46, 42, 50, 36, 29, 32,
};

constexpr std::array<uint8_t, 32> kP = {
    16,  7, 20, 21,
    29, 12, 28, 17,
     1, 15, 23, 26,
     5, 18, 31, 10,
     2,  8, 24, 14,
    32, 27,  3,  9,
    19, 13, 30,  6,
    22, 11,  4, 25,
};
// clang-format on

constexpr std::array<uint8_t, 16> kShifts = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// S-boxes: [box][row][column].
constexpr uint8_t kS[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}},
};

// A bit permutation of an InBits-wide input done by chunks of Chunk bits.
// mask[j - 1] holds the output bits fed by input bit j.
template <int InBits, int Chunk>
struct SPermTable {
    static constexpr int kChunks = InBits / Chunk;
    static_assert(InBits % Chunk == 0);
    std::array<std::array<uint64_t, 1 << Chunk>, kChunks> rows{};

    constexpr explicit SPermTable(const std::array<uint64_t, InBits>& mask)
    {
        for (int c = 0; c < kChunks; ++c) {
            for (int v = 0; v < (1 << Chunk); ++v) {
                uint64_t out = 0;
                for (int b = 0; b < Chunk; ++b) {
                    if ((v >> (Chunk - 1 - b)) & 1) {
                        out |= mask[c * Chunk + b];
                    }
                }
                rows[c][v] = out;
            }
        }
    }

    [[nodiscard]] uint64_t Apply(uint64_t in) const
    {
        uint64_t out = 0;
        for (int c = 0; c < kChunks; ++c) {
            out |= rows[c][(in >> (InBits - Chunk * (c + 1))) & ((1u << Chunk) - 1)];
        }
        return out;
    }
};

// Masks for "output bit i (of OutBits) is input bit list[i - 1]".
template <int InBits, size_t OutBits>
constexpr std::array<uint64_t, InBits> MasksOf(const std::array<uint8_t, OutBits>& list)
{
    std::array<uint64_t, InBits> mask{};
    for (size_t i = 0; i < OutBits; ++i) {
        mask[list[i] - 1] |= uint64_t{1} << (OutBits - 1 - i);
    }
    return mask;
}

// PC-2 output bit p (1..48) belongs to six-bit group g = (p - 1) / 6 and sits
// in the low six bits of byte 3 - g / 2 of word g % 2 (0 even groups, 1 odd),
// with the group's first bit highest. The two words form one 64-bit value,
// the even word in the upper half.
constexpr std::array<uint64_t, 56> RoundKeyMasks()
{
    std::array<uint64_t, 56> mask{};
    for (int p = 1; p <= 48; ++p) {
        int group = (p - 1) / 6;
        int bit = 5 - (p - 1) % 6;
        int pos = (group % 2 == 0 ? 32 : 0) + (3 - group / 2) * 8 + bit;
        mask[kPc2[p - 1] - 1] |= uint64_t{1} << pos;
    }
    return mask;
}

// SP[g][v]: S-box g on the six-bit input v, placed at bits 4g + 1..4g + 4 of
// the 32-bit half, then through P.
constexpr std::array<std::array<uint32_t, 64>, 8> MakeSp()
{
    std::array<std::array<uint32_t, 64>, 8> sp{};
    for (int g = 0; g < 8; ++g) {
        for (int v = 0; v < 64; ++v) {
            int row = ((v >> 4) & 2) | (v & 1);
            int col = (v >> 1) & 15;
            uint32_t s = static_cast<uint32_t>(kS[g][row][col]) << (28 - 4 * g);
            uint32_t out = 0;
            for (int i = 0; i < 32; ++i) {
                if ((s >> (32 - kP[i])) & 1) {
                    out |= uint32_t{1} << (31 - i);
                }
            }
            sp[g][v] = out;
        }
    }
    return sp;
}

constexpr SPermTable<64, 4> kPc1Table{MasksOf<64>(kPc1)};
constexpr SPermTable<56, 7> kPc2Table{RoundKeyMasks()};
constexpr auto kSp = MakeSp();

constexpr uint32_t Rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

uint64_t Load(const uint8_t* in)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) {
        v = (v << 8) | in[i];
    }
    return v;
}

void Store(uint64_t v, uint8_t* out)
{
    for (int i = 7; i >= 0; --i) {
        out[i] = static_cast<uint8_t>(v);
        v >>= 8;
    }
}

// IP as five swaps of bit groups between the halves: the bits of the low
// half under `mask` trade places with those of the high half `shift` places
// higher (or the other way round). Each swap undoes itself, so the same
// swaps in the opposite order are IP's inverse.
struct SSwap {
    bool lowUnderMask;  // the low half's bits are the ones under the mask
    int shift;
    uint32_t mask;
};
constexpr std::array<SSwap, 5> kIpSwaps = {{
    {true, 4, 0x0F0F0F0F},
    {true, 16, 0x0000FFFF},
    {false, 2, 0x33333333},
    {false, 8, 0x00FF00FF},
    {true, 1, 0x55555555},
}};

void Swap(uint32_t& high, uint32_t& low, const SSwap& s)
{
    uint32_t& a = s.lowUnderMask ? high : low;
    uint32_t& b = s.lowUnderMask ? low : high;
    const uint32_t t = ((a >> s.shift) ^ b) & s.mask;
    b ^= t;
    a ^= t << s.shift;
}

template <bool Inverse>
uint64_t Permute(uint64_t block)
{
    auto high = static_cast<uint32_t>(block >> 32);
    auto low = static_cast<uint32_t>(block);
    for (size_t i = 0; i < kIpSwaps.size(); ++i) {
        Swap(high, low, kIpSwaps[Inverse ? kIpSwaps.size() - 1 - i : i]);
    }
    return (uint64_t{high} << 32) | low;
}

uint64_t InitialPermutation(uint64_t block)
{
    return Permute<false>(block);
}

uint64_t FinalPermutation(uint64_t block)
{
    return Permute<true>(block);
}

}  // namespace

void CDes::SetKey(std::span<const uint8_t, kKeySize> key)
{
    constexpr uint32_t kMask28 = 0x0FFFFFFF;
    uint64_t cd = kPc1Table.Apply(Load(key.data()));
    auto c = static_cast<uint32_t>(cd >> 28);
    auto d = static_cast<uint32_t>(cd) & kMask28;
    for (int r = 0; r < 16; ++r) {
        int s = kShifts[r];
        c = ((c << s) | (c >> (28 - s))) & kMask28;
        d = ((d << s) | (d >> (28 - s))) & kMask28;
        uint64_t k = kPc2Table.Apply((uint64_t{c} << 28) | d);
        m_round[r] = {static_cast<uint32_t>(k >> 32), static_cast<uint32_t>(k)};
    }
}

namespace {

using RoundKey = std::array<uint32_t, 2>;

// One round on the halves (l, r): E, the key, the S-boxes and P through the
// SP tables, and the swap.
void Round(uint32_t& l, uint32_t& r, const RoundKey& k)
{
    const uint32_t even = Rotl(r, 29) ^ k[0];  // groups 0, 2, 4, 6
    const uint32_t odd = Rotl(r, 1) ^ k[1];    // groups 1, 3, 5, 7
    const uint32_t f = kSp[0][(even >> 24) & 63] ^ kSp[2][(even >> 16) & 63] ^ kSp[4][(even >> 8) & 63] ^
                       kSp[6][even & 63] ^ kSp[1][(odd >> 24) & 63] ^ kSp[3][(odd >> 16) & 63] ^
                       kSp[5][(odd >> 8) & 63] ^ kSp[7][odd & 63];
    const uint32_t next = l ^ f;
    l = r;
    r = next;
}

}  // namespace

uint64_t CDes::Cipher(uint64_t block, bool decrypt) const
{
    const uint64_t lr = InitialPermutation(block);
    auto l = static_cast<uint32_t>(lr >> 32);
    auto r = static_cast<uint32_t>(lr);
    for (int i = 0; i < 16; ++i) {
        Round(l, r, m_round[decrypt ? 15 - i : i]);
    }
    // The last round's halves go out swapped.
    return FinalPermutation((uint64_t{r} << 32) | l);
}

// Two blocks side by side: the rounds of one run while the other waits for
// its table look-ups.
void CDes::CipherPair(uint64_t& a, uint64_t& b, bool decrypt) const
{
    const uint64_t lrA = InitialPermutation(a);
    const uint64_t lrB = InitialPermutation(b);
    auto lA = static_cast<uint32_t>(lrA >> 32);
    auto rA = static_cast<uint32_t>(lrA);
    auto lB = static_cast<uint32_t>(lrB >> 32);
    auto rB = static_cast<uint32_t>(lrB);
    for (int i = 0; i < 16; ++i) {
        const RoundKey& k = m_round[decrypt ? 15 - i : i];
        Round(lA, rA, k);
        Round(lB, rB, k);
    }
    a = FinalPermutation((uint64_t{rA} << 32) | lA);
    b = FinalPermutation((uint64_t{rB} << 32) | lB);
}

void CDes::Ecb(std::span<uint8_t> data, bool decrypt) const
{
    uint8_t* p = data.data();
    size_t at = 0;
    for (; at + 2 * kBlockSize <= data.size(); at += 2 * kBlockSize) {
        uint64_t a = Load(p + at);
        uint64_t b = Load(p + at + kBlockSize);
        CipherPair(a, b, decrypt);
        Store(a, p + at);
        Store(b, p + at + kBlockSize);
    }
    if (at + kBlockSize <= data.size()) {
        Store(Cipher(Load(p + at), decrypt), p + at);
    }
}

void CDes::EncryptBlock(std::span<const uint8_t, kBlockSize> in, std::span<uint8_t, kBlockSize> out) const
{
    Store(Cipher(Load(in.data()), false), out.data());
}

void CDes::DecryptBlock(std::span<const uint8_t, kBlockSize> in, std::span<uint8_t, kBlockSize> out) const
{
    Store(Cipher(Load(in.data()), true), out.data());
}

void CDes::Encrypt(std::span<uint8_t> data) const
{
    Ecb(data, false);
}

void CDes::Decrypt(std::span<uint8_t> data) const
{
    Ecb(data, true);
}

}  // namespace ov::transport
