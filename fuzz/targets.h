// The fuzz targets, one entry each: a target takes one input and returns
// 0, and aborts (or a sanitizer stops it) when the input breaks something.
//
// Built with OV_FUZZ_TARGET, each file also defines libFuzzer's entry; the
// tests link the same files without it and replay the inputs that once
// broke something (tests/fuzz/). fuzz/corpus/<target>/ holds a few small
// hand-made inputs per target, laid out as each file's "Input:" comment
// says, from which `./run fuzz` starts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_bytes.h"

namespace ov::fuzz {

int FrameStream(const uint8_t* data, size_t size);
int FrameBodies(const uint8_t* data, size_t size);
int ProxyReplies(const uint8_t* data, size_t size);
int Settings(const uint8_t* data, size_t size);
int Files(const uint8_t* data, size_t size);
int Answers(const uint8_t* data, size_t size);
int Pushes(const uint8_t* data, size_t size);
int Requests(const uint8_t* data, size_t size);

}  // namespace ov::fuzz

#if defined(OV_FUZZ_TARGET)
#define OV_FUZZ_ENTRY(target)                                               \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) \
    {                                                                       \
        return target(data, size);                                          \
    }
#else
#define OV_FUZZ_ENTRY(target)
#endif
