/* The stand-in libgrapheme's header: a plain C header, without C++ linkage
   guards, as the real one is. */
#ifndef GRAPHEME_H
#define GRAPHEME_H

#include <stddef.h>
#include <stdint.h>

size_t grapheme_decode_utf8(const char *, size_t, uint_least32_t *);

#endif
