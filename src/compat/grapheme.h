// Stand-in for libgrapheme's UTF-8 decoder: the same function, with the
// same C linkage and results. The build takes it wherever it does not take
// an installed libgrapheme 2 (CPCACHE_GRAPHEME), and fuzz_decode always;
// where it takes one, dropin_test and fuzz_compare hold this one to it.
#ifndef CPCACHE_COMPAT_GRAPHEME_H
#define CPCACHE_COMPAT_GRAPHEME_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Decodes the UTF-8 sequence at the start of the `len` bytes at `str`.
// Stores its codepoint in `*cp` (unless `cp` is null), or U+FFFD when the
// sequence is invalid, and returns the number of bytes it takes. For no
// input (null `str` or `len` 0) it stores U+FFFD and returns 0. Where the
// input ends inside a sequence and every byte after the first is a
// continuation byte, it stores U+FFFD and returns the length the first byte
// announces, a count above `len`, even when the bytes given are invalid
// already: ED A0 (a surrogate) gives 3, F0 80 (overlong) gives 4.
size_t grapheme_decode_utf8(const char *str, size_t len, uint_least32_t *cp);

#ifdef __cplusplus
}
#endif

#endif
