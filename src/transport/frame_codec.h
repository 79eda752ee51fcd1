// Frames of the gateway connection: the 16-byte header, the body coding in
// both directions (CRC, rolling or session DES key, LZO), the handshake,
// login, data and heartbeat frames. The format is described in
// docs/wire_format.md.
//
// Free functions here are pure (or, for the sequence counter and the random
// key, safe from any thread). CFrameCodec holds one connection's coding state;
// its threading contract is on the class.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "transport/lzo_codec.h"

namespace ov::transport {

inline constexpr size_t kHeadSize = 16;
// Largest PlainLen a receiver takes, so the largest frame text a sender
// builds is this less 2 and less the key carried in the body.
inline constexpr size_t kMaxPlainLen = 8192;
inline constexpr size_t kMaxStoredLen = 16384;
// Bound of a decompressed body (key and text).
inline constexpr size_t kMaxDecompressed = 16382;
// Each direction's current key; DES uses its first 8 bytes.
inline constexpr size_t kKeySize = 256;
inline constexpr size_t kInitKeySize = 24;
inline constexpr size_t kSessionKeySize = 32;
inline constexpr size_t kRandomKeySize = 8;
inline constexpr size_t kHandshakeRequestSize = 428;
inline constexpr size_t kHandshakeAnswerMinSize = 66;

namespace FrameType {
inline constexpr uint8_t Handshake = 1;
inline constexpr uint8_t Heartbeat = 2;
inline constexpr uint8_t Data = 3;
// Added to the type of the frame that an answer answers.
inline constexpr uint8_t AnswerBit = 0x80;
inline constexpr uint8_t HandshakeAnswer = Handshake | AnswerBit;
inline constexpr uint8_t HeartbeatAnswer = Heartbeat | AnswerBit;
inline constexpr uint8_t DataAnswer = Data | AnswerBit;
}  // namespace FrameType

// Byte 4 of the header: how the body is coded.
namespace Cipher {
inline constexpr uint8_t None = 0;
// DES; every frame carries the 8-byte key of the next frame in its direction.
inline constexpr uint8_t RollingDes = 1;
// DES under the session key of the handshake, each 4-byte group XORed with
// the frame's sequence number first.
inline constexpr uint8_t SessionDes = 2;
// Carries a 24-byte next key and pads to 24 bytes; no cipher of its own is
// defined, so its body is handled as stored.
inline constexpr uint8_t Key24 = 3;
// Accepted on receipt and handled as None.
inline constexpr uint8_t Reserved4 = 4;
}  // namespace Cipher

// Values every frame this client sends carries in bytes 1 to 3.
inline constexpr uint8_t kSendFlags = 9;
inline constexpr uint8_t kSendMark2 = 0;
inline constexpr uint8_t kMark3Framed = 1;  // handshake and data frames
inline constexpr uint8_t kMark3Heartbeat = 0;

enum class EFrameError : uint8_t {
    None = 0,
    // Header receipt checks.
    HeadCrc,
    FrameType,
    Flags,
    Mark2,
    CipherKind,
    Compressed,
    PlainLen,
    StoredLen,
    // A valid type that this side does not take here.
    UnexpectedType,
    // The frame is longer than the reassembly buffer.
    TooLarge,
    // Body size other than the padded StoredLen, or lengths too short for the
    // key that the cipher kind carries.
    BodyLength,
    // Body CRC mismatch; also what a broken key chain gives.
    BodyCrc,
    // The decoded key and text are not PlainLen - 2 bytes long.
    LengthMismatch,
    // Sending: a text longer than one frame takes.
    TextTooLong,
    // Sending: the random source failed to give a new key.
    NoRandom,
};

// A short English name of the error, for log lines.
const char* FrameErrorText(EFrameError error);

// The header as numbers. On the wire it is exactly EncodeHead's 16 bytes.
struct SOVIFrameHead {
    uint8_t FrameType = 0;
    uint8_t Flags = 0;
    uint8_t Mark2 = 0;
    uint8_t Mark3 = 0;
    uint8_t CipherKind = 0;
    uint8_t Compressed = 0;
    uint16_t PlainLen = 0;
    uint16_t StoredLen = 0;
    uint32_t Sequence = 0;
    uint16_t HeadCrc = 0;
};

using HeadBytes = std::array<uint8_t, kHeadSize>;

// Writes the header little-endian, with the CRC of bytes 0..13 (high byte
// first) in bytes 14..15; head.HeadCrc is ignored and set to that CRC.
void EncodeHead(SOVIFrameHead& head, std::span<uint8_t, kHeadSize> out);
SOVIFrameHead DecodeHead(std::span<const uint8_t, kHeadSize> in);

// Decodes a received header into `head` and applies every receipt check:
// CRC, frame type (1..4 and their answers), flags (only 0x01 and 0x08), Mark2
// (0 or 1), cipher kind (0..4), compression flag (0 or 1), PlainLen (at most
// 8,192), StoredLen (at most 16,384, and zero exactly when PlainLen is).
EFrameError CheckReceivedHead(std::span<const uint8_t, kHeadSize> in, SOVIFrameHead& head);

// Length of the new key a body carries under the cipher kind (8, 24 or 0).
size_t KeyLength(uint8_t cipherKind);

// Body length on the wire: StoredLen rounded up to 8 under the DES kinds and
// to 24 under Key24, unchanged otherwise.
size_t PaddedLength(size_t storedLen, uint8_t cipherKind);

// What a protocol number (the low 16 bits of the protocol word) means.
struct SProtocol {
    bool framed = false;
    uint8_t cipherKind = Cipher::None;
    uint8_t compressed = 0;
};
// nullopt for a number other than 0, 1000..1002 and 1256..1258.
std::optional<SProtocol> DescribeProtocol(int protocol);

// A new 8-character key: the decimal text of an integer drawn uniformly from
// 10,000,000..18,999,998 from the system's strong random source. false when
// that source fails. Any thread may call it.
bool MakeRandomKey(std::span<uint8_t, kRandomKeySize> out);

// The process-wide number of the next handshake, login or data frame
// (1, 2, ...; 0 is skipped when the counter wraps). Any thread may call it.
uint32_t NextFrameSequence();

// Whether a received header answers the request of the given type and
// sequence: a handshake answer must carry the request's number; a login answer
// may also carry 0.
bool IsAnswerTo(const SOVIFrameHead& answer, uint8_t requestType, uint32_t requestSequence);

// The answer to a server heartbeat: the same header with type 0x82 and its
// CRC recomputed.
HeadBytes AnswerServerHeartbeat(const SOVIFrameHead& heartbeat);

// The identity the handshake request carries. Texts longer than their field
// allows are cut, so that each field ends with at least one NUL.
struct SHandshakeIdentity {
    std::string_view identity1;  // 30-byte field
    std::string_view identity2;  // 30-byte field
    uint32_t clientId1 = 0;
    uint32_t clientId2 = 0;
    std::string_view mac;       // 22-byte field
    std::string_view localIp;   // 20-byte field
    std::string_view user;      // 20-byte field
    std::string_view password;  // 20-byte field
};

// The 428-byte text of a handshake frame.
void BuildHandshakeRequest(uint8_t cipherKind, uint8_t compressed, const SHandshakeIdentity& identity,
                           std::span<uint8_t, kHandshakeRequestSize> out);

struct SHandshakeAnswer {
    uint8_t serverFlag = 0;
    char serverKind = 'A';             // a 0 byte is taken as 'A'
    std::array<char, 9> serverCode{};  // 8 characters and a NUL; "99999999" when absent
    std::array<uint8_t, kSessionKeySize> sessionKey{};
};

// Reads the decoded text of a handshake answer; nullopt when it is shorter
// than 66 bytes.
std::optional<SHandshakeAnswer> ParseHandshakeAnswer(std::string_view text);

// A frame built by CFrameCodec: its bytes (empty on failure, with `error`
// saying why) and the sequence number it carries, which its answer must echo.
// The bytes live in the codec and stay valid until its next Pack call.
struct SPackedFrame {
    std::span<const uint8_t> bytes;
    uint32_t sequence = 0;
    EFrameError error = EFrameError::None;

