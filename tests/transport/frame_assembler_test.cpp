// Cutting a received byte stream back into frames: the same frames however
// the stream is split into reads, and a damaged frame stops the stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "transport/frame_assembler.h"
#include "transport/frame_codec.h"
#include "transport/frame_test_support.h"

namespace ov::transport {
namespace {

using test::AsBytes;
using test::CountingKeys;
using test::MakeText;
using test::Prepare;

using Frames = std::vector<std::pair<uint8_t, std::string>>;

// Builds what a gateway sends: answer frames coded by its own codec, and bare
// heartbeat headers.
class CStream {
public:
    explicit CStream(int protocol) : m_codec(std::make_unique<CFrameCodec>(CountingKeys))
    {
        test::ResetCountingKeys();
        Prepare(*m_codec, protocol);
    }

    CStream& Answer(std::string_view text)
    {
        SOVIFrameHead head{FrameType::DataAnswer, kSendFlags,           kSendMark2, kMark3Framed,
                           m_codec->CipherKind(), m_codec->Compressed()};
        head.Sequence = ++m_sequence;
        SPackedFrame packed = m_codec->PackFrame(head, AsBytes(text));
        EXPECT_TRUE(packed.ok());
        Add(packed.bytes);
        m_expected.emplace_back(FrameType::DataAnswer, std::string(text));
        return *this;
    }

    CStream& Heartbeat(uint8_t type)
    {
        SOVIFrameHead head{type, kSendFlags, kSendMark2, kMark3Heartbeat, m_codec->CipherKind(), m_codec->Compressed()};
        head.Sequence = ++m_sequence;
        HeadBytes bytes;
        EncodeHead(head, bytes);
        Add(bytes);
        m_expected.emplace_back(type, std::string());
        return *this;
    }

    CFrameCodec& Codec() { return *m_codec; }
    [[nodiscard]] const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    [[nodiscard]] const Frames& Expected() const { return m_expected; }
    [[nodiscard]] const std::vector<uint8_t>& Frame(size_t i) const { return m_frames.at(i); }

private:
    void Add(std::span<const uint8_t> frame)
    {
        m_frames.emplace_back(frame.begin(), frame.end());
        m_bytes.insert(m_bytes.end(), frame.begin(), frame.end());
    }

