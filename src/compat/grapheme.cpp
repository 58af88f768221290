// UTF-8 decoding with libgrapheme's results for every input, valid or not.
//
// The first byte gives the sequence length: 00-7F one byte, C0-DF two,
// E0-EF three, F0-F7 four; any other first byte is one invalid byte. Each
// further byte must be a continuation byte (80-BF): the sequence breaks off
// before the first that is not, and the broken part counts as one invalid
// sequence. A complete sequence that is overlong, a surrogate or beyond
// U+10FFFF is invalid as a whole. Invalid input decodes to U+FFFD.
//
// A byte is read only after every byte before it in the sequence has been
// found to be a continuation byte, so decoding a NUL-terminated string with
// no length limit never reads past its terminator.
#include "grapheme.h"

namespace {

constexpr uint_least32_t kInvalid = 0xFFFD;

// Smallest codepoint a sequence of each length may encode.
constexpr uint_least32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};

bool continuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }

size_t result(uint_least32_t *cp, uint_least32_t value, size_t length) {
    if (cp != nullptr) *cp = value;
    return length;
}

// The input ends inside a sequence that wants `n` bytes. The result is the
// length of the broken part when a byte that is not a continuation byte ends
// it within the input, and otherwise the length wanted.
size_t truncated(const unsigned char *s, size_t len, size_t n, uint_least32_t *cp) {
    size_t i = 1;
    while (i < len && continuation(s[i])) ++i;
    return result(cp, kInvalid, i < len ? i : n);
}

size_t multibyte(const unsigned char *s, size_t len, uint_least32_t *cp) {
    const unsigned char b0 = s[0];
    if (b0 < 0xC0 || b0 >= 0xF8) return result(cp, kInvalid, 1);
    const size_t n = b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    if (n > len) return truncated(s, len, n, cp);

    uint_least32_t value = b0 & (0x7Fu >> n);
    for (size_t i = 1; i < n; ++i) {
        if (!continuation(s[i])) return result(cp, kInvalid, i);
        value = (value << 6u) | (s[i] & 0x3Fu);
    }
    const bool surrogate = value - 0xD800 < 0x800;
    if (value < kMinimum[n] || surrogate || value > 0x10FFFF) return result(cp, kInvalid, n);
    return result(cp, value, n);
}

}  // namespace

size_t grapheme_decode_utf8(const char *str, size_t len, uint_least32_t *cp) {
    if (str == nullptr || len == 0) return result(cp, kInvalid, 0);
    const auto *s = reinterpret_cast<const unsigned char *>(str);
    if (s[0] < 0x80) return result(cp, s[0], 1);
    return multibyte(s, len, cp);
}