    [[nodiscard]] bool ok() const { return error == EFrameError::None; }
};

// A decoded frame body. `text` lives in the codec and stays valid until its
// next UnpackFrame; a NUL follows it there, and it may itself hold several
// messages separated by NULs.
struct SUnpacked {
    EFrameError error = EFrameError::None;
    std::string_view text;

    [[nodiscard]] bool ok() const { return error == EFrameError::None; }
};

// The frame coding state of one connection: protocol, initial key, the send
// and receive keys, the heartbeat counter, LZO work memory and the fixed
// buffers that frames are built and decoded in (allocated once, by the
// constructor; nothing is allocated per frame and no lock is taken).
//
// Threads: the object has a send side and a receive side that share nothing,
// so the thread that sends (holding the connection's send lock) and the thread
// that reads the connection may use it at the same time:
//   - send side: PackFrame, PackHandshake, PackData, PackHeartbeat;
//   - receive side: UnpackFrame.
// SetProtocol, SetInitKey, ResetKeys, ApplySessionKey and PackHandshake touch
// both keys; they belong to connecting and handshaking, while no other thread
// uses the object. The accessors are for that thread too.
//
// Under protocol 0 nothing is framed and the Pack and Unpack calls are not
// used; the connection sends and receives raw texts.
class CFrameCodec {
public:
    // Source of the new keys that Cipher::RollingDes and Cipher::Key24 frames
    // carry; MakeRandomKey unless a test needs predictable frames.
    using KeyMaker = bool (*)(std::span<uint8_t, kRandomKeySize> key);

