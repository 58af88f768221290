// Fuzzes the drop-in decoder against the libgrapheme the build found: at
// every offset of the input, both must give the same length and codepoint,
// with and without a codepoint pointer, for lengths 0 to 4, for all the
// bytes left and, on a NUL-terminated copy, for no length limit. The
// drop-in is compiled for this target as dropin_decode_utf8
// (fuzz/CMakeLists.txt). A difference is printed before the target aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dropin.h"

namespace {

constexpr std::size_t kLongest = 4;

// `readable` bytes at `s` can be read, of which a decoder reads at most four.
void same(const char *s, std::size_t readable, std::size_t len) {
    decode_difference d;
    if (decoders_agree(s, len, d)) return;
    const std::size_t shown = readable < kLongest ? readable : kLongest;
    std::fprintf(stderr, "fuzz_compare: %s", describe(s, shown, len, d).c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The input as the drop-in's callers may pass it: cut at each length,
    // and followed by a terminator when there is no limit.
    const std::unique_ptr<char[]> copy(new char[size + 1]);
    std::memcpy(copy.get(), data, size);
    copy[size] = '\0';
    same(nullptr, 0, size);
    for (std::size_t off = 0; off < size; ++off) {
        const std::size_t left = size - off;
        char *s = copy.get() + off;
        for (std::size_t len = 0; len <= left && len <= kLongest; ++len) same(s, len, len);
        if (left > kLongest) same(s, left, left);
        same(s, left + 1, SIZE_MAX);
    }
    return 0;
}
