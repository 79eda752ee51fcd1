// Frames whose headers, CRCs and cipher are sound around fuzzed bodies, so
// that the fuzzer gets past the checks to the decipher, the LZO decoder,
// the length checks and the key chain.
//
// A sending codec of the same protocol and initial key builds each frame
// from a fuzzed text, with fuzzed carried keys. A frame may then be marked
// compressed, with a fuzzed plain length, after it was built stored: its
// body then reaches the LZO decoder as fuzzed bytes behind a valid CRC.
// Frames left as built must come out exactly as they went in, as long as
// no marked frame has broken the key chain before them.
//
// Input: a byte that picks the protocol, then frames: a flag byte (bit 0:
// mark it compressed, then two bytes of plain length), 8 key bytes (24 under
// the 24-byte kind: the key maker takes them in 8-byte steps), a length byte
// and that many text bytes (times 32 when bit 1 of the flags is set).
#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "fuzz/targets.h"
#include "transport/frame_assembler.h"
#include "transport/frame_codec.h"

namespace {

using namespace ov::transport;

constexpr int kProtocols[] = {1000, 1001, 1002, 1256, 1257, 1258};
constexpr char kInitKey[] = "ovtrade-initial-key-0001";

ov::fuzz::CBytes* g_in = nullptr;

bool FuzzedKey(std::span<uint8_t, kRandomKeySize> key)
{
    const std::string_view bytes = g_in->Take(kRandomKeySize);
    std::memset(key.data(), 'k', key.size());
    std::memcpy(key.data(), bytes.data(), bytes.size());
    return true;
}

void Prepare(CFrameCodec& codec, int protocol)
{
    codec.SetProtocol(protocol);
    codec.SetInitKey(std::span<const uint8_t, kInitKeySize>(reinterpret_cast<const uint8_t*>(kInitKey), kInitKeySize));
    codec.ResetKeys();
}

}  // namespace

int ov::fuzz::FrameBodies(const uint8_t* data, size_t size)
{
    static CFrameCodec sender(FuzzedKey);
    static CFrameCodec receiver;
    static CFrameAssembler assembler;
    ov::fuzz::CBytes in(data, size);
    g_in = &in;
    const int protocol = kProtocols[in.Byte() % std::size(kProtocols)];
    Prepare(sender, protocol);
    Prepare(receiver, protocol);
    assembler.Clear();

    bool chainSound = true;
    std::vector<uint8_t> frame;
    std::string text;
    while (!in.Empty()) {
        const uint8_t flags = in.Byte();
        const bool mark = (flags & 1) != 0;
        const uint16_t plainLen = mark ? in.Word() : 0;
        // The text comes after the keys, which the codec takes while it builds.
        SOVIFrameHead head{
            FrameType::DataAnswer, 1, 0, kMark3Framed, sender.CipherKind(), mark ? uint8_t{0} : sender.Compressed()};
        head.Sequence = 1 + in.Byte();
        std::string keys(std::string(in.Take(KeyLength(head.CipherKind))));
        ov::fuzz::CBytes keyBytes(reinterpret_cast<const uint8_t*>(keys.data()), keys.size());
        const size_t length = in.Byte() * ((flags & 2) != 0 ? 32u : 1u);
        text.assign(in.Take(length));
        g_in = &keyBytes;
        const SPackedFrame packed = sender.PackFrame(
            head, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        g_in = &in;
        if (!packed.ok()) {
            continue;
        }
        frame.assign(packed.bytes.begin(), packed.bytes.end());
        if (mark && head.StoredLen != 0) {
            head.Compressed = 1;
            head.PlainLen = static_cast<uint16_t>(1 + plainLen % kMaxPlainLen);
            EncodeHead(head, std::span<uint8_t, kHeadSize>(frame.data(), kHeadSize));
        }
        std::memcpy(assembler.WritePtr(), frame.data(), frame.size());
        assembler.Commit(frame.size());
        const SAssembled got = assembler.Next(receiver);
        if (got.status != SAssembled::EStatus::Frame) {
            if (!mark && chainSound) {
                std::abort();  // a sound frame was refused
            }
            return 0;
        }
        if (mark) {
            chainSound = false;  // the receiver's key now comes from the fuzzed body
        } else if (chainSound && got.text != text) {
            std::abort();  // a sound frame came out changed
        }
    }
    return 0;
}

OV_FUZZ_ENTRY(ov::fuzz::FrameBodies)
