// Fuzzes the drop-in decoder against the libgrapheme the build found: at
// every offset of the input, both must give the same length and codepoint,
// with and without a codepoint pointer, for each length up to the bytes
// left and, on a NUL-terminated copy, for no length limit. The drop-in is
// compiled for this target as dropin_decode_utf8 (fuzz/CMakeLists.txt). A
// difference is printed before the target aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#define grapheme_decode_utf8 dropin_decode_utf8
#include "../src/compat/grapheme.h"
#undef grapheme_decode_utf8

// libgrapheme's header declares its functions without C++ linkage guards.
extern "C" {
#include <grapheme.h>
}

namespace {

constexpr std::size_t kLongest = 4;

void differ(const char *s, std::size_t len, std::size_t lib, uint_least32_t lib_cp, std::size_t own,
            uint_least32_t own_cp) {
    std::fprintf(stderr, "fuzz_compare: bytes");
    const std::size_t shown = len < kLongest ? len : kLongest;
    for (std::size_t i = 0; s != nullptr && i < shown; ++i) {
        std::fprintf(stderr, " %02X", static_cast<unsigned char>(s[i]));
    }
    std::fprintf(stderr, ", length %zu: libgrapheme %zu U+%04X, drop-in %zu U+%04X\n", len, lib,
                 static_cast<unsigned>(lib_cp), own, static_cast<unsigned>(own_cp));
    std::abort();
}

void same(const char *s, std::size_t len) {
    uint_least32_t lib_cp = 0;
    uint_least32_t own_cp = 1;
    const std::size_t lib = grapheme_decode_utf8(s, len, &lib_cp);
    const std::size_t own = dropin_decode_utf8(s, len, &own_cp);
    if (lib != own || lib_cp != own_cp) differ(s, len, lib, lib_cp, own, own_cp);
    const std::size_t lib_only = grapheme_decode_utf8(s, len, nullptr);
    const std::size_t own_only = dropin_decode_utf8(s, len, nullptr);
    if (lib_only != own_only) differ(s, len, lib_only, 0, own_only, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The input as the drop-in's callers may pass it: cut at each length,
    // and followed by a terminator when there is no limit.
    const std::unique_ptr<char[]> copy(new char[size + 1]);
    std::memcpy(copy.get(), data, size);
    copy[size] = '\0';
    same(nullptr, size);
    for (std::size_t off = 0; off < size; ++off) {
        const std::size_t left = size - off;
        for (std::size_t len = 0; len <= left && len <= kLongest; ++len)
            same(copy.get() + off, len);
        if (left > kLongest) same(copy.get() + off, left);
        same(copy.get() + off, SIZE_MAX);
    }
    return 0;
}
