// cpcache: walks a built-in UTF-8 text one codepoint at a time, stores a
// record for each codepoint in the cache, reads it back and prints a trace.
#include <err.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "cache.h"

// libgrapheme's header declares its functions without C++ linkage guards.
extern "C" {
#include <grapheme.h>
}

namespace {

// "κόσμε ciao mamma @à``²`²aas³³²". The second letter is U+1F79 (e1 bd b9),
// which looks the same as U+03CC, so the text is written as escapes.
constexpr char kText[] =
    "\xce\xba\xe1\xbd\xb9\xcf\x83\xce\xbc\xce\xb5"
    " ciao mamma @"
    "\xc3\xa0``\xc2\xb2`\xc2\xb2"
    "aas"
    "\xc2\xb3\xc2\xb3\xc2\xb2";

// Flushes and closes standard output; false when any write to it failed,
// with errno the cause when the close itself failed, or 0 when only an
// earlier write did: a close that succeeds leaves errno meaningless, and the
// earlier failure's cause is no longer known.
bool close_stdout() {
    const bool earlier = std::ferror(stdout) != 0;
    const bool closed = std::fclose(stdout) == 0;
    if (closed) errno = 0;
    return closed && !earlier;
}

}  // namespace

int main() {
    cache_init();

    cache_entry record{97, {10, 10, 20, 20}};
    if (cache_get(97) == nullptr) std::puts("no element");
    if (cache_get(41920) == nullptr) std::puts("not present");

    for (std::size_t offset = 0;;) {
        uint_least32_t cp = 0;
        const std::size_t len = grapheme_decode_utf8(kText + offset, SIZE_MAX, &cp);
        if (len == 0 || cp == 0) break;
        const int n = static_cast<int>(len);
        std::printf("%.*s (%d) -> %d\n", n, kText + offset, n, static_cast<int>(cp));

        record.key = static_cast<std::uint32_t>(cp);
        if (cache_insert(&record) != 0) {
            std::printf("failed insert %d\n", static_cast<int>(record.key));
        }
        if (const cache_entry *got = cache_get(record.key)) {
            std::printf("got %d\n", static_cast<int>(got->key));
        }
        offset += len;
    }

    cache_destroy();

    if (!close_stdout()) {
        if (errno != 0) err(1, "cannot write standard output");
        errx(1, "cannot write standard output");
    }
    return 0;
}
