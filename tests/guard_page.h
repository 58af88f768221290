// Inputs that end where memory ends: bytes placed at the very end of a
// readable page that is followed by a page that cannot be read, so that a
// read at or past the end of the input faults, in every build.
#ifndef CPCACHE_TESTS_GUARD_PAGE_H
#define CPCACHE_TESTS_GUARD_PAGE_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

// The first address of the unreadable page; the page before it is writable.
inline char *guard_page() {
    static char *guard = [] {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void *p =
            mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) std::abort();
        char *second = static_cast<char *>(p) + page;
        if (mprotect(second, page, PROT_NONE) != 0) std::abort();
        return second;
    }();
    return guard;
}

// Copies the first `n` bytes at `bytes` to just before the unreadable page.
inline const char *at_end(const char *bytes, std::size_t n) {
    char *s = guard_page() - n;
    std::memcpy(s, bytes, n);
    return s;
}

#endif
