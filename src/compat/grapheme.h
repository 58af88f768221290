// Stand-in for libgrapheme's UTF-8 decoder, used when the library is not
// installed. It declares the same function with the same C linkage.
#ifndef CPCACHE_COMPAT_GRAPHEME_H
#define CPCACHE_COMPAT_GRAPHEME_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Decodes the UTF-8 sequence at the start of the `len` bytes at `str`.
// Stores its codepoint in `*cp` (unless `cp` is null), or U+FFFD when the
// sequence is invalid, and returns the number of bytes it takes. Returns 0
// for no input (null `str` or `len` 0), and a count above `len` when the
// input ends inside a sequence that is valid so far: the length it wants.
size_t grapheme_decode_utf8(const char *str, size_t len, uint_least32_t *cp);

#ifdef __cplusplus
}
#endif

#endif