    explicit CFrameCodec(KeyMaker keyMaker = MakeRandomKey);
    ~CFrameCodec();
    CFrameCodec(const CFrameCodec&) = delete;
    CFrameCodec& operator=(const CFrameCodec&) = delete;

    // 0 (unframed), 1000..1002 or 1256..1258; false, keeping the protocol,
    // for any other number. The initial protocol is 0.
    bool SetProtocol(int protocol);
    [[nodiscard]] int Protocol() const { return m_protocol; }
    [[nodiscard]] bool Framed() const { return m_info.framed; }
    [[nodiscard]] uint8_t CipherKind() const { return m_info.cipherKind; }
    [[nodiscard]] uint8_t Compressed() const { return m_info.compressed; }

    // The initial key of every handshake (all zero until set).
    void SetInitKey(std::span<const uint8_t, kInitKeySize> key);
    // Both keys := the initial key, the rest of each zero.
    void ResetKeys();
    // Under Cipher::SessionDes both keys become the answer's session key;
    // under every other kind the keys stay as they are.
    void ApplySessionKey(const SHandshakeAnswer& answer);

    [[nodiscard]] std::span<const uint8_t, kKeySize> SendKey() const { return m_sendKey; }
    [[nodiscard]] std::span<const uint8_t, kKeySize> RecvKey() const { return m_recvKey; }

    // Builds one frame from a header whose FrameType, Flags, Mark2, Mark3,
    // CipherKind, Compressed and Sequence are set; fills in the lengths, the
    // final compression flag and the CRC. An empty text gives a header-only
    // frame. Under the rolling kinds the send key moves on to the key that the
    // frame carries, after the frame is built with the previous one.
    SPackedFrame PackFrame(SOVIFrameHead& head, std::span<const uint8_t> text);

    // Resets both keys to the initial key, then builds the handshake frame
    // with the next process-wide sequence number.
    SPackedFrame PackHandshake(const SHandshakeIdentity& identity);

    // A login or data frame of the connection's kind with the next
    // process-wide sequence number.
    SPackedFrame PackData(std::string_view text);

    // The client's heartbeat: a header-only frame numbered by the codec's own
    // counter (1, 2, ...).
    HeadBytes PackHeartbeat();

    // Decodes the body of a frame whose header passed CheckReceivedHead.
    // `body` must be exactly the frame's padded body; it is deciphered in
    // place. Under the rolling kinds the receive key moves on to the key that
    // the frame carries, on success only. StoredLen 0 has no body to decode:
    // such a frame's text is empty and it needs no call.
    SUnpacked UnpackFrame(const SOVIFrameHead& head, std::span<uint8_t> body);

private:
    struct SBuffers;

    KeyMaker m_keyMaker;
    int m_protocol = 0;
    SProtocol m_info{};
    uint32_t m_heartSeq = 1;
    std::array<uint8_t, kInitKeySize> m_initKey{};
    std::array<uint8_t, kKeySize> m_sendKey{};
    std::array<uint8_t, kKeySize> m_recvKey{};
    std::unique_ptr<SBuffers> m_buf;
    CLzoCodec m_lzo;
};

}  // namespace ov::transport
