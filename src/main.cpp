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

// The cause of the first write to standard output that failed with one:
// errno as that write left it; 0 while none has. A write that failed and
// left errno 0 is seen through the stream's error flag instead.
int write_error = 0;

// Takes note of a write's result: that of printf, puts or fflush, negative
// when the write failed.
void wrote(int result) {
    if (result < 0 && write_error == 0) write_error = errno;
}

// Flushes and closes standard output. When any write to it failed, ends the
// process with status 1 and a line on standard error that gives the cause
// of the first failed write, or else that of the close (a file system may
// report a delayed write error only there), or none where it is unknown.
// The flush comes first, so that a fully buffered stream's write failure is
// told apart from the close's.
void close_stdout() {
    wrote(std::fflush(stdout));
    const bool failed = write_error != 0 || std::ferror(stdout) != 0;
    const bool close_ok = std::fclose(stdout) == 0;
    if (!failed && close_ok) return;
    if (write_error != 0) {
        errno = write_error;
    } else if (close_ok) {
        errno = 0;
    }
    if (errno != 0) err(1, "cannot write standard output");
    errx(1, "cannot write standard output");
}

}  // namespace

int main() {
    cache_init();

    cache_entry record{97, {10, 10, 20, 20}};
    if (cache_get(97) == nullptr) wrote(std::puts("no element"));
    if (cache_get(41920) == nullptr) wrote(std::puts("not present"));

    for (std::size_t offset = 0;;) {
        uint_least32_t cp = 0;
        const std::size_t len = grapheme_decode_utf8(kText + offset, SIZE_MAX, &cp);
        if (len == 0 || cp == 0) break;
        const int n = static_cast<int>(len);
        wrote(std::printf("%.*s (%d) -> %d\n", n, kText + offset, n, static_cast<int>(cp)));

        record.key = static_cast<std::uint32_t>(cp);
        if (cache_insert(&record) != 0) {
            wrote(std::printf("failed insert %d\n", static_cast<int>(record.key)));
        }
        if (const cache_entry *got = cache_get(record.key)) {
            wrote(std::printf("got %d\n", static_cast<int>(got->key)));
        }
        offset += len;
    }

    cache_destroy();

    close_stdout();
    return 0;
}
