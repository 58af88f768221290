// Fuzzes the bundled UTF-8 decoder by walking the input as the driver walks
// its text, checking at each step what any caller relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const char *text = reinterpret_cast<const char *>(data);
    check(grapheme_decode_utf8(text, 0, nullptr) == 0);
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
