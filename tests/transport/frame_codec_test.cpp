// Frame building and decoding: exact bytes against independently built
// frames, the receipt checks, compression, the key roll, handshake and
// heartbeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "transport/frame_codec.h"
#include "transport/frame_test_support.h"
#include "transport/lzo_codec.h"

namespace ov::transport {
namespace {

using test::AsBytes;
using test::CountingKeys;
using test::FromHex;
using test::MakeText;
using test::Prepare;
using test::ToHex;

// The two lengths and the CRC stay at their defaults because PackFrame sees the text first. The
// sequence is a parameter, so a test can fix the number that the exact bytes, and under kind 2 the
// enciphered body, depend on.
SOVIFrameHead DataHead(const CFrameCodec& codec, uint32_t sequence)
{
    SOVIFrameHead head{FrameType::Data, kSendFlags, kSendMark2, kMark3Framed, codec.CipherKind(), codec.Compressed()};
    head.Sequence = sequence;
    return head;
}

// Decodes a whole frame (header and body) with the receiving codec.
SUnpacked Receive(CFrameCodec& codec, std::span<const uint8_t> frame, std::vector<uint8_t>& copy)
{
    // UnpackFrame takes a writable span, so it gets a copy and the caller's frame stays usable for
    // a second decode. The buffer belongs to the caller, which keeps it alive for as long as it
    // reads the result.
    copy.assign(frame.begin(), frame.end());
    SOVIFrameHead head;
    // EXPECT and not ASSERT, because a fatal gtest assertion can only be used in a function
    // returning void. A refused header is therefore recorded as a failure and decoding still goes
    // on.
    EXPECT_EQ(CheckReceivedHead(std::span<const uint8_t, kHeadSize>(copy.data(), kHeadSize), head), EFrameError::None);
    // A header-only frame has no body to decipher or check, so UnpackFrame is not called and the
    // default result is returned.
    if (head.StoredLen == 0) {
        return {};
    }
    // Everything behind the header is passed on, cipher padding included. UnpackFrame expects the
    // padded length exactly and refuses a body that is one byte shorter or longer.
    return codec.UnpackFrame(head, std::span<uint8_t>(copy).subspan(kHeadSize));
}

// The view copies nothing, so the bytes must outlive it. The length is given explicitly because
// keys and fixed-width fields need not end in a NUL and may contain some.
std::string_view AsText(std::span<const uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The same text under protocols 1000, 1001 and 1002: type 3, sequence
// 0x11223344, the 24-byte initial key "ovtrade-initial-key-0001" (DES key
// "ovtrade-") and, under 1001, the new key "10000001".
//
// Produced outside this code: header packed little-endian with Python's
// struct.pack("<BBBBBBHHI", ...); header and body CRCs with Python's
// binascii.crc_hqx(data, 0), packed high byte first; the body zero-padded to 8
// bytes, under 1002 XORed with struct.pack("<I", 0x11223344) repeated; then
// enciphered with
//   openssl enc -des-ecb -nopad -K 6f7674726164652d -provider legacy -provider default
TEST(FrameCodec, FramesMatchIndependentlyBuiltBytes)
{
    // The text is 29 bytes. With the 2-byte body CRC in front, PlainLen is 31 (0x1f); under 1001
    // the 8-byte next key sits between CRC and text and makes it 39 (0x27). The lengths in the
    // header leave out the padding: the bodies that follow are 31, 40 and 32 bytes long.
    constexpr std::string_view kText = "Q|42|6021|0|P#|9999|trader01|";
    struct {
        int protocol;
        const char* frame;
    } cases[] = {
        {1000, "0309000100001f001f00443322117a2eac7b517c34327c363032317c307c50237c393939397c74726164657230317c"},
        {1001,
         "03090001010027002700443322116fa30b20a5dad07dbc80fb06c5a85717ab4fe006bf375f305fd2d77bd46e60c699ce52c774d4b327"
         "2b16"},
        {1002, "0309000102001f001f0044332211a4a48c22a726090265fd8e75987af539cc972924f851723afa0ef83d2baf80fd76e7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protocol);
        // The counting source is shared by the passes of this loop, so it is restarted for each
        // one. Otherwise the key carried under 1001 would depend on what was drawn before, and the
        // fixed bytes would not match.
        test::ResetCountingKeys();
        CFrameCodec sender(CountingKeys);
        Prepare(sender, c.protocol);
        SOVIFrameHead head = DataHead(sender, 0x11223344);
        // The frame is enciphered under the key held before the call, and the send key moves to
        // the carried one afterwards. That is why the fixture was made with "ovtrade-" although
        // the sender ends up holding "10000001".
        SPackedFrame packed = sender.PackFrame(head, AsBytes(kText));
        ASSERT_TRUE(packed.ok());
        EXPECT_EQ(ToHex(packed.bytes), c.frame);

        CFrameCodec receiver;
        Prepare(receiver, c.protocol);
        auto fixture = FromHex(c.frame);
        std::vector<uint8_t> copy;
        SUnpacked got = Receive(receiver, fixture, copy);
        ASSERT_TRUE(got.ok()) << FrameErrorText(got.error);
        EXPECT_EQ(got.text, kText);
        // Reading one byte past the view is intended here: the decoder promises a NUL behind the
        // text, so that it can also be used as a C string.
        EXPECT_EQ(got.text.data()[got.text.size()], '\0');

        // Under the rolling kind both ends now hold the key the frame carried;
        // otherwise both keep the initial key.
        std::string_view next = c.protocol == 1001 ? "10000001" : "ovtrade-";
        EXPECT_EQ(AsText(sender.SendKey().first(8)), next);
        EXPECT_EQ(AsText(receiver.RecvKey().first(8)), next);
    }
}

// A framed protocol number is 1000 plus the cipher kind, plus 256 when compression is on: 1257 =
// 1000 + 256 + 1. Protocol 0 is valid but unframed. The refused numbers lie directly beside the
// two valid groups, where a wrong range check would show.
TEST(FrameCodec, ProtocolsGiveCipherKindAndCompression)
{
    struct {
        int protocol;
        bool valid;
        bool framed;
        uint8_t kind;
        uint8_t compressed;
    } cases[] = {
        {0, true, false, 0, 0},     {1000, true, true, 0, 0},   {1001, true, true, 1, 0},   {1002, true, true, 2, 0},
        {1256, true, true, 0, 1},   {1257, true, true, 1, 1},   {1258, true, true, 2, 1},   {999, false, false, 0, 0},
        {1003, false, false, 0, 0}, {1255, false, false, 0, 0}, {1259, false, false, 0, 0}, {-1, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        auto info = DescribeProtocol(c.protocol);
        // This has to be an ASSERT: the checks below dereference info for the valid rows, which
        // must not happen on an empty optional.
        ASSERT_EQ(info.has_value(), c.valid) << c.protocol;
        CFrameCodec codec;
        // A known protocol is set first, so that a refused SetProtocol can be seen to leave the
        // earlier one in place and not a half-changed codec.
        codec.SetProtocol(1001);
        EXPECT_EQ(codec.SetProtocol(c.protocol), c.valid) << c.protocol;
        EXPECT_EQ(codec.Protocol(), c.valid ? c.protocol : 1001);
        if (c.valid) {
            EXPECT_EQ(info->framed, c.framed) << c.protocol;
            EXPECT_EQ(info->cipherKind, c.kind) << c.protocol;
            EXPECT_EQ(info->compressed, c.compressed) << c.protocol;
        }
    }
}

// Kinds 1 and 2 pad to a multiple of 8, kind 3 to a multiple of 24, and kinds 0 and 4 not at all.
// The key length is what a frame carries for the next one, so it is 0 for SessionDes, which
// enciphers but sends no key along. A length that is already a multiple stays as it is.
TEST(FrameCodec, PaddingAndKeyLengthPerCipherKind)
{
    struct {
        uint8_t kind;
        size_t key;
        size_t padded17;
        size_t padded24;
    } cases[] = {
        {Cipher::None, 0, 17, 24},   {Cipher::RollingDes, 8, 24, 24}, {Cipher::SessionDes, 0, 24, 24},
        {Cipher::Key24, 24, 24, 24}, {Cipher::Reserved4, 0, 17, 24},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyLength(c.kind), c.key) << int(c.kind);
        EXPECT_EQ(PaddedLength(17, c.kind), c.padded17) << int(c.kind);
        EXPECT_EQ(PaddedLength(24, c.kind), c.padded24) << int(c.kind);
    }
    // 25 bytes tell the two block sizes apart: rounding up to 8 would give 32, rounding up to 24
    // gives 48.
    EXPECT_EQ(PaddedLength(25, Cipher::Key24), 48u);
    EXPECT_EQ(PaddedLength(0, Cipher::RollingDes), 0u);
}

// Protocol 1257 with a 100-byte text: the 108 key-and-text bytes are stored
// compressed exactly when LZO makes them shorter than 110 bytes, so LZO's 108
// and 109 bytes (no gain, or one byte more) go out compressed and 110 does
// not. Noise with one repeated stretch of 9, 10 or 12 bytes lands on 110, 109
// and 108.
TEST(FrameCodec, HundredByteTextUnderProtocol1257)
{
    // The replaced stretch and its substitute have the same length, so the text stays at 100 bytes
    // and only its compressibility changes. substr makes its own string, so replace does not read
    // from the text it is changing.
    auto withRepeat = [](size_t len) {
        std::string text = MakeText(100, true);
        return text.replace(60, len, text.substr(20, len));
    };
    const std::string texts[] = {MakeText(100, false), MakeText(100, true), withRepeat(9), withRepeat(10),
                                 withRepeat(12)};
    // The lengths reached are collected so that the end of the test can prove the boundary cases
    // really occurred. Without that, a change in MakeText or in LZO could leave the rule untested
    // while everything passes.
    std::set<size_t> lzoLengths;
    for (const std::string& text : texts) {
        test::ResetCountingKeys();
        CFrameCodec sender(CountingKeys);
        Prepare(sender, 1257);
        SPackedFrame packed = sender.PackData(text);
        ASSERT_TRUE(packed.ok());

        // What LZO itself makes of the key "10000001" and the text.
        std::string plain = "10000001" + text;
        CLzoCodec lzo;
        std::vector<uint8_t> out(CLzoCodec::MaxCompressedSize(plain.size()));
        size_t lzoLen = lzo.Compress(AsBytes(plain), out).value();
        lzoLengths.insert(lzoLen);
        SCOPED_TRACE(testing::Message() << "LZO length " << lzoLen);
        // 110 is PlainLen: 2 bytes of CRC, 8 of key and 100 of text. The LZO output is compared
        // with it without its own CRC, which is why 109 still counts as a gain.
        bool compressed = lzoLen < 110;

        SOVIFrameHead head = DecodeHead(packed.bytes.first<kHeadSize>());
        EXPECT_EQ(head.PlainLen, 110);
        EXPECT_EQ(head.Compressed, compressed ? 1 : 0);
        // StoredLen adds the CRC to the LZO output. An LZO length of 108 is stored as 110, equal
        // to PlainLen, and 109 as 111, which is even larger. The two lengths therefore can't tell
        // whether a body is compressed; only the flag does.
        EXPECT_EQ(head.StoredLen, compressed ? lzoLen + 2 : 110u);
        // Rounded up to the 8-byte DES block: stored lengths of 110 and 111 both give a body of
        // 112 bytes. The header's StoredLen keeps the length before padding.
        EXPECT_EQ(packed.bytes.size(), kHeadSize + (head.StoredLen + 7) / 8 * 8);

        CFrameCodec receiver;
        Prepare(receiver, 1257);
        std::vector<uint8_t> copy;
        SUnpacked got = Receive(receiver, packed.bytes, copy);
        ASSERT_TRUE(got.ok()) << FrameErrorText(got.error);
        EXPECT_EQ(got.text, text);
    }
    for (size_t boundary : {108u, 109u, 110u}) {
        EXPECT_EQ(lzoLengths.count(boundary), 1u) << "no text reached an LZO length of " << boundary;
    }
}

// Round trips of every compressing protocol over small to largest texts; a
// text that LZO cannot shrink goes out uncompressed, and a text one byte too
// long for a frame is refused.
TEST(FrameCodec, TextsRoundTripUpToTheLargestFrame)
{
    for (int protocol : {1256, 1257, 1258}) {
        // Both codecs live through all sizes of one protocol. Under 1257 each frame brings the key
        // for the next, so every frame packed here must also be received, and in the same order,
        // or the next one fails its body CRC.
        CFrameCodec sender;
        CFrameCodec receiver;
        Prepare(sender, protocol);
        Prepare(receiver, protocol);
        // PlainLen also counts the body CRC and the next key, so the room for text depends on the
        // kind. ReceiptChecks accepts a PlainLen up to 8192; with that limit 8190 bytes of text
        // fit under 1256 and 1258, and 8182 under 1257.
        const size_t largest = kMaxPlainLen - 2 - KeyLength(sender.CipherKind());
        for (size_t size : {size_t{1}, size_t{2}, size_t{17}, size_t{1000}, largest}) {
            for (bool noisy : {false, true}) {
                SCOPED_TRACE(testing::Message() << protocol << " size " << size << (noisy ? " noisy" : ""));
                std::string text = MakeText(size, noisy);
                SPackedFrame packed = sender.PackData(text);
                ASSERT_TRUE(packed.ok());
                SOVIFrameHead head = DecodeHead(packed.bytes.first<kHeadSize>());
                // Plain texts below 100 bytes are left out of the flag check, since very short
                // ones may not shrink. Their round trip is still checked.
                if (noisy) {
                    EXPECT_EQ(head.Compressed, 0);
                } else if (size >= 100) {
                    EXPECT_EQ(head.Compressed, 1);
                }
                std::vector<uint8_t> copy;
                SUnpacked got = Receive(receiver, packed.bytes, copy);
                ASSERT_TRUE(got.ok()) << FrameErrorText(got.error);
                EXPECT_EQ(got.text, text);
            }
        }
        // The receiver sees neither this refused text nor the empty one after it. That does no
        // harm because both codecs are dropped at the end of this pass.
        EXPECT_EQ(sender.PackData(MakeText(largest + 1, false)).error, EFrameError::TextTooLong);
        EXPECT_TRUE(sender.PackData("").ok()) << "an empty text is a header-only frame";
    }
}

// The buffers are sized once for the longest text and reused, so bytes of earlier rounds remain in
// them. Only the first n packed bytes and the first size unpacked bytes belong to the current
// round.
TEST(Lzo, RoundTripOfEveryLengthUpTo8192)
{
    CLzoCodec lzo;
    const std::string source = MakeText(4096, false) + MakeText(4096, true);
    std::vector<uint8_t> packed(CLzoCodec::MaxCompressedSize(source.size()));
    std::vector<uint8_t> unpacked(source.size());
    for (size_t size = 1; size <= source.size(); ++size) {
        // The text is taken from the end of the source. Sizes up to 4096 are therefore pure noise,
        // and larger ones put a growing stretch of plain text before it, so the test covers input
        // that does not shrink as well as input that does.
        auto text = AsBytes(std::string_view(source).substr(source.size() - size));
        auto n = lzo.Compress(text, packed);
        ASSERT_TRUE(n.has_value()) << size;
        // The span must end where the stream ends. Passing the whole buffer would hand over
        // leftover bytes, and Decompress refuses anything behind the end of the stream.
        auto m = CLzoCodec::Decompress(std::span<const uint8_t>(packed.data(), *n), unpacked);
        ASSERT_EQ(m, size);
        ASSERT_TRUE(std::equal(text.begin(), text.end(), unpacked.begin())) << size;
    }
}

TEST(Lzo, RefusesDamagedStreamsAndShortBuffers)
{
    CLzoCodec lzo;
    std::string text = MakeText(1000, false);
    std::vector<uint8_t> packed(CLzoCodec::MaxCompressedSize(text.size()));
    size_t n = lzo.Compress(AsBytes(text), packed).value();
    std::vector<uint8_t> out(text.size());
    auto whole = std::span<const uint8_t>(packed.data(), n);
    // The undamaged stream is decoded first, into a buffer of exactly the right size. Each refusal
    // below then comes from the one thing that was changed.
    EXPECT_EQ(CLzoCodec::Decompress(whole, out), text.size());
    EXPECT_FALSE(CLzoCodec::Decompress(whole.first(n - 1), out)) << "truncated stream";
    EXPECT_FALSE(CLzoCodec::Decompress(whole, std::span<uint8_t>(out).first(text.size() - 1))) << "output bound";
    std::vector<uint8_t> longer(whole.begin(), whole.end());
    longer.push_back(0);
    EXPECT_FALSE(CLzoCodec::Decompress(longer, out)) << "bytes after the end of the stream";
    // Compress checks the room against the worst case and not against the result. This text would
    // shrink well below the buffer, yet one byte less than MaxCompressedSize is refused.
    std::vector<uint8_t> tooSmall(CLzoCodec::MaxCompressedSize(text.size()) - 1);
    EXPECT_FALSE(lzo.Compress(AsBytes(text), tooSmall)) << "output below the worst case";
}

// Under kind 2 the body is XORed with the sequence number before DES, and no key travels in the
// frame. Text and key are the same for all three frames here, so a difference between the bodies
// can only come from the sequence.
TEST(FrameCodec, SessionDesBodyDependsOnTheSequence)
{
    CFrameCodec sender;
    Prepare(sender, 1002);
    std::string text = MakeText(64, false);
    std::vector<std::vector<uint8_t>> bodies;
    // In little-endian order 1 and 0x01000000 are 01 00 00 00 and 00 00 00 01. The pair shows that
    // the highest byte of the number counts as well as the lowest, and in its own place.
    for (uint32_t sequence : {1u, 2u, 0x01000000u}) {
        SOVIFrameHead head = DataHead(sender, sequence);
        SPackedFrame packed = sender.PackFrame(head, AsBytes(text));
        ASSERT_TRUE(packed.ok());
        // The header is left out because its sequence and CRC differ anyway. The body is copied
        // because packed.bytes is only a span, and the sender packs again in the next round.
        bodies.emplace_back(packed.bytes.begin() + kHeadSize, packed.bytes.end());
    }
    EXPECT_NE(bodies[0], bodies[1]);
    EXPECT_NE(bodies[0], bodies[2]);
    EXPECT_NE(bodies[1], bodies[2]);
}

// Accepted types are 1 to 4, alone or with 0x80 added, and the refused rows lie just outside both
// ranges. Each row changes one rule's fields in a header that is otherwise accepted, so the
// expected error names the check that stopped it.
TEST(FrameCodec, ReceiptChecks)
{
    struct {
        const char* name;
        std::function<void(SOVIFrameHead&)> change;
        EFrameError expected;
    } cases[] = {
        {"as sent", [](SOVIFrameHead&) {}, EFrameError::None},
        {"heartbeat answer", [](SOVIFrameHead& h) { h.FrameType = 0x82; }, EFrameError::None},
        {"type 4", [](SOVIFrameHead& h) { h.FrameType = 4; }, EFrameError::None},
        {"type 0x84", [](SOVIFrameHead& h) { h.FrameType = 0x84; }, EFrameError::None},
        {"flags 0", [](SOVIFrameHead& h) { h.Flags = 0; }, EFrameError::None},
        {"Mark2 1", [](SOVIFrameHead& h) { h.Mark2 = 1; }, EFrameError::None},
        {"Mark3 any", [](SOVIFrameHead& h) { h.Mark3 = 0xFF; }, EFrameError::None},
        {"kind 4", [](SOVIFrameHead& h) { h.CipherKind = 4; }, EFrameError::None},
        {"largest lengths",
         [](SOVIFrameHead& h) {
             // The upper limits are inclusive and differ: StoredLen may reach twice the largest
             // PlainLen. The rows with 8193 and 16385 go one past each.
             h.PlainLen = 8192;
             h.StoredLen = 16384;
         },
         EFrameError::None},
        {"header only",
         [](SOVIFrameHead& h) {
             h.PlainLen = 0;
             h.StoredLen = 0;
         },
         EFrameError::None},
        {"type 0", [](SOVIFrameHead& h) { h.FrameType = 0; }, EFrameError::FrameType},
        {"type 5", [](SOVIFrameHead& h) { h.FrameType = 5; }, EFrameError::FrameType},
        {"type 0x80", [](SOVIFrameHead& h) { h.FrameType = 0x80; }, EFrameError::FrameType},
        {"type 0x85", [](SOVIFrameHead& h) { h.FrameType = 0x85; }, EFrameError::FrameType},
        {"flag 0x02", [](SOVIFrameHead& h) { h.Flags = 0x0B; }, EFrameError::Flags},
        {"flag 0x80", [](SOVIFrameHead& h) { h.Flags = 0x89; }, EFrameError::Flags},
        {"Mark2 2", [](SOVIFrameHead& h) { h.Mark2 = 2; }, EFrameError::Mark2},
        {"kind 5", [](SOVIFrameHead& h) { h.CipherKind = 5; }, EFrameError::CipherKind},
        {"compressed 2", [](SOVIFrameHead& h) { h.Compressed = 2; }, EFrameError::Compressed},
        {"PlainLen 8193", [](SOVIFrameHead& h) { h.PlainLen = 8193; }, EFrameError::PlainLen},
        {"StoredLen 16385", [](SOVIFrameHead& h) { h.StoredLen = 16385; }, EFrameError::StoredLen},
        {"StoredLen 0, PlainLen 5",
         [](SOVIFrameHead& h) {
             // Both lengths must be zero or neither. The mixed cases, in both directions, are
             // reported against StoredLen, even where PlainLen is the one that is zero.
             h.PlainLen = 5;
             h.StoredLen = 0;
         },
         EFrameError::StoredLen},
        {"PlainLen 0, StoredLen 5",
         [](SOVIFrameHead& h) {
             h.PlainLen = 0;
             h.StoredLen = 5;
         },
         EFrameError::StoredLen},
    };
    for (const auto& c : cases) {
        SOVIFrameHead head{
            FrameType::DataAnswer, kSendFlags, kSendMark2, kMark3Framed, Cipher::RollingDes, 1, 120, 80, 77};
        c.change(head);
        HeadBytes bytes;
        // The header is encoded after the change, so its CRC is correct for the altered fields.
        // Otherwise the bad rows would stop at the header CRC and never reach the check they are
        // meant for.
        EncodeHead(head, bytes);
        SOVIFrameHead got;
        EXPECT_EQ(CheckReceivedHead(bytes, got), c.expected) << c.name;
        if (c.expected == EFrameError::None) {
            EXPECT_EQ(got.Sequence, head.Sequence) << c.name;
            EXPECT_EQ(got.PlainLen, head.PlainLen) << c.name;
            EXPECT_EQ(got.StoredLen, head.StoredLen) << c.name;
        }
        // Any changed bit, CRC bytes included, fails the header CRC first.
        for (size_t bit = 0; bit < 8 * kHeadSize; bit += 7) {
            // Steps of 7 through the 128 bits flip 19 bits in turn, touch each of the 16 bytes and
            // reach each bit position within a byte. For rows with a bad field the answer is still
            // HeadCrc, which shows that the CRC is checked before any field is judged.
            HeadBytes damaged = bytes;
            damaged[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
            EXPECT_EQ(CheckReceivedHead(damaged, got), EFrameError::HeadCrc) << c.name << " bit " << bit;
        }
    }
}

// Multi-byte fields have different bytes, so a swapped order can't go unnoticed: 0x1234 becomes 34
// 12 and the sequence becomes ef cd ab 89. The CRC 0x26A4 is the exception and stays 26 a4.
TEST(FrameCodec, HeaderIsLittleEndianWithTheCrcHighByteFirst)
{
    SOVIFrameHead head{0x83, 0x09, 0x00, 0x01, 0x02, 0x01, 0x1234, 0x0567, 0x89ABCDEF};
    HeadBytes bytes;
    EncodeHead(head, bytes);
    // Python: h = struct.pack("<BBBBBBHHI", 0x83, 9, 0, 1, 2, 1, 0x1234, 0x567, 0x89ABCDEF);
    // h + struct.pack(">H", binascii.crc_hqx(h, 0))
    EXPECT_EQ(ToHex(bytes), "83090001020134126705efcdab8926a4");
    // EncodeHead also writes the CRC it computed back into the header it was given, not only into
    // the bytes.
    EXPECT_EQ(head.HeadCrc, 0x26A4);
    SOVIFrameHead back = DecodeHead(bytes);
    EXPECT_EQ(back.PlainLen, 0x1234);
    EXPECT_EQ(back.StoredLen, 0x0567);
    EXPECT_EQ(back.Sequence, 0x89ABCDEFu);
    EXPECT_EQ(back.HeadCrc, 0x26A4);
}

// Under the rolling kind every frame carries the key of the next one: a
// second codec follows the chain frame by frame, and one lost frame breaks it.
TEST(FrameCodec, RollingKeyChainAndALostFrame)
{
    test::ResetCountingKeys();
    CFrameCodec sender(CountingKeys);
    Prepare(sender, 1001);
    std::vector<std::vector<uint8_t>> frames;
    std::vector<std::string> texts;
    for (int i = 0; i < 5; ++i) {
        // The growing filler gives PlainLen values of 24, 31, 38, 45 and 52, so the chain runs
        // over frames with no padding and with different amounts of it.
        texts.push_back("A|" + std::to_string(i) + "|" + MakeText(10 + 7 * i, false));
        SPackedFrame packed = sender.PackData(texts.back());
        ASSERT_TRUE(packed.ok());
        frames.emplace_back(packed.bytes.begin(), packed.bytes.end());
    }
    // One key is drawn per frame, and the fifth frame carried the fifth key. The sender already
    // holds it for a sixth frame.
    EXPECT_EQ(AsText(sender.SendKey().first(8)), "10000005");

    CFrameCodec inOrder;
    Prepare(inOrder, 1001);
    for (size_t i = 0; i < frames.size(); ++i) {
        std::vector<uint8_t> copy;
        SUnpacked got = Receive(inOrder, frames[i], copy);
        ASSERT_TRUE(got.ok()) << "frame " << i << ": " << FrameErrorText(got.error);
        EXPECT_EQ(got.text, texts[i]);
    }

    CFrameCodec lostOne;
    Prepare(lostOne, 1001);
    std::vector<uint8_t> copy;
    ASSERT_TRUE(Receive(lostOne, frames[0], copy).ok());
    // Frame 1 carried "10000002", under which frame 2 is enciphered. This codec skipped frame 1
    // and still holds "10000001" from frame 0, so it deciphers to wrong bytes and the body CRC
    // gives it away.
    SUnpacked got = Receive(lostOne, frames[2], copy);
    EXPECT_EQ(got.error, EFrameError::BodyCrc);
    EXPECT_TRUE(got.text.empty());
    EXPECT_EQ(AsText(lostOne.RecvKey().first(8)), "10000001") << "a refused frame does not move the key";
}

// Kinds 3 and 4 come from no protocol of ours but are accepted on receipt:
// kind 3 carries a 24-byte next key and pads to 24 bytes, kind 4 is plain.
TEST(FrameCodec, CipherKindsThreeAndFour)
{
    for (uint8_t kind : {Cipher::Key24, Cipher::Reserved4}) {
        SCOPED_TRACE(int(kind));
        test::ResetCountingKeys();
        CFrameCodec sender(CountingKeys);
        CFrameCodec receiver;
        // Protocol 1000 stands for kind 0, yet frames of another kind are packed and read below.
        // PackFrame and UnpackFrame go by the kind in the header they are given, not by the
        // codec's protocol.
        Prepare(sender, 1000);
        Prepare(receiver, 1000);
        // The second frame is needed to show that the 24-byte key carried by the first was taken
        // over at both ends; the first alone would decode under the initial key.
        for (std::string_view text : {"A|1|first|", "A|2|second|"}) {
            SOVIFrameHead head{FrameType::DataAnswer, kSendFlags, kSendMark2, kMark3Framed, kind, 0};
            SPackedFrame packed = sender.PackFrame(head, AsBytes(text));
            ASSERT_TRUE(packed.ok());
            // PackFrame fills the lengths into the caller's header. For kind 3 the first text
            // gives 10 + 2 + 24 = 36 bytes, padded to 48; for kind 4 it gives 12 and no padding.
            EXPECT_EQ(head.PlainLen, text.size() + 2 + KeyLength(kind));
            EXPECT_EQ(packed.bytes.size(), kHeadSize + PaddedLength(head.StoredLen, kind));
            std::vector<uint8_t> copy;
            SUnpacked got = Receive(receiver, packed.bytes, copy);
            ASSERT_TRUE(got.ok()) << FrameErrorText(got.error);
            EXPECT_EQ(got.text, text);
        }
        // A 24-byte key is made of three 8-digit draws. The first frame used up numbers 1 to 3, so
        // the second carries 4 to 6. Kind 4 carries no key, and the initial one stays in place.
        std::string_view key = kind == Cipher::Key24 ? "100000041000000510000006" : test::kInitKeyText;
        EXPECT_EQ(AsText(receiver.RecvKey().first(24)), key);
        EXPECT_EQ(AsText(sender.SendKey().first(24)), key);
    }
}

// The sample is 6 bytes of text, so PlainLen and StoredLen are both 8, and under protocol 1000 it
// is neither enciphered nor padded. A changed body byte is thus exactly one changed text or CRC
// byte. Headers go straight to UnpackFrame, so these refusals are its own and don't rely on
// CheckReceivedHead.
TEST(FrameCodec, UnpackRefusesBodiesThatDoNotFitTheHeader)
{
    CFrameCodec sender;
    Prepare(sender, 1000);
    SPackedFrame packed = sender.PackData("A|1|2|");
    ASSERT_TRUE(packed.ok());
    const SOVIFrameHead good = DecodeHead(packed.bytes.first<kHeadSize>());
    const std::vector<uint8_t> body(packed.bytes.begin() + kHeadSize, packed.bytes.end());

    struct {
        const char* name;
        std::function<void(SOVIFrameHead&, std::vector<uint8_t>&)> change;
        EFrameError expected;
    } cases[] = {
        {"body one byte short", [](SOVIFrameHead&, std::vector<uint8_t>& b) { b.pop_back(); }, EFrameError::BodyLength},
        {"body one byte long", [](SOVIFrameHead&, std::vector<uint8_t>& b) { b.push_back(0); },
         EFrameError::BodyLength},
        {"StoredLen 2",
         [](SOVIFrameHead& h, std::vector<uint8_t>& b) {
             // The body is cut to match, so its size is not the reason for the refusal. Two stored
             // bytes hold only the CRC and leave nothing for the text.
             h.StoredLen = 2;
             b.resize(2);
         },
         EFrameError::BodyLength},
        {"PlainLen 2", [](SOVIFrameHead& h, std::vector<uint8_t>&) { h.PlainLen = 2; }, EFrameError::BodyLength},
        {"rolling kind, PlainLen 10 leaves no text",
         [](SOVIFrameHead& h, std::vector<uint8_t>& b) {
             // Under the rolling kind 10 bytes are used up by the CRC and the next key. The body
             // is given the padded size for this kind, which keeps its length correct and leaves
             // PlainLen as the only fault.
             h.CipherKind = Cipher::RollingDes;
             h.PlainLen = 10;
             b.resize(PaddedLength(h.StoredLen, h.CipherKind));
         },
         EFrameError::BodyLength},
        {"PlainLen one more", [](SOVIFrameHead& h, std::vector<uint8_t>&) { ++h.PlainLen; },
         EFrameError::LengthMismatch},
        {"flagged compressed, not LZO", [](SOVIFrameHead& h, std::vector<uint8_t>&) { h.Compressed = 1; },
         EFrameError::None},
        {"body byte changed", [](SOVIFrameHead&, std::vector<uint8_t>& b) { b[3] ^= 1; }, EFrameError::BodyCrc},
        {"body CRC changed", [](SOVIFrameHead&, std::vector<uint8_t>& b) { b[0] ^= 1; }, EFrameError::BodyCrc},
    };
    for (const auto& c : cases) {
        SOVIFrameHead head = good;
        // Every case gets its own header, body and receiver, because UnpackFrame works on a
        // writable span and a changed body must not carry over into the next case.
        std::vector<uint8_t> damaged = body;
        c.change(head, damaged);
        CFrameCodec receiver;
        Prepare(receiver, 1000);
        SUnpacked got = receiver.UnpackFrame(head, damaged);
        EXPECT_EQ(got.error, c.expected) << c.name;
        if (c.expected == EFrameError::None) {
            EXPECT_EQ(got.text, "A|1|2|") << c.name << ": stored bytes that do not decompress count as they are";
        } else {
            EXPECT_TRUE(got.text.empty()) << c.name;
        }
    }
}

// The request is a fixed layout: two bytes for kind and compression, then NUL-padded text fields,
// with the two client ids as little-endian numbers at 82. The offsets follow from the widths, such
// as 2 + 30 = 32 and 32 + 30 = 62, so a change to one width moves every later field.
TEST(FrameCodec, HandshakeRequestLayout)
{
    SHandshakeIdentity id;
    id.identity1 = "first identity";
    id.identity2 = std::string_view("a very long second identity that does not fit");
    id.clientId1 = 0x01020304;
    // This number is above the signed 32-bit range. It is 0xEE6B2800 and must appear as 00 28 6b
    // ee.
    id.clientId2 = 4000000000u;
    id.mac = "00-1A-2B-3C-4D-5E";
    id.localIp = "192.168.100.200";
    id.user = "trader01";
    id.password = "secret";
    // The array is not initialised, so the NUL padding and the zero tail checked below have to be
    // written by BuildHandshakeRequest itself.
    std::array<uint8_t, kHandshakeRequestSize> req;
    BuildHandshakeRequest(Cipher::RollingDes, 1, id, req);

    auto field = [&](size_t at, size_t width) { return AsText(std::span<const uint8_t>(req).subspan(at, width)); };
    // Besides returning the text, this checks that the last byte of the field is a NUL and that
    // nothing else follows the first NUL. Leftover bytes behind a short value would be caught
    // here.
    auto text = [&](size_t at, size_t width) {
        std::string_view f = field(at, width);
        EXPECT_EQ(f.back(), '\0') << "field at " << at << " ends with a NUL";
        EXPECT_EQ(f.find_first_not_of('\0', f.find('\0')), std::string_view::npos) << "NUL-padded at " << at;
        return f.substr(0, f.find('\0'));
    };
    EXPECT_EQ(req[0], Cipher::RollingDes);
    EXPECT_EQ(req[1], 1);
    EXPECT_EQ(text(2, 30), "first identity");
    // Of the 30 bytes the last is kept for the NUL, so an overlong value is cut to 29 characters
    // and not refused.
    EXPECT_EQ(text(32, 30), id.identity2.substr(0, 29));
    EXPECT_EQ(text(62, 20), "OVINTER.DLL");
    EXPECT_EQ(ToHex(std::span<const uint8_t>(req).subspan(82, 8)),
              "04030201"
              "00286bee");
    EXPECT_EQ(text(90, 22), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(text(112, 20), "192.168.100.200");
    EXPECT_EQ(text(132, 20), "trader01");
    EXPECT_EQ(text(152, 20), "secret");
    EXPECT_TRUE(std::all_of(req.begin() + 172, req.end(), [](uint8_t b) { return b == 0; }));
}

// A handshake restarts both key chains from the initial key, whatever frames
// went before, and is itself enciphered under it.
TEST(FrameCodec, HandshakeFrameStartsFromTheInitialKey)
{
    for (int protocol : {1001, 1257, 1258}) {
        SCOPED_TRACE(protocol);
        CFrameCodec client;
        Prepare(client, protocol);
        // Under 1001 and 1257 these two frames move the client's send key away from the initial
        // one. The gateway below is new and holds the initial key, so it can read the handshake
        // only if packing it reset the chain.
        ASSERT_TRUE(client.PackData("A|1|").ok());
        ASSERT_TRUE(client.PackData("A|2|").ok());

        SHandshakeIdentity id;
        id.user = "trader01";
        id.password = "secret";
        SPackedFrame packed = client.PackHandshake(id);
        ASSERT_TRUE(packed.ok());
        SOVIFrameHead head = DecodeHead(packed.bytes.first<kHeadSize>());
        EXPECT_EQ(head.FrameType, FrameType::Handshake);
        EXPECT_EQ(head.Flags, 9);
        EXPECT_EQ(head.Mark2, 0);
        EXPECT_EQ(head.Mark3, 1);
        EXPECT_EQ(head.CipherKind, client.CipherKind());
        EXPECT_EQ(head.Compressed, client.Compressed()) << "the mostly-zero request compresses";
        EXPECT_EQ(head.Sequence, packed.sequence);
        // The receive key is compared here because the send key has already moved on under the
        // rolling kind: the handshake frame itself carries a next key.
        EXPECT_EQ(AsText(client.RecvKey().first(kInitKeySize)), test::kInitKeyText);

        CFrameCodec gateway;
        Prepare(gateway, protocol);
        std::vector<uint8_t> copy;
        SUnpacked got = Receive(gateway, packed.bytes, copy);
        ASSERT_TRUE(got.ok()) << FrameErrorText(got.error);
        std::array<uint8_t, kHandshakeRequestSize> expected;
        // The first two bytes of the request repeat the kind and the compression flag, so the
        // expected request must be built with the client's own values.
        BuildHandshakeRequest(client.CipherKind(), client.Compressed(), id, expected);
        EXPECT_EQ(got.text, AsText(expected));
    }
}

// The answer holds the flag at byte 2, the kind at 3, the 8-character server code at 7 and the
// 32-byte session key at 34. That makes 34 + 32 = 66 bytes the smallest one that can be parsed.
TEST(FrameCodec, HandshakeAnswer)
{
    std::string text(66, '\0');
    text[2] = 'F';
    text[7] = '1';
    text.replace(8, 7, "2345678");
    for (int i = 0; i < 32; ++i) {
        text[34 + i] = static_cast<char>('a' + i % 26);
    }
    auto answer = ParseHandshakeAnswer(text);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->serverFlag, 'F');
    EXPECT_EQ(answer->serverKind, 'A') << "a 0 byte is kind A";
    EXPECT_STREQ(answer->serverCode.data(), "12345678");
    EXPECT_EQ(AsText(answer->sessionKey), text.substr(34, 32));

    std::string other = text;
    other[3] = 'C';
    // A NUL in the first byte of the code is enough to select "99999999", although the bytes
    // "2345678" still stand behind it.
    other[7] = '\0';
    // Longer answers are accepted and the surplus is ignored. The joined string is a temporary
    // that is gone after this statement, so the parsed answer must hold copies and no views into
    // its input.
    answer = ParseHandshakeAnswer(other + "more bytes are carried");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->serverKind, 'C');
    EXPECT_STREQ(answer->serverCode.data(), "99999999");

    // One byte less would cut off the end of the session key, so the whole answer is refused and
    // not parsed in part.
    EXPECT_FALSE(ParseHandshakeAnswer(std::string_view(text).substr(0, 65)));

    // Only the session kind takes the session key, for both directions.
    for (int protocol : {1001, 1002, 1257, 1258}) {
        CFrameCodec codec;
        Prepare(codec, protocol);
        codec.ApplySessionKey(*ParseHandshakeAnswer(text));
        bool session = codec.CipherKind() == Cipher::SessionDes;
        // The session key is compared over its 32 bytes, the untouched initial key over its first
        // 24. Under the rolling kinds the server's session key is ignored, since their keys come
        // from the frames.
        std::string_view expected = session ? std::string_view(text).substr(34, 32) : test::kInitKeyText.substr(0, 24);
        EXPECT_EQ(AsText(codec.SendKey().first(expected.size())), expected) << protocol;
        EXPECT_EQ(AsText(codec.RecvKey().first(expected.size())), expected) << protocol;
    }
}

TEST(FrameCodec, HeartbeatsAndTheAnswerToAServerHeartbeat)
{
    CFrameCodec codec;
    Prepare(codec, 1257);
    // A newly prepared codec numbers its heartbeats from 1 without gaps. They are bare headers
    // with both lengths 0, and Mark3 is 0 where data and handshake frames have 1.
    for (uint32_t expected : {1u, 2u, 3u}) {
        HeadBytes beat = codec.PackHeartbeat();
        SOVIFrameHead head;
        ASSERT_EQ(CheckReceivedHead(beat, head), EFrameError::None);
        EXPECT_EQ(head.FrameType, FrameType::Heartbeat);
        EXPECT_EQ(head.Flags, 9);
        EXPECT_EQ(head.Mark3, 0);
        EXPECT_EQ(head.CipherKind, Cipher::RollingDes);
        EXPECT_EQ(head.Compressed, 1);
        EXPECT_EQ(head.PlainLen, 0);
        EXPECT_EQ(head.StoredLen, 0);
        EXPECT_EQ(head.Sequence, expected);
    }

    // The values differ from those this codec would send, so an answer built from the codec's own
    // settings instead of the received header would be noticed.
    SOVIFrameHead server{FrameType::Heartbeat, 0x08, 1, 0x5A, Cipher::SessionDes, 0, 0, 0, 0xCAFEF00D};
    HeadBytes sent;
    EncodeHead(server, sent);
    HeadBytes answer = AnswerServerHeartbeat(DecodeHead(sent));
    EXPECT_EQ(answer[0], FrameType::HeartbeatAnswer);
    // Bytes 1 to 13 run from the flags to the end of the sequence and must be echoed unchanged.
    // Bytes 14 and 15 are left out because the new type byte calls for a new CRC.
    EXPECT_TRUE(std::equal(sent.begin() + 1, sent.begin() + 14, answer.begin() + 1));
    SOVIFrameHead decoded;
    EXPECT_EQ(CheckReceivedHead(answer, decoded), EFrameError::None) << "the CRC is recomputed";
}

// The request always has sequence 7. A data answer may carry that number or 0, while a handshake
// answer must match exactly. Heartbeats have no answer in this sense, even with the right type and
// number.
TEST(FrameCodec, AnswerMatching)
{
    struct {
        uint8_t request;
        uint8_t answerType;
        uint32_t answerSequence;
        bool matches;
    } cases[] = {
        {FrameType::Handshake, FrameType::HandshakeAnswer, 7, true},
        {FrameType::Handshake, FrameType::HandshakeAnswer, 8, false},
        {FrameType::Handshake, FrameType::HandshakeAnswer, 0, false},
        {FrameType::Handshake, FrameType::DataAnswer, 7, false},
        {FrameType::Data, FrameType::DataAnswer, 7, true},
        {FrameType::Data, FrameType::DataAnswer, 0, true},
        {FrameType::Data, FrameType::DataAnswer, 6, false},
        {FrameType::Data, FrameType::HandshakeAnswer, 7, false},
        {FrameType::Data, FrameType::Data, 7, false},
        {FrameType::Heartbeat, FrameType::HeartbeatAnswer, 7, false},
    };
    for (const auto& c : cases) {
        SOVIFrameHead answer;
        answer.FrameType = c.answerType;
        answer.Sequence = c.answerSequence;
        EXPECT_EQ(IsAnswerTo(answer, c.request, 7), c.matches)
            << int(c.request) << " answered by " << int(c.answerType) << " #" << c.answerSequence;
    }
}

// The lower bound keeps the first digit from being 0, so each number has exactly eight digits and
// fills the key without padding.
TEST(FrameCodec, RandomKeysAreEightDigitsInRange)
{
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::array<uint8_t, kRandomKeySize> key;
        ASSERT_TRUE(MakeRandomKey(key));
        std::string text(key.begin(), key.end());
        ASSERT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << text;
        long value = std::stol(text);
        EXPECT_GE(value, 10'000'000);
        EXPECT_LE(value, 18'999'998);
        seen.insert(text);
    }
    // 1,000 draws from 9 million values repeat one with a chance near 5%, so
    // allow a few repeats; a stuck source gives one value.
    EXPECT_GT(seen.size(), 990u);
}

// The thread that sends and the thread that reads use one codec at once.
TEST(FrameCodec, SendAndReceiveSidesWorkAtTheSameTime)
{
    constexpr int kFrames = 300;
    CFrameCodec client;
    CFrameCodec gateway;
    Prepare(client, 1257);
    Prepare(gateway, 1257);
    // The answers are packed before the second thread starts. During the parallel part only the
    // client is shared, with one thread on its receive side and the other on its send side.
    std::vector<std::vector<uint8_t>> answers;
    for (int i = 0; i < kFrames; ++i) {
        SOVIFrameHead head = DataHead(gateway, static_cast<uint32_t>(i + 1));
        head.FrameType = FrameType::DataAnswer;
        std::string text = "A|" + std::to_string(i) + "|" + MakeText(static_cast<size_t>(i), false);
        SPackedFrame packed = gateway.PackFrame(head, AsBytes(text));
        ASSERT_TRUE(packed.ok());
        answers.emplace_back(packed.bytes.begin(), packed.bytes.end());
    }

    // A plain int is enough: only the reader changes it, and it is read after join. Results are
    // counted because a failed ASSERT in the thread would merely leave the lambda and not end the
    // test.
    int decoded = 0;
    std::thread reader([&] {
        std::vector<uint8_t> copy;
        for (int i = 0; i < kFrames; ++i) {
            // The answers must be read in order, as each brings the key for the next. If sending
            // disturbed the receive key or a buffer in use, this frame or a later one would fail
            // and the count would fall short.
            SUnpacked got = Receive(client, answers[static_cast<size_t>(i)], copy);
            if (got.ok() && got.text.substr(0, 2 + std::to_string(i).size()) == "A|" + std::to_string(i)) {
                ++decoded;
            }
        }
    });
    int sent = 0;
    for (int i = 0; i < kFrames; ++i) {
        // Lengths run from 1 to 300 and noise alternates with plain text, so the sending side goes
        // through both the compressed and the uncompressed path while the reader is decoding.
        sent += client.PackData(MakeText(static_cast<size_t>(i + 1), i % 2 == 0)).ok() ? 1 : 0;
    }
    reader.join();
    EXPECT_EQ(sent, kFrames);
    EXPECT_EQ(decoded, kFrames);
}

TEST(FrameCodec, SequenceNumbersAreUniqueAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 20000;
    // The outer vector has its full size before the first thread starts and is not resized, so
    // each thread can append to its own list without a lock.
    std::vector<std::vector<uint32_t>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads are already
        // running; by reference a thread could write to another's list.
        threads.emplace_back([&got, t] {
            for (int i = 0; i < kEach; ++i) {
                got[t].push_back(NextFrameSequence());
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    std::set<uint32_t> all;
    for (const auto& list : got) {
        // is_sorted also accepts equal neighbours, so repeats are caught by the set instead: it
        // must hold all 80,000 numbers, which it can't if any number was given twice.
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end())) << "each thread sees rising numbers";
        all.insert(list.begin(), list.end());
    }
    EXPECT_EQ(all.size(), size_t{kThreads * kEach});
    // 0 must not be handed out, because a data answer with sequence 0 is accepted for any data
    // request and the number could not identify one.
    EXPECT_EQ(all.count(0), 0u);
}

}  // namespace
}  // namespace ov::transport
