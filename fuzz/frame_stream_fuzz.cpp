// The frame stream of a gateway connection as the receive thread reads it:
// fuzzed bytes, arriving in fuzzed pieces, through the reassembly buffer and
// the codec of a fuzzed protocol, and every decoded text through the parser
// of handshake answers.
//
// Input: a byte that picks the protocol (its high bit: the harness gives
// every header its right CRC), a byte that varies the sizes of the pieces,
// then the stream.
#include <algorithm>
#include <array>
#include <vector>

#include "fuzz/targets.h"
#include "transport/frame_assembler.h"
#include "transport/frame_codec.h"

namespace {

using namespace ov::transport;

constexpr int kProtocols[] = {1000, 1001, 1002, 1256, 1257, 1258};
constexpr char kInitKey[] = "ovtrade-initial-key-0001";

}  // namespace

int ov::fuzz::FrameStream(const uint8_t* data, size_t size)
{
    static CFrameCodec codec;
    static CFrameAssembler assembler;
    CBytes in(data, size);
    const uint8_t flags = in.Byte();
    const size_t pieceSeed = 1 + in.Byte();
    codec.SetProtocol(kProtocols[(flags & 0x7F) % std::size(kProtocols)]);
    codec.SetInitKey(std::span<const uint8_t, kInitKeySize>(reinterpret_cast<const uint8_t*>(kInitKey), kInitKeySize));
    codec.ResetKeys();
    assembler.Clear();
    const std::string_view rest = in.Rest();
    std::vector<uint8_t> stream(rest.begin(), rest.end());
    if ((flags & 0x80) != 0) {
        // Every header the reader will meet gets its right CRC, so that the
        // other header checks and the body see fuzzed fields.
        size_t at = 0;
        while (at + kHeadSize <= stream.size()) {
            const std::span<uint8_t, kHeadSize> bytes(stream.data() + at, kHeadSize);
            SOVIFrameHead head = DecodeHead(bytes);
            EncodeHead(head, bytes);
            at += kHeadSize + PaddedLength(head.StoredLen, head.CipherKind);
        }
    }
    size_t done = 0;
    for (size_t k = 1; done < stream.size(); ++k) {
        // Pieces of varied sizes, as reads return them.
        const size_t piece = std::min({stream.size() - done, 1 + (pieceSeed * k) % 700, assembler.FreeSpace()});
        std::memcpy(assembler.WritePtr(), stream.data() + done, piece);
        assembler.Commit(piece);
        done += piece;
        for (;;) {
            const SAssembled got = assembler.Next(codec);
            if (got.status == SAssembled::EStatus::Error) {
                return 0;
            }
            if (got.status == SAssembled::EStatus::NeedMore) {
                break;
            }
            // The connection reads a handshake answer's text with the same
            // codec; any decoded text will do for its parser.
            (void)ParseHandshakeAnswer(got.text);
        }
        if (assembler.FreeSpace() == 0) {
            return 0;  // the receive thread would find no room either
        }
    }
    return 0;
}

OV_FUZZ_ENTRY(ov::fuzz::FrameStream)
