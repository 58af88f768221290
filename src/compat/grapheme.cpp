// UTF-8 decoding with libgrapheme's results for every input, valid or not.
//
// The first byte gives the sequence length: 00-7F one byte, C0-DF two,
// E0-EF three, F0-F7 four; any other first byte is one invalid byte. Each
// further byte must be a continuation byte (80-BF): the sequence breaks off
// before the first that is not, and the broken part counts as one invalid
// sequence. A complete sequence that is overlong, a surrogate or beyond
// U+10FFFF is invalid as a whole. Invalid input decodes to U+FFFD.
#include "grapheme.h"

namespace {

constexpr uint_least32_t kInvalid = 0xFFFD;

struct lead {
    size_t length;           // bytes in the whole sequence
    uint_least32_t bits;     // payload bits of the first byte
    uint_least32_t minimum;  // smallest codepoint this length may encode
};

lead classify(unsigned char b) {
    if (b < 0x80) return {1, b, 0};
    if (b < 0xC0) return {0, 0, 0};
    if (b < 0xE0) return {2, b & 0x1Fu, 0x80};
    if (b < 0xF0) return {3, b & 0x0Fu, 0x800};
    if (b < 0xF8) return {4, b & 0x07u, 0x10000};
    return {0, 0, 0};
}

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t result(uint_least32_t *cp, uint_least32_t value, size_t length) {
    if (cp != nullptr) *cp = value;
    return length;
}

}  // namespace

size_t grapheme_decode_utf8(const char *str, size_t len, uint_least32_t *cp) {
    if (str == nullptr || len == 0) return result(cp, kInvalid, 0);
    const lead first = classify(static_cast<unsigned char>(str[0]));
    if (first.length == 0) return result(cp, kInvalid, 1);
    if (first.length > len) {
        size_t i = 1;
        while (i < len && continuation(str[i])) ++i;
        return result(cp, kInvalid, i < len ? i : first.length);
    }
    uint_least32_t value = first.bits;
    for (size_t i = 1; i < first.length; ++i) {
        if (!continuation(str[i])) return result(cp, kInvalid, i);
        value = (value << 6) | (static_cast<unsigned char>(str[i]) & 0x3Fu);
    }
    if (value < first.minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
        return result(cp, kInvalid, first.length);
    }
    return result(cp, value, first.length);
}
