#include "transport/frame_codec.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>

#include "platform/random.h"
#include "transport/crc16.h"
#include "transport/des.h"

namespace ov::transport {
namespace {

// The largest block size a cipher kind pads to.
constexpr size_t kMaxPad = 24;

void PutU16(uint8_t* out, uint16_t v)
{
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

uint16_t GetU16(const uint8_t* in)
{
    return static_cast<uint16_t>(in[0] | (in[1] << 8));
}

uint32_t GetU32(const uint8_t* in)
{
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) | (static_cast<uint32_t>(in[2]) << 16) |
           (static_cast<uint32_t>(in[3]) << 24);
}

bool IsDes(uint8_t cipherKind)
{
    return cipherKind == Cipher::RollingDes || cipherKind == Cipher::SessionDes;
}

// Under Cipher::SessionDes every 4-byte group of the padded body is XORed
// with the sequence number in its little-endian byte order. The padded body
// is whole 8-byte blocks, so every group is complete.
void XorSequence(std::span<uint8_t> body, uint32_t sequence)
{
    uint8_t mask[4];
    PutU32(mask, sequence);
    for (size_t i = 0; i < body.size(); ++i) {
        body[i] ^= mask[i % 4];
    }
}

std::span<const uint8_t, CDes::kKeySize> DesKeyOf(const std::array<uint8_t, kKeySize>& key)
{
    return std::span<const uint8_t, CDes::kKeySize>(key.data(), CDes::kKeySize);
}

// Copies `text` up to its first NUL, cut so that the field keeps a final NUL.
// The field is already zero.
void PutField(uint8_t* field, size_t width, std::string_view text)
{
    text = text.substr(0, std::min(text.find('\0'), width - 1));
    std::copy(text.begin(), text.end(), field);
}

bool IsKnownType(uint8_t type)
{
    uint8_t base = type & static_cast<uint8_t>(~FrameType::AnswerBit);
    return base >= 1 && base <= 4;
}

std::atomic<uint32_t> g_frameSequence{0};

}  // namespace

const char* FrameErrorText(EFrameError error)
{
    switch (error) {
    case EFrameError::None:
        return "no error";
    case EFrameError::HeadCrc:
        return "header CRC mismatch";
    case EFrameError::FrameType:
        return "unknown frame type";
    case EFrameError::Flags:
        return "unknown header flags";
    case EFrameError::Mark2:
        return "bad header byte 2";
    case EFrameError::CipherKind:
        return "unknown cipher kind";
    case EFrameError::Compressed:
        return "bad compression flag";
    case EFrameError::PlainLen:
        return "plain length out of range";
    case EFrameError::StoredLen:
        return "stored length out of range";
    case EFrameError::UnexpectedType:
        return "frame type not expected here";
    case EFrameError::TooLarge:
        return "frame larger than the receive buffer";
    case EFrameError::BodyLength:
        return "body length does not match the header";
    case EFrameError::BodyCrc:
        return "body CRC mismatch";
    case EFrameError::LengthMismatch:
        return "decoded length does not match the header";
    case EFrameError::TextTooLong:
        return "text too long for one frame";
    case EFrameError::NoRandom:
        return "no random key";
    }
    return "unknown error";
}

void EncodeHead(SOVIFrameHead& head, std::span<uint8_t, kHeadSize> out)
{
    uint8_t* p = out.data();
    p[0] = head.FrameType;
    p[1] = head.Flags;
    p[2] = head.Mark2;
    p[3] = head.Mark3;
    p[4] = head.CipherKind;
    p[5] = head.Compressed;
    PutU16(p + 6, head.PlainLen);
    PutU16(p + 8, head.StoredLen);
    PutU32(p + 10, head.Sequence);
    head.HeadCrc = Crc16(std::span<const uint8_t>(p, 14));
    PutCrc16(head.HeadCrc, p + 14);
}

SOVIFrameHead DecodeHead(std::span<const uint8_t, kHeadSize> in)
{
    const uint8_t* p = in.data();
    SOVIFrameHead head;
    head.FrameType = p[0];
    head.Flags = p[1];
    head.Mark2 = p[2];
    head.Mark3 = p[3];
    head.CipherKind = p[4];
    head.Compressed = p[5];
    head.PlainLen = GetU16(p + 6);
    head.StoredLen = GetU16(p + 8);
    head.Sequence = GetU32(p + 10);
    head.HeadCrc = GetCrc16(p + 14);
    return head;
}

EFrameError CheckReceivedHead(std::span<const uint8_t, kHeadSize> in, SOVIFrameHead& head)
{
    head = DecodeHead(in);
    if (Crc16(in.first(14)) != head.HeadCrc) {
        return EFrameError::HeadCrc;
    }
    if (!IsKnownType(head.FrameType)) {
        return EFrameError::FrameType;
    }
    if ((head.Flags & ~0x09) != 0) {
        return EFrameError::Flags;
    }
    if (head.Mark2 > 1) {
        return EFrameError::Mark2;
    }
    if (head.CipherKind > Cipher::Reserved4) {
        return EFrameError::CipherKind;
    }
    if (head.Compressed > 1) {
        return EFrameError::Compressed;
    }
    if (head.PlainLen > kMaxPlainLen) {
        return EFrameError::PlainLen;
    }
    if (head.StoredLen > kMaxStoredLen || (head.StoredLen == 0) != (head.PlainLen == 0)) {
        return EFrameError::StoredLen;
    }
    return EFrameError::None;
}

size_t KeyLength(uint8_t cipherKind)
{
    switch (cipherKind) {
    case Cipher::RollingDes:
        return kRandomKeySize;
    case Cipher::Key24:
        return 3 * kRandomKeySize;
    default:
        return 0;
    }
}

size_t PaddedLength(size_t storedLen, uint8_t cipherKind)
{
    size_t block = IsDes(cipherKind) ? CDes::kBlockSize : cipherKind == Cipher::Key24 ? kMaxPad : 1;
    return (storedLen + block - 1) / block * block;
}

std::optional<SProtocol> DescribeProtocol(int protocol)
{
    switch (protocol) {
    case 0:
        return SProtocol{};
    case 1000:
    case 1001:
    case 1002:
    case 1256:
    case 1257:
    case 1258:
        // The low byte counts the cipher kind up from 232, the next bit is
        // the compression flag.
        return SProtocol{true, static_cast<uint8_t>((protocol % 256 + 24) % 256),
                         static_cast<uint8_t>((protocol - 1000) / 256)};
    default:
        return std::nullopt;
    }
}

bool MakeRandomKey(std::span<uint8_t, kRandomKeySize> out)
{
    constexpr uint32_t kLowest = 10'000'000;
    constexpr uint64_t kCount = 8'999'999;  // 10,000,000..18,999,998
    // Draws at or above the largest multiple of kCount would favour the low
    // values; they are drawn again (about 1 in 2,000 is).
    constexpr uint64_t kLimit = (uint64_t{1} << 32) / kCount * kCount;
    // A source that keeps returning rejected values is broken; 64 draws fail
    // by chance with a probability far below 10^-200.
    for (int attempt = 0; attempt < 64; ++attempt) {
        uint32_t draw = 0;
        if (!ovplat::RandomBytes(&draw, sizeof(draw))) {
            return false;
        }
        if (draw >= kLimit) {
            continue;
        }
        auto value = static_cast<uint32_t>(kLowest + draw % kCount);
        char text[kRandomKeySize];
        auto res = std::to_chars(text, text + sizeof(text), value);
        if (res.ec != std::errc{} || res.ptr != text + sizeof(text)) {
            return false;
        }
        std::memcpy(out.data(), text, sizeof(text));
        return true;
    }
    return false;
}

uint32_t NextFrameSequence()
{
    uint32_t seq;
    do {
        seq = g_frameSequence.fetch_add(1, std::memory_order_relaxed) + 1;
    } while (seq == 0);
    return seq;
}

bool IsAnswerTo(const SOVIFrameHead& answer, uint8_t requestType, uint32_t requestSequence)
{
    switch (requestType) {
    case FrameType::Handshake:
        return answer.FrameType == FrameType::HandshakeAnswer && answer.Sequence == requestSequence;
    case FrameType::Data:
        return answer.FrameType == FrameType::DataAnswer &&
               (answer.Sequence == requestSequence || answer.Sequence == 0);
    default:
        return false;
    }
}

HeadBytes AnswerServerHeartbeat(const SOVIFrameHead& heartbeat)
{
    SOVIFrameHead head = heartbeat;
    head.FrameType = FrameType::HeartbeatAnswer;
    HeadBytes out;
    EncodeHead(head, out);
    return out;
}

void BuildHandshakeRequest(uint8_t cipherKind, uint8_t compressed, const SHandshakeIdentity& identity,
                           std::span<uint8_t, kHandshakeRequestSize> out)
{
    uint8_t* p = out.data();
    std::memset(p, 0, out.size());
    p[0] = cipherKind;
    p[1] = compressed;
    PutField(p + 2, 30, identity.identity1);
    PutField(p + 32, 30, identity.identity2);
    PutField(p + 62, 20, "OVINTER.DLL");
    PutU32(p + 82, identity.clientId1);
    PutU32(p + 86, identity.clientId2);
    PutField(p + 90, 22, identity.mac);
    PutField(p + 112, 20, identity.localIp);
    PutField(p + 132, 20, identity.user);
    PutField(p + 152, 20, identity.password);
}

std::optional<SHandshakeAnswer> ParseHandshakeAnswer(std::string_view text)
{
    if (text.size() < kHandshakeAnswerMinSize) {
        return std::nullopt;
    }
    SHandshakeAnswer answer;
    answer.serverFlag = static_cast<uint8_t>(text[2]);
    answer.serverKind = text[3] == '\0' ? 'A' : text[3];
    std::string_view code = text[7] == '\0' ? std::string_view("99999999") : text.substr(7, 8);
    std::memcpy(answer.serverCode.data(), code.data(), 8);
    answer.serverCode[8] = '\0';
    std::memcpy(answer.sessionKey.data(), text.data() + 34, kSessionKeySize);
    return answer;
}

struct CFrameCodec::SBuffers {
    // Header, body CRC and the stored bytes, compressed or not, with room for
    // LZO's worst case and the padding.
    std::array<uint8_t, kHeadSize + 2 + kMaxStoredLen + kMaxPad> frame;
    // Key and text gathered for compression.
    std::array<uint8_t, kMaxPlainLen - 2> plain;
    // A decoded body: key and text, and the NUL after it.
    std::array<uint8_t, kMaxDecompressed + 1> text;
};

static_assert(CLzoCodec::MaxCompressedSize(kMaxPlainLen - 2) <= kMaxStoredLen,
              "the send buffer holds the worst case of compressing the largest body");

CFrameCodec::CFrameCodec(KeyMaker keyMaker)
    : m_keyMaker(keyMaker != nullptr ? keyMaker : MakeRandomKey), m_buf(std::make_unique<SBuffers>())
{}

CFrameCodec::~CFrameCodec() = default;

bool CFrameCodec::SetProtocol(int protocol)
{
    auto info = DescribeProtocol(protocol);
    if (!info) {
        return false;
    }
    m_protocol = protocol;
    m_info = *info;
    return true;
}

void CFrameCodec::SetInitKey(std::span<const uint8_t, kInitKeySize> key)
{
    std::copy(key.begin(), key.end(), m_initKey.begin());
}

void CFrameCodec::ResetKeys()
{
    m_sendKey.fill(0);
    m_recvKey.fill(0);
    std::copy(m_initKey.begin(), m_initKey.end(), m_sendKey.begin());
    std::copy(m_initKey.begin(), m_initKey.end(), m_recvKey.begin());
}

void CFrameCodec::ApplySessionKey(const SHandshakeAnswer& answer)
{
    if (m_info.cipherKind != Cipher::SessionDes) {
        return;
    }
    std::copy(answer.sessionKey.begin(), answer.sessionKey.end(), m_sendKey.begin());
    std::copy(answer.sessionKey.begin(), answer.sessionKey.end(), m_recvKey.begin());
}

SPackedFrame CFrameCodec::PackFrame(SOVIFrameHead& head, std::span<const uint8_t> text)
{
    SPackedFrame result;
    result.sequence = head.Sequence;
    uint8_t* frame = m_buf->frame.data();
    auto headOut = std::span<uint8_t, kHeadSize>(frame, kHeadSize);
    head.PlainLen = 0;
    head.StoredLen = 0;
    if (text.empty()) {
        EncodeHead(head, headOut);
        result.bytes = std::span<const uint8_t>(frame, kHeadSize);
        return result;
    }

    const uint8_t kind = head.CipherKind;
    const size_t keyLen = KeyLength(kind);
    const size_t plainBytes = keyLen + text.size();
    if (plainBytes + 2 > kMaxPlainLen) {
        result.error = EFrameError::TextTooLong;
        return result;
    }
    std::array<uint8_t, 3 * kRandomKeySize> newKey{};
    for (size_t at = 0; at < keyLen; at += kRandomKeySize) {
        if (!m_keyMaker(std::span<uint8_t, kRandomKeySize>(newKey.data() + at, kRandomKeySize))) {
            result.error = EFrameError::NoRandom;
            return result;
        }
    }

    uint8_t* body = frame + kHeadSize;
    uint8_t* stored = body + 2;
    const size_t storeRoom = m_buf->frame.size() - kHeadSize - 2;
    head.PlainLen = static_cast<uint16_t>(plainBytes + 2);
    size_t storedBytes = plainBytes;
    bool compressed = false;
    if (head.Compressed == 1) {
        uint8_t* plain = m_buf->plain.data();
        std::memcpy(plain, newKey.data(), keyLen);
        std::memcpy(plain + keyLen, text.data(), text.size());
        auto packed =
            m_lzo.Compress(std::span<const uint8_t>(plain, plainBytes), std::span<uint8_t>(stored, storeRoom));
        // Compared with the stored length including the CRC, so a result as
        // long as its input, or one byte longer, still goes out compressed;
        // the receiver checks the decompressed length, not the gain.
        if (packed && *packed > 0 && *packed < plainBytes + 2) {
            storedBytes = *packed;
            compressed = true;
        } else {
            std::memcpy(stored, plain, plainBytes);
        }
    } else {
        std::memcpy(stored, newKey.data(), keyLen);
        std::memcpy(stored + keyLen, text.data(), text.size());
    }
    head.Compressed = compressed ? 1 : 0;
    head.StoredLen = static_cast<uint16_t>(storedBytes + 2);
    PutCrc16(Crc16(std::span<const uint8_t>(stored, storedBytes)), body);

    const size_t padded = PaddedLength(head.StoredLen, kind);
    std::memset(body + head.StoredLen, 0, padded - head.StoredLen);
    auto wireBody = std::span<uint8_t>(body, padded);
    if (kind == Cipher::SessionDes) {
        XorSequence(wireBody, head.Sequence);
    }
    if (IsDes(kind)) {
        CDes(DesKeyOf(m_sendKey)).Encrypt(wireBody);
    }
    EncodeHead(head, headOut);
    // The frame went out under the old key; the next one uses the key it
    // carried.
    std::memcpy(m_sendKey.data(), newKey.data(), keyLen);
    result.bytes = std::span<const uint8_t>(frame, kHeadSize + padded);
    return result;
}

SPackedFrame CFrameCodec::PackHandshake(const SHandshakeIdentity& identity)
{
    ResetKeys();
    std::array<uint8_t, kHandshakeRequestSize> request;
    BuildHandshakeRequest(m_info.cipherKind, m_info.compressed, identity, request);
    SOVIFrameHead head{FrameType::Handshake, kSendFlags,        kSendMark2,
                       kMark3Framed,         m_info.cipherKind, m_info.compressed};
    head.Sequence = NextFrameSequence();
    return PackFrame(head, request);
}

SPackedFrame CFrameCodec::PackData(std::string_view text)
{
    SOVIFrameHead head{FrameType::Data, kSendFlags, kSendMark2, kMark3Framed, m_info.cipherKind, m_info.compressed};
    head.Sequence = NextFrameSequence();
    return PackFrame(head, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

HeadBytes CFrameCodec::PackHeartbeat()
{
    SOVIFrameHead head{FrameType::Heartbeat, kSendFlags,        kSendMark2,
                       kMark3Heartbeat,      m_info.cipherKind, m_info.compressed};
    head.Sequence = m_heartSeq++;
    HeadBytes out;
    EncodeHead(head, out);
    return out;
}

SUnpacked CFrameCodec::UnpackFrame(const SOVIFrameHead& head, std::span<uint8_t> body)
{
    const uint8_t kind = head.CipherKind;
    const size_t keyLen = KeyLength(kind);
    // The upper bounds repeat the header checks, so that no header can make
    // a copy overrun the text buffer.
    if (head.StoredLen < 3 || head.StoredLen > kMaxStoredLen || head.PlainLen <= keyLen + 2 ||
        head.PlainLen > kMaxPlainLen || body.size() != PaddedLength(head.StoredLen, kind)) {
        return {EFrameError::BodyLength, {}};
    }
    if (IsDes(kind)) {
        CDes(DesKeyOf(m_recvKey)).Decrypt(body);
    }
    if (kind == Cipher::SessionDes) {
        XorSequence(body, head.Sequence);
    }
    const uint8_t* stored = body.data() + 2;
    const size_t storedBytes = head.StoredLen - 2u;
    if (GetCrc16(body.data()) != Crc16(std::span<const uint8_t>(stored, storedBytes))) {
        return {EFrameError::BodyCrc, {}};
    }

    uint8_t* out = m_buf->text.data();
    size_t length = 0;
    std::optional<size_t> unpacked;
    if (head.Compressed == 1) {
        unpacked = CLzoCodec::Decompress(std::span<const uint8_t>(stored, storedBytes),
                                         std::span<uint8_t>(out, kMaxDecompressed));
    }
    if (unpacked) {
        length = *unpacked;
    } else {
        // Not compressed, or not decompressible: the bytes count as they are.
        std::memcpy(out, stored, storedBytes);
        length = storedBytes;
    }
    if (length + 2 != head.PlainLen) {
        return {EFrameError::LengthMismatch, {}};
    }
    out[length] = '\0';
    std::memcpy(m_recvKey.data(), out, keyLen);
    return {EFrameError::None, std::string_view(reinterpret_cast<const char*>(out) + keyLen, length - keyLen)};
}

}  // namespace ov::transport