    std::unique_ptr<CFrameCodec> m_codec;
    uint32_t m_sequence = 0;
    std::vector<std::vector<uint8_t>> m_frames;
    std::vector<uint8_t> m_bytes;
    Frames m_expected;
};

struct SDecoded {
    Frames frames;
    EFrameError error = EFrameError::None;
    size_t pending = 0;
    // Some read took less than offered because the buffer was short of room.
    bool readCutToRoom = false;
};

// Plays the reading thread: reads of at most `pieceAt(offset)` bytes, never
// more than the free room, each followed by taking out every complete frame.
SDecoded Feed(int protocol, const std::vector<uint8_t>& stream, const std::function<size_t(size_t)>& pieceAt)
{
    CFrameCodec codec;
    Prepare(codec, protocol);
    auto assembler = std::make_unique<CFrameAssembler>();
    SDecoded out;
    size_t at = 0;
    for (;;) {
        for (;;) {
            SAssembled got = assembler->Next(codec);
            if (got.status == SAssembled::EStatus::Error) {
                out.error = got.error;
                EXPECT_EQ(assembler->Next(codec).status, SAssembled::EStatus::Error) << "an error stays";
                return out;
            }
            if (got.status == SAssembled::EStatus::NeedMore) {
                break;
            }
            out.frames.emplace_back(got.head.FrameType, std::string(got.text));
        }
        EXPECT_GT(assembler->FreeSpace(), 0u) << "room for the next read at offset " << at;
        if (at == stream.size() || assembler->FreeSpace() == 0) {
            break;
        }
        size_t wanted = std::min(pieceAt(at), stream.size() - at);
        size_t n = std::min(wanted, assembler->FreeSpace());
        out.readCutToRoom |= n < wanted;
        std::memcpy(assembler->WritePtr(), stream.data() + at, n);
        assembler->Commit(n);
        at += n;
    }
    out.pending = assembler->Pending();
    return out;
}

// A mix of what a gateway sends: texts short and long, compressible or not,
// two messages in one text, heartbeats in between and a header-only answer.
CStream MixedStream(int protocol)
{
    CStream s(protocol);
    s.Answer("A|1|6011|Y|")
        .Heartbeat(FrameType::Heartbeat)
        .Answer(MakeText(700, false))
        .Heartbeat(FrameType::HeartbeatAnswer)
        .Answer("")
        .Answer(std::string("A|2|first|\0A|2|second|", 22))
        .Answer(MakeText(300, true))
        .Answer("B|||15002|x|");
    return s;
}

TEST(FrameAssembler, EverySplitPointGivesTheSameFrames)
{
    for (int protocol : {1000, 1001, 1002, 1256, 1257, 1258}) {
        SCOPED_TRACE(protocol);
        CStream stream = MixedStream(protocol);
        const auto& bytes = stream.Bytes();
        for (size_t split = 0; split <= bytes.size(); ++split) {
            SDecoded got = Feed(protocol, bytes, [split](size_t at) { return at < split ? split - at : SIZE_MAX; });
            ASSERT_EQ(got.error, EFrameError::None) << "split at " << split << ": " << FrameErrorText(got.error);
            ASSERT_EQ(got.frames, stream.Expected()) << "split at " << split;
            ASSERT_EQ(got.pending, 0u);
        }
    }
}

TEST(FrameAssembler, ByteAtATime)
{
    CStream stream = MixedStream(1257);
    SDecoded got = Feed(1257, stream.Bytes(), [](size_t) { return size_t{1}; });
    EXPECT_EQ(got.error, EFrameError::None) << FrameErrorText(got.error);
    EXPECT_EQ(got.frames, stream.Expected());
}

// A short first read, then reads of 8,192 bytes: more than 8,192 bytes of a
// largest frame are pending when the next read is offered, so that read is
// cut to the free room, and nothing is lost.
TEST(FrameAssembler, LargestFramesBackToBackThroughFullSizeReads)
{
    for (int protocol : {1000, 1257}) {
        SCOPED_TRACE(protocol);
        CStream stream(protocol);
        const size_t largest = kMaxPlainLen - 2 - KeyLength(stream.Codec().CipherKind());
        for (int i = 0; i < 5; ++i) {
            stream.Answer(MakeText(largest, true)).Answer("A|" + std::to_string(i) + "|");
        }
        SDecoded got = Feed(protocol, stream.Bytes(), [](size_t at) { return at == 0 ? size_t{8} : size_t{8192}; });
        EXPECT_EQ(got.error, EFrameError::None) << FrameErrorText(got.error);
        EXPECT_EQ(got.frames, stream.Expected());
        EXPECT_TRUE(got.readCutToRoom) << "the stream is meant to fill the buffer";
    }
}

std::vector<uint8_t> Rehead(std::vector<uint8_t> frame, const std::function<void(SOVIFrameHead&)>& change)
{
    SOVIFrameHead head = DecodeHead(std::span<const uint8_t, kHeadSize>(frame.data(), kHeadSize));
    change(head);
    EncodeHead(head, std::span<uint8_t, kHeadSize>(frame.data(), kHeadSize));
    return frame;
}

// One good frame, then a damaged one, then a good one that must not be
// reached: the first comes out, then only the error.
TEST(FrameAssembler, DamagedFramesStopTheStream)
{
    constexpr int kProtocol = 1001;
    CStream server(kProtocol);
    server.Answer("A|1|good|").Answer("A|2|second|");
    const std::vector<uint8_t>& good = server.Frame(0);
    const std::vector<uint8_t>& second = server.Frame(1);
    // Enciphered under the initial key, where the chain has moved on to the
    // key that the good frame carried.
    const std::vector<uint8_t>& wrongKey = good;

    struct {
        const char* name;
        std::vector<uint8_t> frame;
        EFrameError expected;
    } cases[] = {
        {"header CRC",
         [&] {
             auto f = second;
             f[10] ^= 0x01;
             return f;
         }(),
         EFrameError::HeadCrc},
        {"flags", Rehead(second, [](SOVIFrameHead& h) { h.Flags |= 0x02; }), EFrameError::Flags},
        {"body CRC",
         [&] {
             auto f = second;
             f.back() ^= 0x40;
             return f;
         }(),
         EFrameError::BodyCrc},
        {"wrong length", Rehead(second, [](SOVIFrameHead& h) { h.PlainLen -= 1; }), EFrameError::LengthMismatch},
        {"key chain", wrongKey, EFrameError::BodyCrc},
        {"oversized",
         Rehead(second,
                [](SOVIFrameHead& h) {
                    h.StoredLen = 16384;
                    h.PlainLen = 8192;
                }),
         EFrameError::TooLarge},
        {"handshake answer", Rehead(second, [](SOVIFrameHead& h) { h.FrameType = 0x81; }), EFrameError::UnexpectedType},
        {"request type", Rehead(second, [](SOVIFrameHead& h) { h.FrameType = FrameType::Data; }),
         EFrameError::UnexpectedType},
    };
    const Frames firstOnly{{FrameType::DataAnswer, "A|1|good|"}};
    for (const auto& c : cases) {
        std::vector<uint8_t> stream = good;
        stream.insert(stream.end(), c.frame.begin(), c.frame.end());
        stream.insert(stream.end(), second.begin(), second.end());
        SDecoded whole = Feed(kProtocol, stream, [](size_t) { return SIZE_MAX; });
        EXPECT_EQ(whole.error, c.expected) << c.name;
        EXPECT_EQ(whole.frames, firstOnly) << c.name;
        SDecoded bytewise = Feed(kProtocol, stream, [](size_t) { return size_t{1}; });
        EXPECT_EQ(bytewise.error, c.expected) << c.name << ", byte at a time";
        EXPECT_EQ(bytewise.frames, firstOnly) << c.name << ", byte at a time";
    }

    // Undamaged, the same three frames decode.
    std::vector<uint8_t> sound = good;
    sound.insert(sound.end(), second.begin(), second.end());
    SDecoded got = Feed(kProtocol, sound, [](size_t) { return SIZE_MAX; });
    EXPECT_EQ(got.error, EFrameError::None);
    EXPECT_EQ(got.frames, (Frames{{FrameType::DataAnswer, "A|1|good|"}, {FrameType::DataAnswer, "A|2|second|"}}));
}

TEST(FrameAssembler, ClearStartsAfresh)
{
    CFrameCodec codec;
    Prepare(codec, 1000);
    CFrameAssembler assembler;
    std::vector<uint8_t> junk(kHeadSize, 0xEE);
    std::memcpy(assembler.WritePtr(), junk.data(), junk.size());
    assembler.Commit(junk.size());
    EXPECT_EQ(assembler.Next(codec).error, EFrameError::HeadCrc);

    assembler.Clear();
    EXPECT_EQ(assembler.Pending(), 0u);
    EXPECT_EQ(assembler.FreeSpace(), CFrameAssembler::kCapacity);
    CStream stream(1000);
    stream.Answer("A|after|");
    std::memcpy(assembler.WritePtr(), stream.Bytes().data(), stream.Bytes().size());
    assembler.Commit(stream.Bytes().size());
    SAssembled got = assembler.Next(codec);
    ASSERT_EQ(got.status, SAssembled::EStatus::Frame);
    EXPECT_EQ(got.text, "A|after|");
    EXPECT_EQ(assembler.Next(codec).status, SAssembled::EStatus::NeedMore);
}

}  // namespace
}  // namespace ov::transport
