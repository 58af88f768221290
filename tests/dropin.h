// Both UTF-8 decoders in one program: libgrapheme's grapheme_decode_utf8 and
// the drop-in of src/compat, which a target that includes this header
// compiles under the name dropin_decode_utf8 (tests/ and fuzz/
// CMakeLists.txt), so that each call goes to the side it names.
#ifndef CPCACHE_TESTS_DROPIN_H
#define CPCACHE_TESTS_DROPIN_H

#include <cstdint>
#include <cstdio>
#include <string>

#define grapheme_decode_utf8 dropin_decode_utf8
#include "../src/compat/grapheme.h"
#undef grapheme_decode_utf8

// libgrapheme's header declares its functions without C++ linkage guards.
extern "C" {
#include <grapheme.h>
}

// What the two sides gave for one call, where they differ.
struct decode_difference {
    bool with_cp;  // the call passed a codepoint pointer
    size_t lib;
    uint_least32_t lib_cp;
    size_t own;
    uint_least32_t own_cp;
};

// Decodes `len` bytes at `s` on both sides, with a codepoint pointer and
// without one. Returns true when they agree, and otherwise false with the
// first difference in `d`.
inline bool decoders_agree(const char *s, size_t len, decode_difference &d) {
    uint_least32_t lib_cp = 0x7FFFFFFF;
    uint_least32_t own_cp = 0x7FFFFFFF;
    const size_t lib = grapheme_decode_utf8(s, len, &lib_cp);
    const size_t own = dropin_decode_utf8(s, len, &own_cp);
    if (lib != own || lib_cp != own_cp) {
        d = {true, lib, lib_cp, own, own_cp};
        return false;
    }
    const size_t lib_only = grapheme_decode_utf8(s, len, nullptr);
    const size_t own_only = dropin_decode_utf8(s, len, nullptr);
    if (lib_only != own_only) {
        d = {false, lib_only, 0, own_only, 0};
        return false;
    }
    return true;
}

// A line that names the input (its first `shown` bytes, which must be
// readable, or a null string), the length and both results.
inline std::string describe(const char *s, size_t shown, size_t len, const decode_difference &d) {
    std::string line = s == nullptr ? "null string" : "bytes";
    char buf[96];
    for (size_t i = 0; s != nullptr && i < shown; ++i) {
        std::snprintf(buf, sizeof buf, " %02X", static_cast<unsigned char>(s[i]));
        line += buf;
    }
    if (s != nullptr && shown == 0) line += " (none)";
    if (len == SIZE_MAX) {
        line += ", length SIZE_MAX";
    } else {
        std::snprintf(buf, sizeof buf, ", length %zu", len);
        line += buf;
    }
    if (d.with_cp) {
        std::snprintf(buf, sizeof buf, ": libgrapheme %zu U+%04X, drop-in %zu U+%04X\n", d.lib,
                      static_cast<unsigned>(d.lib_cp), d.own, static_cast<unsigned>(d.own_cp));
    } else {
        std::snprintf(buf, sizeof buf, ", no codepoint pointer: libgrapheme %zu, drop-in %zu\n",
                      d.lib, d.own);
    }
    return line + buf;
}

#endif
