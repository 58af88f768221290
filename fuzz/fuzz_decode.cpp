// Fuzzes the bundled UTF-8 decoder by walking the input, checking at each
// step what any caller relies on: once with the exact length left, and once
// as the driver walks its text, a NUL-terminated copy decoded with no length
// limit (SIZE_MAX) up to its terminator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "grapheme.h"
#include "utf8.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool continuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

std::size_t wanted_length(std::uint8_t lead) {
    if (lead >= 0xC0 && lead < 0xE0) return 2;
    if (lead >= 0xE0 && lead < 0xF0) return 3;
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    return 0;
}

// Walks a copy of the input in a buffer of exactly its size plus a NUL, as
// the driver walks its text: no length limit, until a sequence of length 0
// or codepoint 0. Each step must agree with a decode of the exact length
// left, except that a sequence the terminator breaks off is as long as the
// bytes before it; and no step may take in the terminator, which a
// sanitizer would also see as a read past the buffer's end.
void walk_terminated(const std::uint8_t *data, std::size_t size) {
    const std::unique_ptr<char[]> copy(new char[size + 1]);
    std::memcpy(copy.get(), data, size);
    copy[size] = '\0';
    std::size_t off = 0;
    for (;;) {
        uint_least32_t cp = 0;
        const std::size_t n = grapheme_decode_utf8(copy.get() + off, SIZE_MAX, &cp);
        if (n == 0 || cp == 0) break;
        const std::size_t left = size - off;
        check(n <= left);
        uint_least32_t exact_cp = 0;
        const std::size_t exact = grapheme_decode_utf8(copy.get() + off, left, &exact_cp);
        if (exact <= left) {
            check(n == exact && cp == exact_cp);
        } else {
            check(n == left && cp == 0xFFFD);
        }
        off += n;
    }
    // The walk stops only at a NUL byte: the terminator or one of the input's.
    check(off == size || data[off] == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const char *text = reinterpret_cast<const char *>(data);
    check(grapheme_decode_utf8(text, 0, nullptr) == 0);
    walk_terminated(data, size);
    for (std::size_t off = 0; off < size;) {
        const std::size_t len = size - off;
        uint_least32_t cp = 0;
        const std::size_t n = grapheme_decode_utf8(text + off, len, &cp);
        check(n >= 1);
        check(cp <= 0x10FFFF);
        check(grapheme_decode_utf8(text + off, len, nullptr) == n);
        if (n > len) {
            // Only a sequence cut short by the end of the input, valid so
            // far, reports the length it wants.
            check(cp == 0xFFFD);
            check(n == wanted_length(data[off]));
            for (std::size_t i = 1; i < len; ++i) check(continuation(data[off + i]));
            break;
        }
        const bool replacement =
            cp == 0xFFFD && !(n == 3 && std::memcmp(data + off, "\xEF\xBF\xBD", 3) == 0);
        if (!replacement) {
            check(utf8(cp) == std::string(text + off, n));
        }
        off += n;
    }
    return 0;
}
