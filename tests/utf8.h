// UTF-8 encoding of a codepoint, written out from the definition, for tests,
// fuzz targets and benchmarks that need text with known codepoints.
#ifndef CPCACHE_TESTS_UTF8_H
#define CPCACHE_TESTS_UTF8_H

#include <cstdint>
#include <string>

// Appends the UTF-8 bytes of `cp` (at most U+10FFFF, no surrogate) to `out`.
inline void append_utf8(std::string &out, std::uint32_t cp) {
    auto byte = [&out](std::uint32_t b) { out += static_cast<char>(b); };
    if (cp < 0x80) {
        byte(cp);
    } else if (cp < 0x800) {
        byte(0xC0 | (cp >> 6));
        byte(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        byte(0xE0 | (cp >> 12));
        byte(0x80 | ((cp >> 6) & 0x3F));
        byte(0x80 | (cp & 0x3F));
    } else {
        byte(0xF0 | (cp >> 18));
        byte(0x80 | ((cp >> 12) & 0x3F));
        byte(0x80 | ((cp >> 6) & 0x3F));
        byte(0x80 | (cp & 0x3F));
    }
}

inline std::string utf8(std::uint32_t cp) {
    std::string s;
    append_utf8(s, cp);
    return s;
}

#endif
